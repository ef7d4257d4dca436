#include "sheetwriter.h"

namespace {

constexpr int DigitPixels = 7;
constexpr int PaddingPixels = 5;
// Narrower columns than a digit and its padding are counted in twelfths.
constexpr int NarrowPixels = 12;

} // namespace

double ColumnWidthForPixels(int pixels)
{
    if (pixels <= 0)
        return 0;
    if (pixels <= NarrowPixels)
        return pixels / double(NarrowPixels);
    return (pixels - PaddingPixels) / double(DigitPixels);
}

void CutCells::add(int row, int column)
{
    if (count++ < Named)
        named.append(QStringLiteral("第 %1 行第 %2 列").arg(row + 1).arg(column + 1));
}

bool CutToCell(QString& text)
{
    if (text.size() <= XlsxCellTextLimit)
        return false;
    const bool splitsPair = text.at(XlsxCellTextLimit - 1).isHighSurrogate();
    text.truncate(splitsPair ? XlsxCellTextLimit - 1 : XlsxCellTextLimit);
    return true;
}

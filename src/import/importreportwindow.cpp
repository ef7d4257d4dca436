/*
 * Shows the import's outcome as one right-aligned count per ReportCounts entry. A save button is
 * enabled only when rows were rejected. The dialog keeps its own copy of the report, so the
 * rejected rows can be saved at any time while it is open. OK is the only way to close it.
 */
#include "importreportwindow.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "common/namedcontrols.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QString XlsxFilter = QStringLiteral("Excel工作簿 (*.xlsx)");

QLabel* countLabel(int count, const char* name)
{
    auto* label = named(new QLabel(QString::number(count)), name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TFormImportReport::TFormImportReport(const TImportReport& report, QWidget* parent)
    : TFormBaseDlg(parent)
    , m_report(report)
{
    setObjectName(QStringLiteral("FormImportReport"));
    setWindowTitle(QStringLiteral("导入结果"));
    auto* form = new QFormLayout(contentArea());
    form->setContentsMargins(32, 12, 32, 12);
    // Names are paired by index with ReportCounts' order: imported, updated, skipped, rejected.
    // The loop reads one name per count.
    const char* const countNames[] = {"LabImported", "LabUpdated", "LabSkipped", "LabRejected"};
    const QList<QPair<QString, int>> counts = ReportCounts(report);
    for (int index = 0; index < counts.size(); ++index)
        form->addRow(counts.at(index).first, countLabel(counts.at(index).second, countNames[index]));

    // A report has nothing to cancel: OK closes it.
    btnCancel->hide();
    auto* save = new QPushButton(QStringLiteral("保存未导入的行(&S)..."));
    save->setObjectName(QStringLiteral("btnSaveRejected"));
    save->setEnabled(!report.rejected.isEmpty());
    connect(save, &QPushButton::clicked, this, &TFormImportReport::btnSaveRejectedClick);
    buttonStrip()->insertWidget(0, save);
    setFixedSize(360, 220);
}

void TFormImportReport::btnOKClick()
{
    done(ResultOK);
}

void TFormImportReport::btnSaveRejectedClick()
{
    QString fileName = SelectSaveFile(this, XlsxFilter);
    if (fileName.isEmpty())
        return;
    // A name typed without the extension gets it, so "rows" becomes "rows.xlsx".
    if (!fileName.endsWith(QLatin1String(".xlsx")))
        fileName += QLatin1String(".xlsx");
    try {
        SaveRejectedRows(fileName, m_report);
    } catch (const Exception& error) {
        // After a failed save the report stays open, so the operator can try another file.
        ShowErrorDetail(QStringLiteral("保存未导入的行失败!"), error.Message, QString());
        return;
    }
    ShowInfo(QStringLiteral("未导入的行已保存到") + fileName + QStringLiteral("!"));
}

// Runs the report modally without a parent and returns once it is closed.
void ShowImportReport(const TImportReport& report)
{
    TFormImportReport form(report);
    form.exec();
}

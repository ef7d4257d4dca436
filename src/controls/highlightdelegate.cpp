/*
 * Paints grid cells, highlighting the characters that the quick search matched in the chosen
 * columns. setQuery stores the query and the columns. paint asks MatchedRanges for the cell text's
 * ranges and uses the standard painting when there are none. Otherwise it lets the style draw the
 * cell without text, then lays the text out itself with the ranges formatted.
 */
#include "highlightdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <climits>

const QColor TMatchHighlightDelegate::MatchBackground(0xFF, 0xD7, 0x40);

TMatchHighlightDelegate::TMatchHighlightDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void TMatchHighlightDelegate::setQuery(const TSearchQuery& query, std::vector<int> columns)
{
    m_query = query;
    m_columns = std::move(columns);
}

void TMatchHighlightDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    QVector<TTextRange> ranges;
    // Only the columns given to setQuery are searched; other cells never get ranges.
    if (!m_query.isEmpty() && std::find(m_columns.cbegin(), m_columns.cend(), index.column()) != m_columns.cend())
        ranges = MatchedRanges(index.data().toString(), m_query);
    if (ranges.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The style draws the cell without its text (background, selection,
    // focus), then the text is laid out with the matched characters marked.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    cell.text.clear();
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QList<QTextLayout::FormatRange> formats;
    for (const TTextRange& range : ranges) {
        QTextLayout::FormatRange format;
        format.start = range.start;
        format.length = range.length;
        format.format.setBackground(MatchBackground);
        format.format.setForeground(QColor(Qt::black));
        formats.append(format);
    }
    QTextLayout layout(text, cell.font);
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // One line of practically unlimited width: the text never wraps, and the clip rectangle cuts
    // whatever overflows the cell.
    line.setLineWidth(qreal(INT_MAX / 4));
    layout.endLayout();

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    // The text starts one pixel past the focus frame's horizontal margin.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QPalette::ColorRole role = cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    painter->save();
    painter->setClipRect(textRect);
    // This pen colours the unmatched characters; matched ones take black on MatchBackground from
    // their formats.
    painter->setPen(cell.palette.color(group, role));
    // Centred vertically: a 24-pixel rectangle and a 16-pixel line put the text 4 pixels below the
    // rectangle's top.
    layout.draw(painter, QPointF(textRect.left() + margin, textRect.top() + (textRect.height() - line.height()) / 2));
    painter->restore();
}

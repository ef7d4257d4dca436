/*
 * Filters the customer grid in memory as the operator types: text changes start a single-shot
 * timer whose timeout calls Apply, and changing the field choice calls Apply at once. Apply sets
 * the grid's row filter from the typed text and the chosen column, then emits filtered.
 */
#include "customerquicksearch.h"

#include "controls/pinyinreadings.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"

#include <QComboBox>
#include <QLineEdit>

const QString TCustomerQuickSearch::AllFields = QStringLiteral("全部字段");
const int TCustomerQuickSearch::FilterInterval = 60;

TCustomerQuickSearch::TCustomerQuickSearch(QLineEdit* edtQuery, QComboBox* cbbQuery, TKespStringGrid* grid,
                                           QObject* parent)
    : QObject(parent)
    , m_edit(edtQuery)
    , m_fields(cbbQuery)
    , m_grid(grid)
{
    m_grid->SetSearchable(true);
    TPinyinReadings::prepare();
    m_pending.setSingleShot(true);
    m_pending.setInterval(FilterInterval);
    connect(&m_pending, &QTimer::timeout, this, &TCustomerQuickSearch::Apply);
    connect(m_edit, &QLineEdit::textChanged, this, &TCustomerQuickSearch::textChanged);
    connect(m_fields, &QComboBox::currentIndexChanged, this, &TCustomerQuickSearch::Apply);
}

void TCustomerQuickSearch::SetFields(const QStringList& titles)
{
    // Blocking the box's signals keeps the clear and refill from firing currentIndexChanged, so
    // Apply does not run on a half-built list.
    const QSignalBlocker quiet(m_fields);
    m_fields->clear();
    m_fields->addItem(AllFields);
    m_fields->addItems(titles);
    m_fields->setCurrentIndex(0);
}

int TCustomerQuickSearch::FieldIndex() const
{
    // Item 0 is "全部字段", so item 3 gives field 2 and Apply filters column FirstFieldColumn + 2; an
    // empty box gives -2, which Apply also treats as all columns.
    return m_fields->currentIndex() - 1;
}

void TCustomerQuickSearch::Apply()
{
    // Stopping the timer keeps a pending timeout from filtering the same text a second time.
    m_pending.stop();
    const int field = FieldIndex();
    m_grid->SetRowFilter(m_edit->text(), field < 0 ? -1 : TCustomer::FirstFieldColumn + field);
    emit filtered();
}

// The first change starts the interval and later ones wait for it, so
// filtering keeps pace with the typing without running for every key.
void TCustomerQuickSearch::textChanged(const QString& text)
{
    if (text.isEmpty())
        Apply();
    else if (!m_pending.isActive())
        m_pending.start();
}

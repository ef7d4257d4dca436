/*
 * Builds the reminder page: a list view above a strip of filter choices, with the row commands in
 * the list's pop-up menu. Every refill goes through Alam->FillList with a filter index. Fill also
 * emits AlamsChanged so listeners learn of it. refresh wraps Fill for notices from other
 * workstations and keeps the current row and the scroll position. Add and modify refill only when
 * the editor reports a stored change. Delete removes the row in the list and only signals.
 */
#include "reminderpage.h"

#include "common/namedcontrols.h"
#include "controls/radiogroup.h"
#include "data/changenotices.h"
#include "reminders/alam.h"
#include "reminders/alameditor.h"
#include "reminders/alamlist.h"

#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// From the reminder page the editor offers no "不提醒".
const int PageRepeatOffset = 1;
const int FilterStripHeight = 41;
const int FilterColumns = 8;
const int ListFontPixels = 16;

} // namespace

TReminderPage::TReminderPage(QWidget* parent)
    : QWidget(parent)
{
    // The first column is 1 pixel wide, yet its text is the id that refresh searches for with
    // findItems, which matches column 0.
    lv1 = named(
        new TAlamListView({{1, false}, {80, false}, {180, true}, {150, true}, {280, true}, {72, true}}, ListFontPixels),
        "lv1");
    lv1->setToolTip(QStringLiteral("点右键新建、修改和删除提醒"));
    lv1->setAccessibleName(QStringLiteral("回访提醒"));
    connect(lv1, &QAbstractItemView::doubleClicked, this, &TReminderPage::NModAlamClick);

    rdAlam = named(new TRadioGroup, "rdAlam");
    rdAlam->SetItems({QStringLiteral("全部提醒"), QStringLiteral("今天"), QStringLiteral("明天"),
                      QStringLiteral("错过"), QStringLiteral("每天"), QStringLiteral("每周"), QStringLiteral("每月")},
                     FilterColumns);
    rdAlam->setAccessibleName(QStringLiteral("提醒范围"));
    // Starts on FilterAll so that the choice shown agrees with what Load fills.
    rdAlam->SetItemIndex(FilterAll);
    connect(rdAlam, &TRadioGroup::Clicked, this, &TReminderPage::rdAlamClick);

    auto* pnl7 = named(new QWidget, "pnl7");
    pnl7->setFixedHeight(FilterStripHeight);
    auto* strip = new QVBoxLayout(pnl7);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(rdAlam);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(lv1, 1);
    layout->addWidget(pnl7);

    createMenu();
}

void TReminderPage::createMenu()
{
    NAlam = named(new QMenu(this), "NAlam");
    commandItem(NAlam, QStringLiteral("新建提醒"), "NAddAlam", this, &TReminderPage::NAddAlamClick);
    QAction* NModAlam = commandItem(NAlam, QStringLiteral("修改"), "NModAlam", this, &TReminderPage::NModAlamClick);
    QAction* NDelAlam = commandItem(NAlam, QStringLiteral("删除"), "NDelAlam", this, &TReminderPage::NDelAlamClick);
    NDelAlam->setShortcut(QKeySequence::Delete);
    NAlam->addSeparator();
    commandItem(NAlam, QStringLiteral("刷新"), "N2", this, &TReminderPage::N2Click)->setShortcut(QKeySequence::Refresh);
    lv1->SetPopupMenu(NAlam);

    // A command on the selected row is offered only while there is one.
    const auto offerRowCommands = [this, NModAlam, NDelAlam] {
        const bool selected = lv1->SelectedItem() != nullptr;
        NModAlam->setEnabled(selected);
        NDelAlam->setEnabled(selected);
    };
    connect(lv1, &QTreeWidget::itemSelectionChanged, this, offerRowCommands);
    // Run once now, with nothing selected yet, so modify and delete start disabled.
    offerRowCommands();
}

void TReminderPage::Load()
{
    // Ignores the current filter choice and emits nothing; only Fill signals AlamsChanged.
    Alam->FillList(lv1, FilterAll, QString());
}

// A reminder just added or changed shows only when it matches the filter.
void TReminderPage::Fill()
{
    Alam->FillList(lv1, rdAlam->ItemIndex(), QString());
    emit AlamsChanged();
}

void TReminderPage::FollowChanges(TChangeNotices* notices)
{
    connect(notices, &TChangeNotices::AlamsChanged, this, &TReminderPage::refresh);
}

void TReminderPage::refresh()
{
    // The current item may not survive the refill, so its id and the scroll value are read first.
    const QTreeWidgetItem* current = lv1->currentItem();
    const QString id = current ? current->text(0) : QString();
    const int scroll = lv1->verticalScrollBar()->value();
    Fill();
    const QList<QTreeWidgetItem*> found = lv1->findItems(id, Qt::MatchExactly);
    // With no current row the id is empty and nothing is selected; a row that the refill dropped
    // is simply not found.
    if (!id.isEmpty() && !found.isEmpty())
        lv1->setCurrentItem(found.first());
    // Restored last, because setCurrentItem may have scrolled the view to the selected row.
    lv1->verticalScrollBar()->setValue(scroll);
}

void TReminderPage::RemoveAlam(const QString& id)
{
    lv1->RemoveAlam(id);
}

void TReminderPage::MarkSeen(const QString& id)
{
    lv1->MarkSeen(id);
}

void TReminderPage::rdAlamClick()
{
    Fill();
}

void TReminderPage::N2Click()
{
    Fill();
}

void TReminderPage::NAddAlamClick()
{
    // An empty first argument makes the reminder belong to no customer.
    if (ShowAddAlam(QString(), PageRepeatOffset) == TFormDialog::ResultOK)
        Fill();
}

void TReminderPage::NModAlamClick()
{
    if (lv1->ModifySelected(PageRepeatOffset))
        Fill();
}

// The list is not refilled: the other rows stay as the last fill found them.
void TReminderPage::NDelAlamClick()
{
    // AlamsChanged is emitted whether or not DeleteSelected removed anything, since its result is
    // not checked.
    lv1->DeleteSelected();
    emit AlamsChanged();
}

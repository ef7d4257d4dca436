/*
 * Builds the missed-reminders dialog: one list row per TMissedAlam in the given order, each
 * reminder's id kept in the first column's user data. Modify or a double click opens the selected
 * reminder through ShowModAlam and sets Changed when that returns OK. ShowMissedAlams runs the
 * dialog modally and turns Changed into its result.
 */
#include "missedwindow.h"

#include "alam.h"
#include "alameditor.h"
#include "alamlist.h"

#include "common/namedcontrols.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QSize WindowSize(680, 360);
// Column 0 holds the reminder id under this role; btnModClick reads it back.
const int IdRole = Qt::UserRole;
// As the reminder page opens its reminders: without "不提醒".
const int RepeatOffset = 1;
const QString DueFormat = QStringLiteral("yyyy-MM-dd hh:mm");

} // namespace

TFormMissedAlam::TFormMissedAlam(const QList<TMissedAlam>& missed, QWidget* parent)
    : TFormDialog(parent)
{
    setObjectName(QStringLiteral("FormMissedAlam"));
    setWindowTitle(QStringLiteral("离开期间到期的提醒"));
    setFixedSize(WindowSize);

    lvMissed = named(new QTreeWidget, "lvMissed");
    lvMissed->setHeaderLabels(
        {QStringLiteral("提醒时间"), QStringLiteral("重复频率"), QStringLiteral("标题"), QStringLiteral("内容")});
    lvMissed->setRootIsDecorated(false);
    lvMissed->setUniformRowHeights(true);
    lvMissed->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvMissed->setSelectionMode(QAbstractItemView::SingleSelection);
    lvMissed->setAllColumnsShowFocus(true);
    for (const TMissedAlam& alam : missed) {
        auto* item = new QTreeWidgetItem(
            lvMissed, {alam.Due.toString(DueFormat), RepeatCaptions.value(alam.ReDay), alam.Title, alam.Content});
        item->setData(0, IdRole, alam.Id);
        // The colour follows the caption text; an invalid colour fails the loop condition at once,
        // leaving the default colour.
        const QColor colour = RepeatColour(item->text(1));
        for (int column = 0; colour.isValid() && column < item->columnCount(); ++column)
            item->setForeground(column, colour);
    }
    lvMissed->resizeColumnToContents(0);
    lvMissed->resizeColumnToContents(1);
    // The title column is widened by half: a 100-pixel section becomes 150.
    lvMissed->header()->resizeSection(2, lvMissed->header()->sectionSize(2) * 3 / 2);
    // A double click acts like Modify on the clicked row, which SingleSelection has just selected.
    connect(lvMissed, &QTreeWidget::itemDoubleClicked, this, &TFormMissedAlam::btnModClick);
    LabMissed = buddyLabel(QStringLiteral("程序未运行期间，以下提醒已到期（最近的在前）："), lvMissed, "LabMissed");

    btnMod = named(new QPushButton(QStringLiteral("修改(&M)")), "btnMod");
    btnClose = named(new QPushButton(QStringLiteral("关闭(&C)")), "btnClose");
    btnClose->setDefault(true);
    connect(btnMod, &QPushButton::clicked, this, &TFormMissedAlam::btnModClick);
    // exec's result is not used; only Changed decides what ShowMissedAlams returns.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // A command on no row makes no sense.
    const auto updateMod = [this] { btnMod->setEnabled(!lvMissed->selectedItems().isEmpty()); };
    connect(lvMissed, &QTreeWidget::itemSelectionChanged, this, updateMod);
    // Run once so Modify starts disabled while nothing is selected.
    updateMod();

    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    strip->addWidget(btnMod);
    strip->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabMissed);
    layout->addWidget(lvMissed, 1);
    layout->addLayout(strip);
}

void TFormMissedAlam::FormShow()
{
    // The first row, the newest, is made current and selected so Modify works at once; with an
    // empty list topLevelItem returns null and nothing is selected.
    lvMissed->setCurrentItem(lvMissed->topLevelItem(0));
    lvMissed->setFocus();
}

void TFormMissedAlam::btnModClick()
{
    const QList<QTreeWidgetItem*> selected = lvMissed->selectedItems();
    if (selected.isEmpty())
        return;
    // Changed is never reset, so one OK anywhere in the session makes the result 1.
    if (ShowModAlam(selected.first()->data(0, IdRole).toString(), RepeatOffset) == ResultOK)
        Changed = true;
}

int ShowMissedAlams(const QList<TMissedAlam>& missed)
{
    TFormMissedAlam form(missed);
    form.exec();
    return form.Changed ? TFormDialog::ResultOK : TFormDialog::ResultCancel;
}

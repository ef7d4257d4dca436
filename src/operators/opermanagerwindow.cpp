/*
 * The account manager dialog: a two-column list of accounts filled by LoginOper->ListOpers. The
 * same add, modify, delete and close commands sit both on buttons and in a pop-up menu. Add and
 * modify open the account window and refill the list only when it reports ResultOK. Delete asks
 * first, deletes in the database and removes the row without a refill. ShowOperManager runs the
 * dialog modally on the stack.
 */
#include "opermanagerwindow.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "common/namedcontrols.h"
#include "loginoper.h"
#include "operwindow.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QSize ClientSize(392, 266);
// Buttons share the height of CommandButtonSize but are 72 wide.
const QSize ButtonSize(72, CommandButtonSize.height());
const int ButtonPanelHeight = 52;
const int NameColumnWidth = 120;
const int RemarkColumnWidth = 240;
const int ListFontPixels = 13;

} // namespace

TFormOper::TFormOper(QWidget* parent)
    : TFormDialog(parent)
{
    setObjectName(QStringLiteral("FormOper"));
    setWindowTitle(QStringLiteral("登录账号管理"));
    setFixedSize(ClientSize);

    btnAdd = commandButton(QStringLiteral("新建"), "btnAdd", this, &TFormOper::btnAddClick);
    btnMod = commandButton(QStringLiteral("修改"), "btnMod", this, &TFormOper::btnModClick);
    btnDel = commandButton(QStringLiteral("删除"), "btnDel", this, &TFormOper::btnDelClick);
    btnClose = commandButton(QStringLiteral("退出"), "btnClose", this, &TFormOper::reject);
    for (QPushButton* button : {btnAdd, btnMod, btnDel, btnClose}) {
        button->setFixedSize(ButtonSize);
        // With autoDefault off, a focused button does not become the dialog's default.
        button->setAutoDefault(false);
    }

    auto* pnl4 = named(new QFrame, "pnl4");
    pnl4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnl4->setFixedHeight(ButtonPanelHeight);
    auto* buttons = new QHBoxLayout(pnl4);
    buttons->setContentsMargins(6, 0, 8, 0);
    buttons->setSpacing(6);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnMod);
    buttons->addWidget(btnDel);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    lv1 = named(new QTreeWidget, "lv1");
    lv1->setAccessibleName(QStringLiteral("登录账号"));
    lv1->setColumnCount(2);
    lv1->setHeaderLabels({QStringLiteral("账号"), QStringLiteral("备注")});
    lv1->header()->resizeSection(0, NameColumnWidth);
    lv1->header()->resizeSection(1, RemarkColumnWidth);
    lv1->setRootIsDecorated(false);
    lv1->setItemsExpandable(false);
    lv1->setUniformRowHeights(true);
    // One row at most, so the first selected item is the only one.
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows are never edited in place; changes go through the account window.
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->setToolTip(QStringLiteral("点右键可以新建、修改和删除登录账号"));
    // Grid lines between the cells of the report.
    lv1->setStyleSheet(QStringLiteral("QTreeWidget#lv1::item { border-right: 1px solid palette(midlight);"
                                      " border-bottom: 1px solid palette(midlight); }"
                                      "QTreeWidget#lv1::item:selected { background: palette(highlight);"
                                      " color: palette(highlighted-text); }"));
    QFont listFont = lv1->font();
    listFont.setPixelSize(ListFontPixels);
    lv1->setFont(listFont);

    pm1 = named(new QMenu(this), "pm1");
    N1 = commandItem(pm1, QStringLiteral("新建账号"), "N1", this, &TFormOper::btnAddClick);
    N2 = commandItem(pm1, QStringLiteral("修改"), "N2", this, &TFormOper::btnModClick);
    N3 = commandItem(pm1, QStringLiteral("删除"), "N3", this, &TFormOper::btnDelClick);
    pm1->addSeparator();
    N5 = commandItem(pm1, QStringLiteral("退出"), "N5", this, &TFormOper::reject);
    // With CustomContextMenu the view emits customContextMenuRequested, which lv1ContextMenu
    // handles below.
    lv1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnl4);
    layout->addWidget(lv1, 1);

    // The clicked item and column are dropped; btnModClick works on the selection, which the click
    // has just set.
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, &TFormOper::btnModClick);
    connect(lv1, &QTreeWidget::customContextMenuRequested, this, &TFormOper::lv1ContextMenu);
}

void TFormOper::FormShow()
{
    // Filled each time the dialog is shown.
    LoginOper->ListOpers(lv1);
}

QTreeWidgetItem* TFormOper::selectedItem() const
{
    const QList<QTreeWidgetItem*> selected = lv1->selectedItems();
    // nullptr when nothing is selected; every row command then does nothing.
    return selected.isEmpty() ? nullptr : selected.first();
}

void TFormOper::btnAddClick()
{
    // Refilled so that the new account appears in name order.
    if (ShowAddOper() == TFormDialog::ResultOK)
        LoginOper->ListOpers(lv1);
}

void TFormOper::btnModClick()
{
    const QTreeWidgetItem* item = selectedItem();
    // Column 0 holds the account name that the account window opens.
    if (item && ShowModOper(item->text(0)) == TFormDialog::ResultOK)
        LoginOper->ListOpers(lv1);
}

void TFormOper::btnDelClick()
{
    QTreeWidgetItem* item = selectedItem();
    if (!item)
        return;
    const QString name = item->text(0);
    // Refused before the question is asked, so nothing is deleted.
    if (name == AdminName)
        throw Exception(QStringLiteral("不能删除 Admin!"));
    if (!AskYesNo(QStringLiteral("确定要删除 ") + name + QStringLiteral(" 吗？")))
        return;
    LoginOper->DeleteOper(name);
    // The row is removed only after DeleteOper has returned; deleting the item takes it out of the
    // tree.
    delete item;
    ShowInfo(QStringLiteral("删除成功！"));
}

void TFormOper::lv1ContextMenu(const QPoint& pos)
{
    // A scroll area reports pos in viewport coordinates, so the point is mapped from the viewport
    // to the screen.
    pm1->popup(lv1->viewport()->mapToGlobal(pos));
}

void ShowOperManager()
{
    // The dialog lives on the stack and is destroyed when exec returns.
    TFormOper form;
    form.exec();
}

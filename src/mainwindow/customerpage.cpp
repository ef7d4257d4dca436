#include "customerpage.h"

#include "customerquicksearch.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "common/textinput.h"
#include "common/waitingpanel.h"
#include "controls/excelexport.h"
#include "controls/gridposition.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/customereditor.h"
#include "customers/fieldtitles.h"
#include "customers/fieldtitleswindow.h"
#include "customers/inputboxwindow.h"
#include "customers/usertype.h"
#include "data/changenotices.h"
#include "import/importcommand.h"
#include "operators/loginoper.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

const QString CategoryTreeHint = QStringLiteral("点右键新建、修改和删除类别");

namespace {

const QString ModifyCustomerRight = QStringLiteral("修改客户");
const int CategoryColumnWidth = 180;
const int ButtonBarHeight = 52;
const int GridRowHeight = 17;

// An image of the resource file, shown as it is also on a selected node
// (not tinted with the highlight).
QIcon untinted(const QString& fileName)
{
    QIcon icon;
    icon.addFile(fileName, {}, QIcon::Normal);
    icon.addFile(fileName, {}, QIcon::Selected);
    return icon;
}

// Draws each node with its image from il1, chosen by the image indexes the
// category operations give it, and keeps the text an in-place edit commits
// instead of writing it into the tree: the rename decides, once the editor
// has closed, whether the node takes it.
class TCategoryTreeDelegate : public QStyledItemDelegate
{
public:
    explicit TCategoryTreeDelegate(QObject* parent)
        : QStyledItemDelegate(parent)
        // The tree's image list: the root, a category, a selected category.
        , il1{untinted(QStringLiteral(":/mainwindow/images/category-root.png")),
              untinted(QStringLiteral(":/mainwindow/images/category.png")),
              untinted(QStringLiteral(":/mainwindow/images/category-open.png"))}
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            HoldAnyLength(edit);
        return editor;
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override
    {
        if (const auto* edit = qobject_cast<QLineEdit*>(editor))
            m_confirmed = edit->text();
    }

    std::optional<QString> takeConfirmed()
    {
        std::optional<QString> confirmed;
        confirmed.swap(m_confirmed);
        return confirmed;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const bool selected = option->state & QStyle::State_Selected;
        const QVariant image = index.data(selected ? TUserType::SelectedIndexRole : TUserType::ImageIndexRole);
        if (image.isValid() && image.toInt() >= 0 && image.toInt() < il1.size()) {
            option->icon = il1.at(image.toInt());
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }

private:
    const QList<QIcon> il1;
    mutable std::optional<QString> m_confirmed;
};

TCategoryTreeDelegate* categoryDelegate(const QTreeWidget* tree)
{
    return static_cast<TCategoryTreeDelegate*>(tree->itemDelegate());
}

// The page's command buttons are as high as usual and grow with their captions.
QPushButton* sizedToCaption(QPushButton* button)
{
    button->setMinimumWidth(CommandButtonSize.width());
    button->setFixedHeight(CommandButtonSize.height());
    return button;
}

// A menu whose commands are all hidden by right does not open at all.
void popUp(QMenu* menu, const QWidget* viewport, const QPoint& pos)
{
    const QList<QAction*> items = menu->actions();
    if (std::any_of(items.cbegin(), items.cend(),
                    [](const QAction* item) { return item->isVisible() && !item->isSeparator(); }))
        menu->popup(viewport->mapToGlobal(pos));
}

} // namespace

TCustomerPage::TCustomerPage(QWidget* parent)
    : QWidget(parent)
{
    auto* splitter = named(new QSplitter(Qt::Horizontal), "splCustomer");
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(createCategoryColumn());
    splitter->addWidget(createCustomerColumn());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({CategoryColumnWidth, 1000});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);

    createMenus();

    // btnSystem is the page's cancel button: Escape on the customer page clicks it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, btnSystem, &QPushButton::click);
}

QWidget* TCustomerPage::createCategoryColumn()
{
    tv1 = named(new QTreeWidget, "tv1");
    tv1->setHeaderHidden(true);
    tv1->setColumnCount(1);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv1->setAllColumnsShowFocus(true);
    auto* delegate = new TCategoryTreeDelegate(tv1);
    tv1->setItemDelegate(delegate);
    // Connected after the tree's own handling, which has taken the edit's text by then.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &TCustomerPage::categoryEditorClosed);
    tv1->setToolTip(CategoryTreeHint);
    tv1->setAccessibleName(QStringLiteral("客户类别"));
    tv1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tv1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popUp(pmCustomerType, tv1->viewport(), pos); });
    tv1->viewport()->installEventFilter(this);

    auto* statHint = named(new QStatusBar, "statHint");
    statHint->setSizeGripEnabled(false);
    statHintPanel = named(new QLabel, "statHintPanel");
    statHintPanel->setMinimumWidth(50);
    statHint->addWidget(statHintPanel, 1);

    auto* column = new QWidget;
    column->setMinimumWidth(60);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tv1, 1);
    layout->addWidget(statHint);
    return column;
}

QWidget* TCustomerPage::createCustomerColumn()
{
    btnAdd = commandButton(QStringLiteral("新建"), "btnAdd", this, &TCustomerPage::btnAddClick);
    btnMod = commandButton(QStringLiteral("修改"), "btnMod", this, &TCustomerPage::btnModClick);
    btnDel = commandButton(QStringLiteral("删除"), "btnDel", this, &TCustomerPage::btnDelClick);
    btnDIY = commandButton(QStringLiteral("自定义客户信息"), "btnDIY", this, &TCustomerPage::btnDIYClick);
    btnExcel = commandButton(QStringLiteral("导出Excel"), "btnExcel", this, &TCustomerPage::btnExcelClick);
    btnImport = commandButton(QStringLiteral("导入Excel"), "btnImport", this, &TCustomerPage::btnImportClick);
    btnSystem = commandButton(QStringLiteral("软件设置"), "btnSystem", this, &TCustomerPage::systemMenuRequested);
    btnSystem->setFixedSize(CommandButtonSize);

    auto* buttonBar = named(new QWidget, "pnlButtons");
    buttonBar->setFixedHeight(ButtonBarHeight);
    auto* buttons = new QHBoxLayout(buttonBar);
    buttons->setContentsMargins(4, 0, 4, 0);
    for (QPushButton* button : {btnAdd, btnMod, btnDel, btnDIY, btnExcel, btnImport}) {
        sizedToCaption(button);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    buttons->addWidget(btnSystem);

    StringGrid1 = named(new TKespStringGrid, "StringGrid1");
    StringGrid1->verticalHeader()->setMinimumSectionSize(GridRowHeight);
    StringGrid1->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    StringGrid1->setAccessibleName(QStringLiteral("客户信息"));
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popUp(pmCustomer, StringGrid1->viewport(), pos); });
    connect(StringGrid1, &QAbstractItemView::doubleClicked, this, &TCustomerPage::btnModClick);
    StringGrid1->installEventFilter(this);

    cbbQuery = named(new QComboBox, "cbbQuery");
    cbbQuery->setMinimumWidth(121);
    edtQuery = named(HoldAnyLength(new QLineEdit), "edtQuery");
    edtQuery->setMinimumWidth(160);
    btnQuery = sizedToCaption(commandButton(QStringLiteral("查询"), "btnQuery", this, &TCustomerPage::btnQueryClick));
    connect(edtQuery, &QLineEdit::returnPressed, this, &TCustomerPage::btnQueryClick);
    m_quickSearch = new TCustomerQuickSearch(edtQuery, cbbQuery, StringGrid1, this);
    connect(m_quickSearch, &TCustomerQuickSearch::filtered, this, &TCustomerPage::customerListChanged);
    QLabel* fieldLabel = buddyLabel(QStringLiteral("查询项目"), cbbQuery, "LabQueryField");
    QLabel* textLabel = buddyLabel(QStringLiteral("查找内容"), edtQuery, "LabQueryText");

    auto* search = named(new QGroupBox(QStringLiteral("快速查找")), "grpQuery");
    auto* searchLayout = new QHBoxLayout(search);
    searchLayout->addWidget(fieldLabel);
    searchLayout->addWidget(cbbQuery);
    searchLayout->addSpacing(12);
    searchLayout->addWidget(textLabel);
    searchLayout->addWidget(edtQuery);
    searchLayout->addWidget(btnQuery);
    searchLayout->addStretch(1);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(buttonBar);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(search);
    return column;
}

void TCustomerPage::createMenus()
{
    pmCustomerType = named(new QMenu(this), "pmCustomerType");
    NAddType = commandItem(pmCustomerType, QStringLiteral("新建类别"), "NAddType", this, &TCustomerPage::NAddTypeClick);
    NModType = commandItem(pmCustomerType, QStringLiteral("修改类别"), "NModType", this, &TCustomerPage::NModTypeClick);
    NDelType = commandItem(pmCustomerType, QStringLiteral("删除类别"), "NDelType", this, &TCustomerPage::NDelTypeClick);
    pmCustomerType->addSeparator();
    NAddCustomer2 =
        commandItem(pmCustomerType, QStringLiteral("新建客户"), "NAddCustomer2", this, &TCustomerPage::btnAddClick);

    pmCustomer = named(new QMenu(this), "pmCustomer");
    NAddCustomer =
        commandItem(pmCustomer, QStringLiteral("新建客户"), "NAddCustomer", this, &TCustomerPage::btnAddClick);
    NModCustomer = commandItem(pmCustomer, QStringLiteral("修改"), "NModCustomer", this, &TCustomerPage::btnModClick);
    NDelCustomer = commandItem(pmCustomer, QStringLiteral("删除"), "NDelCustomer", this, &TCustomerPage::btnDelClick);
    pmCustomer->addSeparator();
    NExcel = commandItem(pmCustomer, QStringLiteral("导出Excel"), "NExcel", this, &TCustomerPage::btnExcelClick);
}

void TCustomerPage::Load()
{
    fillQueryFields();
    UserType->FillTypeTree(tv1);
    Customer->FillCustomerList(StringGrid1, QString(), QString(), -1);
    FilterCustomerList();
}

// Rights are applied once, after login: a change in account management shows at the next start.
void TCustomerPage::ApplyRights()
{
    const auto showByRight = [](auto* command, const QString& right) {
        command->setVisible(LoginOper->HasRight(right));
    };
    showByRight(NAddType, QStringLiteral("新建类别"));
    showByRight(NModType, QStringLiteral("修改类别"));
    showByRight(NDelType, QStringLiteral("删除类别"));
    showByRight(btnAdd, QStringLiteral("新建客户"));
    // Importing creates customers: it needs no right of its own.
    btnImport->setVisible(!btnAdd->isHidden());
    NAddCustomer->setVisible(!btnAdd->isHidden());
    NAddCustomer2->setVisible(!btnAdd->isHidden());
    showByRight(btnMod, ModifyCustomerRight);
    NModCustomer->setVisible(!btnMod->isHidden());
    showByRight(btnDel, QStringLiteral("删除客户"));
    NDelCustomer->setVisible(!btnDel->isHidden());
    showByRight(btnDIY, QStringLiteral("自定义客户信息"));
    showByRight(btnExcel, QStringLiteral("导出Excel"));
    NExcel->setVisible(!btnExcel->isHidden());
}

void TCustomerPage::FilterCustomerList()
{
    m_quickSearch->Apply();
}

// An empty grid keeps one blank row under its titles.
int TCustomerPage::CustomerCount() const
{
    return StringGrid1->Cells(0, 1).isEmpty() ? 0 : StringGrid1->ShownRowCount();
}

void TCustomerPage::ShowHint(const QString& text)
{
    statHintPanel->setText(text);
}

void TCustomerPage::fillQueryFields()
{
    QStringList titles;
    Customer->GetQueryFields(titles);
    m_quickSearch->SetFields(titles);
}

// A click anywhere in the tree, on a node or not, runs the query; Enter in
// the grid modifies the current customer, as a double-click does.
bool TCustomerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tv1->viewport() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        tv1Click();
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnModClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QTreeWidgetItem* TCustomerPage::selectedCategory() const
{
    const QList<QTreeWidgetItem*> selected = tv1->selectedItems();
    QTreeWidgetItem* node = selected.isEmpty() ? nullptr : selected.first();
    return node && node->parent() ? node : nullptr;
}

void TCustomerPage::NAddTypeClick()
{
    QString name;
    if (ShowInputBox(QStringLiteral("新建客户类别"), QStringLiteral("类别名称"), QString(), &name)
        != TFormDialog::ResultOK)
        return;
    UserType->TypeName = name;
    UserType->AddType();
    UserType->FillTypeTree(tv1);
}

// Renames in place: the node is editable only while its editor is open, and
// the rename runs when the editor closes (categoryEditorClosed).
void TCustomerPage::NModTypeClick()
{
    QTreeWidgetItem* node = selectedCategory();
    if (!node)
        return;
    categoryDelegate(tv1)->takeConfirmed();
    m_renamedCategory = tv1->indexFromItem(node);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    tv1->editItem(node);
    if (!tv1->itemWidget(node, 0))
        categoryEditorClosed();
}

// Enter or leaving the editor has committed its text, Escape has not.
void TCustomerPage::categoryEditorClosed()
{
    const std::optional<QString> text = categoryDelegate(tv1)->takeConfirmed();
    QTreeWidgetItem* node = tv1->itemFromIndex(m_renamedCategory);
    m_renamedCategory = QPersistentModelIndex();
    if (!node)
        return;
    node->setFlags(node->flags() & ~Qt::ItemIsEditable);
    if (text)
        tv1Edited(node, *text);
}

void TCustomerPage::tv1Edited(QTreeWidgetItem* node, const QString& text)
{
    if (text == node->text(0))
        return;
    const int id = UserType->GetTypeID(node->text(0));
    UserType->TypeName = text;
    UserType->RenameType(QString::number(id));
    node->setText(0, text);
    btnQueryClick();
}

void TCustomerPage::NDelTypeClick()
{
    QTreeWidgetItem* node = selectedCategory();
    if (!node || !AskYesNo(QStringLiteral("确定要删除: %1 吗？").arg(node->text(0))))
        return;
    UserType->DeleteType(QString::number(UserType->GetTypeID(node->text(0))));
    UserType->FillTypeTree(tv1);
}

void TCustomerPage::tv1Click()
{
    btnQueryClick();
}

void TCustomerPage::btnQueryClick()
{
    WaitingScope waiting(QStringLiteral("正在查询数据,请稍候..."));
    refillCustomers();
}

void TCustomerPage::refillCustomers()
{
    const QTreeWidgetItem* node = selectedCategory();
    const QString typeName = node ? node->text(0) : QString();
    Customer->FillCustomerList(StringGrid1, typeName, edtQuery->text(), m_quickSearch->FieldIndex());
    FilterCustomerList();
}

void TCustomerPage::FollowChanges(TChangeNotices* notices)
{
    connect(notices, &TChangeNotices::CustomersChanged, this, &TCustomerPage::refreshCustomers);
    connect(notices, &TChangeNotices::CategoriesChanged, this, &TCustomerPage::refreshCategories);
    connect(notices, &TChangeNotices::FieldTitlesChanged, this, &TCustomerPage::refreshFieldTitles);
}

void TCustomerPage::refreshCustomers()
{
    const TGridPosition position(StringGrid1);
    refillCustomers();
    position.Restore(StringGrid1);
}

// A category renamed or deleted elsewhere loses the selection: the grid then lists every category.
void TCustomerPage::refreshCategories()
{
    const QTreeWidgetItem* node = selectedCategory();
    const QString selected = node ? node->text(0) : QString();
    UserType->FillTypeTree(tv1);
    const QList<QTreeWidgetItem*> found = tv1->findItems(selected, Qt::MatchExactly | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found) {
        if (item->parent())
            tv1->setCurrentItem(item);
    }
    refreshCustomers();
}

// New titles change the grid's columns and the search-field choices; the chosen one stays when it still exists.
void TCustomerPage::refreshFieldTitles()
{
    const QString field = cbbQuery->currentText();
    LoadFieldTitles();
    fillQueryFields();
    if (cbbQuery->findText(field) >= 0)
        cbbQuery->setCurrentIndex(cbbQuery->findText(field));
    refreshCustomers();
}

void TCustomerPage::btnDIYClick()
{
    if (EditFieldTitles() != 1)
        return;
    btnQueryClick();
    fillQueryFields();
    FilterCustomerList();
}

// The new customer goes to the end of the list, whatever its filter and order,
// and stays there until the next query.
void TCustomerPage::btnAddClick()
{
    QString guid;
    if (ShowAddCustomer(&guid) == TFormDialog::ResultOK) {
        int row = 1;
        if (!StringGrid1->Cells(0, 1).isEmpty()) {
            row = StringGrid1->RowCount();
            StringGrid1->SetRowCount(row + 1);
        }
        putCustomerRow(row, guid);
    }
    emit customerListChanged();
}

// Also run by a double-click, which works when btnMod is hidden: hence the
// right is asked here too.
void TCustomerPage::btnModClick()
{
    if (!LoginOper->HasRight(ModifyCustomerRight))
        return;
    const QString key = StringGrid1->Cells(0, StringGrid1->Row());
    if (StringGrid1->RowCount() <= 1 || key.isEmpty() || ShowModCustomer(key) != TFormDialog::ResultOK)
        return;
    // Other workstations' changes may have refilled the grid while the editor was open.
    const int row = GridRowOfKey(StringGrid1, key);
    if (row > 0)
        putCustomerRow(row, key);
}

void TCustomerPage::btnDelClick()
{
    const QString key = StringGrid1->Cells(0, StringGrid1->Row());
    if (StringGrid1->RowCount() <= 1 || key.isEmpty() || !AskYesNo(QStringLiteral("确实要删除所选记录吗?")))
        return;
    Customer->DeleteCustomer(key);
    // The grid may have been refilled while the question was open.
    const int row = GridRowOfKey(StringGrid1, key);
    if (row > 0)
        StringGrid1->DeleteRow(row);
    emit customerListChanged();
    ShowInfo(QStringLiteral("删除成功！"));
}

void TCustomerPage::btnExcelClick()
{
    ExportToExcel(StringGrid1);
}

// Imported customers may fall in new categories and anywhere in the order: both lists are filled anew.
void TCustomerPage::btnImportClick()
{
    if (!ImportCustomersFromFile(this))
        return;
    UserType->FillTypeTree(tv1);
    btnQueryClick();
}

// The list row as the database gives it, untrimmed.
void TCustomerPage::putCustomerRow(int row, const QString& guid)
{
    const QStringList texts = Customer->GetCustomerRow(guid);
    for (int col = 0; col < texts.size(); ++col)
        StringGrid1->SetCell(col, row, texts.at(col));
}

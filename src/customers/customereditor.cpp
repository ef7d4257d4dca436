/*
 * Dialogs to add and to change one customer. TFormBaseCustomer builds two tabs: the basic fields
 * (a category box, line edits for fields 1 and 2, value-list boxes for fields 3 to 14) and a
 * reminder list for CustomerGuid. Field titles are applied once the controls exist, and unused
 * fields are then hidden. A save checks the input, and WriteCustomer copies the form into the
 * shared Customer object before its insert or update. The add form makes the key when shown; the
 * change form loads the stored row, keeps it in m_loaded and saves through the checked update.
 */
#include "customereditor.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "common/textinput.h"
#include "customer.h"
#include "reminders/alam.h"
#include "reminders/alameditor.h"
#include "reminders/alamlist.h"
#include "usertype.h"
#include "valuelists/valuelistbox.h"
#include "valuelists/valuelistwindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The minimum width of the two label columns, 0 and 2, of the basic page grid.
const int LabelWidth = 72;
const int ShortInputWidth = 121;
const int MiddleInputWidth = 298;
// Fields 3 to 14 take their values from drop-down boxes with a value list.
const int FirstListField = 3;
// Fields 3 to 10 sit two to a row; 11 to 14 have a row of their own.
const int FirstWideField = 11;
// From the customer editor the reminder editor also offers "不提醒".
const int EditorRepeatOffset = 0;
// The height of the button bar above the reminder list.
const int AlamBarHeight = 52;
const int AlamFontPixels = 13;

// Field controls keep their place when hidden, so the fields after an unused
// one stay where the operator knows them.
template <typename Widget>
Widget* keptInPlace(Widget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

// The prefix followed by the field's number text: "Lab" for labels, "edt" or "cbb" for inputs,
// "btn" for the "+" buttons.
QString fieldControlName(const char* prefix, int field)
{
    return QLatin1String(prefix) + FieldNumberText(field);
}

template <typename Widget>
Widget* fieldControl(Widget* widget, const char* prefix, int field)
{
    // Names the control after its field, then keeps its place in the layout when it is hidden.
    return keptInPlace(named(widget, fieldControlName(prefix, field)));
}

QLabel* fieldLabel(const QString& caption, int field, QWidget* buddy)
{
    // A right-aligned caption whose buddy is the field's input, named and kept in place like the
    // input itself.
    return keptInPlace(buddyLabel(caption, buddy, fieldControlName("Lab", field), RightAlignedCaption));
}

// A box and its "+" button side by side.
QHBoxLayout* boxWithButton(QWidget* box, QWidget* button)
{
    auto* pair = new QHBoxLayout;
    // No spacing, so the "+" button sits against its box.
    pair->setSpacing(0);
    pair->addWidget(box);
    pair->addWidget(button);
    return pair;
}

} // namespace

TFormBaseCustomer::TFormBaseCustomer(QWidget* parent)
    : TFormBaseDlg(parent)
{
    setFixedSize(640, 520);

    auto* pgcntrl1 = named(new QTabWidget(contentArea()), "pgcntrl1");
    auto* page = named(new QWidget, "tsBasic");
    pgcntrl1->addTab(page, QStringLiteral("基本资料"));
    // The tabs fill the dialog's content area, inside a 4-pixel margin.
    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pgcntrl1);

    auto* alamPage = named(new QWidget, "tsAlam");
    pgcntrl1->addTab(alamPage, QStringLiteral("回访提醒"));

    // The pages are built before ApplyFieldTitles and hideUnusedFields, since both work on
    // controls that must already exist.
    createBasicPage(page);
    createAlamPage(alamPage);
    ApplyFieldTitles(this, false);
    hideUnusedFields(page);
}

void TFormBaseCustomer::createBasicPage(QWidget* page)
{
    cbbUserType = named(new QComboBox, "cbbUserType");
    cbbUserType->setFixedWidth(ShortInputWidth);
    LabGou = buddyLabel(QStringLiteral("所属类别"), cbbUserType, "LabGou", RightAlignedCaption);

    edt200001 = fieldControl(HoldAnyLength(new QLineEdit), "edt", 1);
    edt200001->setFixedWidth(ShortInputWidth);
    edt200002 = fieldControl(HoldAnyLength(new QLineEdit), "edt", 2);
    edt200002->setFixedWidth(ShortInputWidth);
    Lab200001 = fieldLabel(QStringLiteral("会员号码"), 1, edt200001);
    Lab200002 = fieldLabel(QStringLiteral("会员姓名"), 2, edt200002);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(2, 18, 6, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(21);
    grid->setColumnMinimumWidth(0, LabelWidth);
    grid->setColumnMinimumWidth(2, LabelWidth);

    auto* names = new QHBoxLayout;
    names->setSpacing(6);
    names->addWidget(edt200001);
    // The stretch gives the spare width to the label, so its right-aligned caption stays next to
    // edt200002.
    names->addWidget(Lab200002, 1);
    names->addWidget(edt200002);
    grid->addWidget(LabGou, 0, 0);
    grid->addWidget(cbbUserType, 0, 1, Qt::AlignLeft);
    grid->addWidget(Lab200001, 0, 2);
    grid->addLayout(names, 0, 3);

    // m_fieldBoxes starts at field 3: field 3 is index 0 and field 14 is index 11.
    for (int field = FirstListField; field <= CustomerFieldCount; ++field) {
        auto* box = fieldControl(new TValueListBox(FieldColumnName(field)), "cbb", field);
        m_fieldBoxes[field - FirstListField] = box;
        auto* button = fieldControl(new QPushButton(QStringLiteral("+")), "btn", field);
        // A square button whose side is the box's preferred height.
        button->setFixedSize(box->sizeHint().height(), box->sizeHint().height());
        // Not a default button, so Enter in the dialog does not open a value list.
        button->setAutoDefault(false);
        button->setToolTip(QStringLiteral("选择信息列表"));
        // The field is captured by value, so each button opens its own field's list.
        connect(button, &QPushButton::clicked, this, [this, field] { btnValueListClick(field); });
        QLabel* label = fieldLabel(QStringLiteral("自定义"), field, box);

        if (field < FirstWideField) {
            // Odd fields on the left, even fields on the right.
            const int row = (field - 1) / 2;
            const bool left = field % 2 == 1;
            box->setFixedWidth(left ? ShortInputWidth : MiddleInputWidth);
            grid->addWidget(label, row, left ? 0 : 2);
            grid->addLayout(boxWithButton(box, button), row, left ? 1 : 3, Qt::AlignLeft);
        } else {
            // Field 11 lands on row 5 and field 14 on row 8; each box spans columns 1 to 3 and
            // widens with the dialog.
            const int row = field - FirstWideField + 5;
            box->setSizePolicy(QSizePolicy::Expanding, box->sizePolicy().verticalPolicy());
            grid->addWidget(label, row, 0);
            grid->addLayout(boxWithButton(box, button), row, 1, 1, 3);
        }
    }
    // Row 9 and column 4 take the spare height and width, so the fields stay packed at the top
    // left.
    grid->setRowStretch(9, 1);
    grid->setColumnStretch(4, 1);
}

void TFormBaseCustomer::createAlamPage(QWidget* page)
{
    auto* bar = named(new QWidget, "pnlAlamButtons");
    bar->setFixedHeight(AlamBarHeight);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(4, 0, 4, 0);
    auto* pmAlam = named(new QMenu(this), "pmAlam");
    // Each command gets both a button and a popup-menu item calling the same handler. The menu
    // item is returned, so the caller can add a shortcut to it.
    const auto command = [&](const QString& caption, const char* button, const QString& item, const char* itemName,
                             void (TFormBaseCustomer::*handler)()) {
        QPushButton* pushButton = commandButton(caption, button, this, handler);
        pushButton->setMinimumWidth(CommandButtonSize.width());
        buttons->addWidget(pushButton);
        return commandItem(pmAlam, item, itemName, this, handler);
    };
    command(QStringLiteral("新建"), "btnAdd", QStringLiteral("新建提醒"), "NAdd", &TFormBaseCustomer::btnAddClick);
    command(QStringLiteral("修改"), "btnMod", QStringLiteral("修改"), "NMod", &TFormBaseCustomer::btnModClick);
    // The Delete key reaches the delete command through the popup menu's item.
    command(QStringLiteral("删除"), "btnDel", QStringLiteral("删除"), "NDel", &TFormBaseCustomer::btnDelClick)
        ->setShortcut(QKeySequence::Delete);
    buttons->addStretch(1);

    lv1 = named(new TAlamListView({{1, false}, {72, false}, {150, false}, {100, false}, {220, false}, {72, false}},
                                  AlamFontPixels),
                "lv1");
    lv1->setToolTip(QStringLiteral("点右键可以新建、修改和删除提醒"));
    lv1->setAccessibleName(QStringLiteral("回访提醒"));
    lv1->SetPopupMenu(pmAlam);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(lv1, 1);
}

// A field without a title loses its label, its input and its "+" button.
void TFormBaseCustomer::hideUnusedFields(QWidget* page)
{
    // Direct children are enough: the grid layout makes every label, input and button a child of
    // the page, including those in nested layouts.
    for (QWidget* control : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool fieldKind = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLabel*>(control)
            || qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control);
        // A control whose field number is not among UsedFieldTitles belongs to a field without a
        // title.
        if (fieldKind && IndexOfFieldNumber(UsedFieldTitles, FieldNumberOf(control)) < 0)
            control->hide();
    }
    // The category label and box are labels and combo boxes too, yet they belong to no field; they
    // are shown again after the loop.
    LabGou->show();
    cbbUserType->show();
}

void TFormBaseCustomer::FormShow()
{
    QStringList names;
    UserType->GetTypeNames(names);
    cbbUserType->clear();
    cbbUserType->addItems(names);
}

void TFormBaseCustomer::btnOKClick()
{
    SaveCustomer();
}

QString TFormBaseCustomer::FieldText(int field) const
{
    if (field == 1)
        return edt200001->text();
    if (field == 2)
        return edt200002->text();
    // Fields 3 to 14 give the box's edit text, which need not be an item of its list.
    return m_fieldBoxes[field - FirstListField]->currentText();
}

void TFormBaseCustomer::SetFieldText(int field, const QString& text)
{
    if (field == 1)
        edt200001->setText(text);
    else if (field == 2)
        edt200002->setText(text);
    else
        m_fieldBoxes[field - FirstListField]->setEditText(text);
}

void TFormBaseCustomer::btnValueListClick(int field)
{
    EditValueList(FieldColumnName(field));
}

void TFormBaseCustomer::FillAlamList()
{
    // Only reminders filtered to this customer's key are listed.
    Alam->FillList(lv1, FilterCustomer, CustomerGuid);
}

void TFormBaseCustomer::btnAddClick()
{
    // The list is refilled only when the reminder dialog ends with OK.
    if (ShowAddAlam(CustomerGuid, EditorRepeatOffset) == TFormDialog::ResultOK)
        FillAlamList();
}

void TFormBaseCustomer::btnModClick()
{
    if (lv1->ModifySelected(EditorRepeatOffset))
        FillAlamList();
}

void TFormBaseCustomer::btnDelClick()
{
    lv1->DeleteSelected();
}

bool TFormBaseCustomer::CheckNames()
{
    // The titles are read from the labels; CustomerNameProblem takes an empty title as a field not
    // in use.
    const QString title1 = Lab200001->text();
    const QString title2 = Lab200002->text();
    const QString problem = CustomerNameProblem(title1, title2, edt200001->text(), edt200002->text());
    if (problem.isEmpty())
        return true;
    ShowInfo(problem);
    // With one of the two fields in use, the operator is taken to it.
    if (title1.isEmpty() != title2.isEmpty())
        (title1.isEmpty() ? edt200002 : edt200001)->setFocus();
    return false;
}

void TFormBaseCustomer::WriteCustomer()
{
    // The category is stored by its ID, looked up from the name shown in the box.
    Customer->TypeID = UserType->GetTypeID(cbbUserType->currentText());
    for (int field = 1; field <= CustomerFieldCount; ++field)
        Customer->Kesp(field) = FieldText(field);
}

TFormAddCustomer::TFormAddCustomer(QWidget* parent)
    : TFormBaseCustomer(parent)
{
    setObjectName(QStringLiteral("FormAddCustomer"));
    setWindowTitle(QStringLiteral("新建客户信息"));
}

void TFormAddCustomer::FormShow()
{
    TFormBaseCustomer::FormShow();
    // The first category is preselected; with no categories there is no selection, and the save
    // then stops on the empty category.
    cbbUserType->setCurrentIndex(cbbUserType->count() > 0 ? 0 : -1);
    // The key is made when the form is shown, so reminders added on the reminder tab before saving
    // use the same key the insert stores.
    CustomerGuid = TCustomer::NewGuidString();
}

void TFormAddCustomer::SaveCustomer()
{
    // The category is checked first, then the names. Nothing is written to Customer until both
    // checks pass.
    if (cbbUserType->currentText().isEmpty()) {
        ShowInfo(QStringLiteral("会员类别不能为空!"));
        return;
    }
    if (!CheckNames())
        return;
    Customer->sGUID = CustomerGuid;
    WriteCustomer();
    Customer->InsertCustomer();
    done(ResultOK);
}

TFormModCustomer::TFormModCustomer(QWidget* parent)
    : TFormBaseCustomer(parent)
{
    setObjectName(QStringLiteral("FormModCustomer"));
    setWindowTitle(QStringLiteral("修改客户信息"));
}

void TFormModCustomer::FormShow()
{
    TFormBaseCustomer::FormShow();
    showStoredCustomer();
    FillAlamList();
}

void TFormModCustomer::showStoredCustomer()
{
    Customer->LoadCustomer(CustomerGuid);
    // A copy, since the shared Customer's Loaded is replaced by its next LoadCustomer, while this
    // form needs the row as it showed it.
    m_loaded = Customer->Loaded;
    // An exact, case-sensitive match; a category name not in the box leaves no selection.
    cbbUserType->setCurrentIndex(cbbUserType->findText(Customer->TypeName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    for (int field = 1; field <= CustomerFieldCount; ++field)
        SetFieldText(field, Customer->Kesp(field));
}

void TFormModCustomer::SaveCustomer()
{
    if (!CheckNames())
        return;
    static const TOverwriteTexts texts{QStringLiteral("该客户已被其他工作站修改。是否用你的修改覆盖？"),
                                       QStringLiteral("该客户已被删除")};
    // WriteCustomer runs inside each attempt, so every try sends the form's current texts. The
    // other two handlers take the stored row as the loaded one, or reload the form from the
    // database.
    const bool saved = SaveLoadedRecord(
        texts,
        [this] {
            WriteCustomer();
            return Customer->UpdateCustomer(CustomerGuid, m_loaded);
        },
        [this] { m_loaded.TakeStored(); }, [this] { showStoredCustomer(); });
    if (saved)
        done(ResultOK);
}

int ShowAddCustomer(QString* guid)
{
    TFormAddCustomer form;
    const int result = form.exec();
    // The new key reaches the caller only when the customer was saved.
    if (result == TFormDialog::ResultOK)
        *guid = form.CustomerGuid;
    return result;
}

int ShowModCustomer(const QString& guid)
{
    TFormModCustomer form;
    // The key must be set before exec, because FormShow loads the customer by it.
    form.CustomerGuid = guid;
    return form.exec();
}

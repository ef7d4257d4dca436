/*
 * Builds the windows that create or edit one operator account. The base constructor lays out the
 * fields and the rights tree, and makes EditOper bound to that tree. Each subclass's FormShow
 * fills the tree. The base OK handler checks the input, copies it into EditOper and asks the
 * subclass's SaveOper to store it; the window closes only on true. The add window inserts. The
 * modify window loads by name and keeps that snapshot in m_loaded, so its update can detect
 * changes from other workstations and reload the account.
 */
#include "operwindow.h"

#include "common/exceptions.h"
#include "common/namedcontrols.h"
#include "common/textinput.h"
#include "controls/checktreeview.h"
#include "data/dbaccess.h"
#include "loginoper.h"
#include "oper.h"

#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QSize InitialSize(430, 460);
const int NameMaxLength = 40;
const int ShortInputWidth = 121;
const int LabelWidth = 72;
const int TreeIndent = 19;
const int TreePanelMinimumHeight = 257;

QLineEdit* namedEdit(const char* name, QLineEdit::EchoMode echoMode = QLineEdit::Normal)
{
    auto* edit = named(HoldAnyLength(new QLineEdit), name);
    edit->setEchoMode(echoMode);
    return edit;
}

// Descends through the last child at each level to a leaf. For example, with top-level A and B,
// where B has children B1 and B2, the result is B2. An empty tree asks for index -1, which
// QTreeWidget answers with nullptr.
QTreeWidgetItem* lastNodeInDisplayOrder(const QTreeWidget* tree)
{
    QTreeWidgetItem* node = tree->topLevelItem(tree->topLevelItemCount() - 1);
    while (node && node->childCount() > 0)
        node = node->child(node->childCount() - 1);
    return node;
}

} // namespace

TFormBaseOper::TFormBaseOper(QWidget* parent)
    : TFormBaseDlg(parent)
{
    resize(InitialSize);

    edtName = namedEdit("edtName");
    edtName->setMaxLength(NameMaxLength);
    edtNewPass = namedEdit("edtNewPass", QLineEdit::Password);
    edtPass = namedEdit("edtPass", QLineEdit::Password);
    edtRemark = namedEdit("edtRemark");
    // Only these three boxes get a fixed width; the remark box instead spans columns 1 to 3.
    for (QLineEdit* edit : {edtName, edtNewPass, edtPass})
        edit->setFixedWidth(ShortInputWidth);

    QLabel* label1 = buddyLabel(QStringLiteral("账号"), edtName, "Label1", RightAlignedCaption);
    // Only the account caption is red, because the name is the one field CheckOperInput requires.
    label1->setStyleSheet(QStringLiteral("color: red"));

    auto* fields = new QGridLayout;
    fields->setContentsMargins(2, 14, 20, 10);
    fields->setHorizontalSpacing(4);
    fields->setVerticalSpacing(14);
    fields->setColumnMinimumWidth(0, LabelWidth);
    fields->setColumnMinimumWidth(2, LabelWidth);
    fields->addWidget(label1, 0, 0);
    fields->addWidget(edtName, 0, 1);
    fields->addWidget(buddyLabel(QStringLiteral("密码"), edtNewPass, "Label3", RightAlignedCaption), 1, 0);
    fields->addWidget(edtNewPass, 1, 1);
    fields->addWidget(buddyLabel(QStringLiteral("再输入次"), edtPass, "Label4", RightAlignedCaption), 1, 2);
    fields->addWidget(edtPass, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("备注"), edtRemark, "Label2", RightAlignedCaption), 2, 0);
    fields->addWidget(edtRemark, 2, 1, 1, 3);
    // Column 4 is empty and takes all spare width, so the fields stay packed to the left when the
    // window widens.
    fields->setColumnStretch(4, 1);

    tv1 = named(new TKespCheckTreeView, "tv1");
    tv1->setAccessibleName(QStringLiteral("权限"));
    tv1->setIndentation(TreeIndent);
    tv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv1->SetCanDisableNode(false);

    auto* panel2 = named(new QFrame, "Panel2");
    panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel2->setMinimumHeight(TreePanelMinimumHeight);
    auto* panelLayout = new QVBoxLayout(panel2);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    panelLayout->addWidget(tv1);

    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    // Stretch 1 gives all extra height to the rights panel, not to the field grid.
    layout->addWidget(panel2, 1);

    // Made last because TOper is handed tv1, which must already exist.
    EditOper = std::make_unique<TOper>(tv1);
}

// The buttons come before the rights tree, which may be long.
void TFormBaseOper::ArrangeTabOrder()
{
    setTabOrder(edtName, edtNewPass);
    setTabOrder(edtNewPass, edtPass);
    setTabOrder(edtPass, edtRemark);
    setTabOrder(edtRemark, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, tv1);
}

TFormBaseOper::~TFormBaseOper() = default;

void TFormBaseOper::FillRightsTree()
{
    DbAccess->OpenQuery(QStringLiteral("select SelfIndex,ParentIndex,TypeName from Rules order by SelfIndex asc"));
    // SelfIndex is the table's key, so the first node with an index is the only one.
    QHash<int, QTreeWidgetItem*> nodes;
    for (TResultSet& rules = DbAccess->QueryData; !rules.Eof(); rules.Next()) {
        TNodeData data;
        data.SelfIndex = rules.Fields(0).AsInteger();
        data.ParentIndex = rules.Fields(1).AsInteger();
        data.TypeName = rules.Fields(2).AsString();

        auto* node = new QTreeWidgetItem(QStringList(data.TypeName));
        node->setData(0, Qt::UserRole, QVariant::fromValue(data));
        // A row whose parent is not (yet) in the tree goes under the last node
        // in display order, or to the top of an empty tree.
        QTreeWidgetItem* parentNode = nullptr;
        // ParentIndex 0 marks a top-level row. For rows (1,0,A), (2,1,B) and (3,9,C): A goes on
        // top, and B goes under A. Index 9 has not been seen, so C goes under B, the last node in
        // display order.
        if (data.ParentIndex != 0) {
            parentNode = nodes.value(data.ParentIndex);
            if (!parentNode)
                parentNode = lastNodeInDisplayOrder(tv1);
        }
        if (parentNode)
            parentNode->addChild(node);
        else
            tv1->addTopLevelItem(node);
        nodes.insert(data.SelfIndex, node);
    }
    for (QTreeWidgetItem* node : tv1->AllNodes())
        tv1->SetNodeChecked(node, false);
}

void TFormBaseOper::CheckOperInput() const
{
    // A name of only blanks is rejected, yet the name is saved untrimmed at the assignment below.
    if (edtName->text().trimmed().isEmpty())
        throw Exception(QStringLiteral("登录账号不能为空!"));
    if (edtPass->text() != edtNewPass->text())
        throw Exception(QStringLiteral("两次输入密码不同!"));
}

void TFormBaseOper::btnOKClick()
{
    // An exception here propagates out of the handler before done(), so the window stays open with
    // its input.
    CheckOperInput();
    EditOper->OperName = edtName->text();
    // After the check, the repeat box equals the first, so either box gives the password. Both are
    // empty when the operator left them blank.
    EditOper->OperPass = edtPass->text();
    EditOper->Remark = edtRemark->text();
    if (SaveOper())
        done(ResultOK);
}

TFormAddOper::TFormAddOper(QWidget* parent)
    : TFormBaseOper(parent)
{
    setObjectName(QStringLiteral("FormAddOper"));
    setWindowTitle(QStringLiteral("新建登录账号"));
}

void TFormAddOper::FormShow()
{
    FillRightsTree();
    edtName->setFocus();
}

// Always true: a failing Insert raises an exception instead of returning false.
bool TFormAddOper::SaveOper()
{
    EditOper->Insert();
    return true;
}

TFormModOper::TFormModOper(const QString& name, QWidget* parent)
    : TFormBaseOper(parent)
{
    setObjectName(QStringLiteral("FormModOper"));
    setWindowTitle(QStringLiteral("修改登录账号"));
    // The name is the key that Load and the reload in SaveOper use, so it cannot be edited.
    edtName->setEnabled(false);
    for (QLineEdit* edit : {edtNewPass, edtPass})
        edit->setPlaceholderText(QStringLiteral("不修改请留空"));
    EditOper->Load(name);
    // The snapshot of the row as read, which the checked update compares against.
    m_loaded = EditOper->Loaded;
}

void TFormModOper::FormShow()
{
    showAccount();
    // Focus goes to the password because the name box is disabled.
    edtNewPass->setFocus();
}

void TFormModOper::showAccount()
{
    FillRightsTree();
    // The password boxes start empty: left so, they keep the stored password.
    edtName->setText(EditOper->OperName);
    edtRemark->setText(EditOper->Remark);

    // Admin holds every right: the whole tree shows checked and cannot be changed.
    const bool admin = EditOper->OperName == AdminName;
    for (QTreeWidgetItem* node : tv1->AllNodes()) {
        // A node is checked when its caption appears in Rights, ignoring case. Captions come from
        // TypeName in Rules.
        if (admin || EditOper->Rights.contains(node->text(0), Qt::CaseInsensitive))
            tv1->SetNodeChecked(node, true);
    }
    tv1->setEnabled(!admin);
}

bool TFormModOper::SaveOper()
{
    static const TOverwriteTexts texts{QStringLiteral("该账号已被其他工作站修改。是否用你的修改覆盖？"),
                                       QStringLiteral("该账号已被删除")};
    // A copy, so Load receives a name that its own writes to EditOper->OperName cannot change. The
    // lambda holds it by reference, which is valid only during SaveLoadedRecord.
    const QString name = EditOper->OperName;
    // The callbacks are the checked update, taking the stored state into m_loaded, and a reload
    // that refreshes m_loaded and the window. SaveLoadedRecord decides which of them runs and
    // when.
    return SaveLoadedRecord(
        texts, [this] { return EditOper->Update(m_loaded); }, [this] { m_loaded.TakeStored(); },
        [this, &name] {
            EditOper->Load(name);
            m_loaded = EditOper->Loaded;
            showAccount();
        });
}

int ShowAddOper()
{
    TFormAddOper form;
    return form.exec();
}

int ShowModOper(const QString& name)
{
    TFormModOper form(name);
    return form.exec();
}

/*
 * Drives the customer editor dialog in its new and modify modes through its widgets and checks
 * what it shows and what it writes to the Customer and Alam tables. Each test seeds titles,
 * categories, customers or reminders through the fixture. It then queues a handler with
 * DriveNextModal, which runs inside the dialog once it opens, and calls ShowAddCustomer or
 * ShowModCustomer. The handler records what it sees in locals, and those locals are compared after
 * the show call returns, together with the result code (1 when the dialog was confirmed, 2
 * otherwise in these tests), the messages taken from MessageTesting and the stored rows. The
 * helpers find field widgets by object names built from FieldNumberText and read a customer's
 * columns in a fixed order.
 */
#include "alamrows.h"
#include "customerfixture.h"
#include "guitest.h"

#include "common/messages.h"
#include "customers/customereditor.h"
#include "customers/fieldtitles.h"
#include "customers/usertype.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "reminders/alam.h"
#include "reminders/alamlist.h"
#include "valuelists/valuelist.h"

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

// Gives every field from 1 to CustomerFieldCount its own non-empty title so that no field is
// hidden; field 3, for example, gets the title ending in 3.
QMap<int, QString> everyFieldTitled()
{
    QMap<int, QString> titles;
    for (int field = 1; field <= CustomerFieldCount; ++field)
        titles.insert(field, QStringLiteral("标题%1").arg(field));
    return titles;
}

// Drop-down boxes are named "cbb" plus the field number text, which is how cbb200003 and
// Lab200003's buddy line up in unusedFieldsAreHidden.
QComboBox* fieldBox(QDialog* dialog, int field)
{
    return dialog->findChild<QComboBox*>(QStringLiteral("cbb") + FieldNumberText(field));
}

// Where the field is typed: edt200001, edt200002, then the drop-down boxes' edit lines.
QLineEdit* fieldEdit(QDialog* dialog, int field)
{
    // Fields 1 and 2 are plain line edits, and every later field is an editable combo box.
    // QComboBox::lineEdit() returns null for a box that is not editable.
    if (field <= 2)
        return dialog->findChild<QLineEdit*>(QStringLiteral("edt") + FieldNumberText(field));
    return fieldBox(dialog, field)->lineEdit();
}

QString fieldText(QDialog* dialog, int field)
{
    return fieldEdit(dialog, field)->text();
}

void typeField(QDialog* dialog, int field, const QString& text)
{
    ReplaceText(fieldEdit(dialog, field), text);
}

QStringList storedCustomer(const QString& guid)
{
    // TypeID comes first, so field n sits at index n of the result and OperName sits at index
    // CustomerFieldCount + 1.
    QStringList columns{QStringLiteral("TypeID")};
    for (int field = 1; field <= CustomerFieldCount; ++field)
        columns.append(FieldColumnName(field));
    columns.append(QStringLiteral("OperName"));
    // value(0) yields an empty list when no row matches, so a check against a missing customer
    // fails instead of indexing past the end.
    return CustomerFixture::rows(
               QStringLiteral("select %1 from Customer where sGUID='%2'").arg(columns.join(QLatin1Char(',')), guid))
        .value(0);
}

// Index 3 is the fourth header, the title column, in the header list checked in
// modifyWindowListsTheCustomersReminders.
const int AlamTitleColumn = 3;

// The reminder tab's list, with the tab shown.
TAlamListView* alamList(QDialog* dialog)
{
    // Tab index 1 is the reminder tab, whose tab text is checked in
    // modifyWindowListsTheCustomersReminders.
    Child<QTabWidget>(dialog, "pgcntrl1")->setCurrentIndex(1);
    return Child<TAlamListView>(dialog, "lv1");
}

QStringList alamTitles(QDialog* dialog)
{
    return ListColumn(alamList(dialog), AlamTitleColumn);
}

void selectAlam(QDialog* dialog, const QString& title)
{
    TAlamListView* list = alamList(dialog);
    // The first exact match on the title column becomes current, so the titles in the list need to
    // be unique for the intended item to be picked.
    list->setCurrentItem(list->findItems(title, Qt::MatchExactly, AlamTitleColumn).value(0));
}

} // namespace

// The new and modify customer windows on both engines.
class TestCustomerEditor : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void unusedFieldsAreHidden();
    void nameChecks_data();
    void nameChecks();
    void newCustomerNeedsACategory();
    void everyFieldIsStoredAsTypedAndShownAgain();
    void modifyKeepsHiddenFields();
    void confirmingWithoutAChangeKeepsLongTexts();
    void valueListsReloadWhenTheListOpens();
    void failedSaveKeepsTheWindowOpen();
    void modifyWindowListsTheCustomersReminders();
    void reminderCommandsRefillTheTab();
    void remindersOfANewCustomerOutliveCancel();
};

void TestCustomerEditor::unusedFieldsAreHidden()
{
    // Only fields 1 to 3 get titles, so field 4 onward and their buttons must stay out of the
    // visible list collected below.
    fixture->setTitles({{1, QStringLiteral("会员号码")}, {2, QStringLiteral("会员姓名")}, {3, QStringLiteral("性别")}});
    fixture->addCategory(QStringLiteral("零售"));
    fixture->addCategory(QStringLiteral("批发"));

    QStringList shown;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("新建客户信息"));
        QCOMPARE(dialog->size(), QSize(640, 520));
        // Matches label, edit, combo and button names made of a six-digit field number, plus the
        // category controls LabGou and cbbUserType. Only the visible ones are recorded.
        const QRegularExpression fieldControl(QStringLiteral("^(Lab|edt|cbb|btn)(\\d{6}|Gou|UserType)$"));
        for (const QWidget* control : dialog->findChildren<QWidget*>()) {
            if (fieldControl.match(control->objectName()).hasMatch() && control->isVisible())
                shown.append(control->objectName());
        }
        QCOMPARE(Child<QLabel>(dialog, "LabGou")->text(), QStringLiteral("所属类别"));
        QCOMPARE(Child<QLabel>(dialog, "Lab200003")->text(), QStringLiteral("性别"));
        // Field 3 has no plain edit, so its label's buddy is the combo box itself.
        QCOMPARE(Child<QLabel>(dialog, "Lab200003")->buddy(), fieldBox(dialog, 3));
        QCOMPARE(Child<QPushButton>(dialog, "btn200003")->text(), QStringLiteral("+"));
        QVERIFY(fieldBox(dialog, 3)->lineEdit()->isVisible());
        auto* categories = Child<QComboBox>(dialog, "cbbUserType");
        QVERIFY(!categories->isEditable());
        QCOMPARE(ItemTexts(categories), (QStringList{QStringLiteral("零售"), QStringLiteral("批发")}));
        // With categories present, the new window preselects the first one. When there are none,
        // as in newCustomerNeedsACategory, the index is -1.
        QCOMPARE(categories->currentText(), QStringLiteral("零售"));
    });
    QString guid;
    // The handler leaves without confirming, so the show call reports 2.
    QCOMPARE(ShowAddCustomer(&guid), 2);
    // findChildren order follows widget creation, so the names are sorted before they are
    // compared.
    shown.sort();
    QCOMPARE(shown,
             (QStringList{"Lab200001", "Lab200002", "Lab200003", "LabGou", "btn200003", "cbb200003", "cbbUserType",
                          "edt200001", "edt200002"}));
}

void TestCustomerEditor::nameChecks_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("title1");
    QTest::addColumn<QString>("title2");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("focus");

    const QString number = QStringLiteral("号码");
    const QString name = QStringLiteral("姓名");
    const QString eitherOne = QStringLiteral("客户信息 号码或姓名 必须填一个!");
    QTest::newRow("both empty") << number << name << QString() << QString() << eitherOne << QString();
    QTest::newRow("both blank") << number << name << QStringLiteral("  ") << QStringLiteral(" ") << eitherOne
                                << QString();
    QTest::newRow("first filled") << number << name << QStringLiteral("A001") << QString() << QString() << QString();
    QTest::newRow("second filled") << number << name << QString() << QStringLiteral(" 李四 ") << QString()
                                   << QString();
    // The expected message keeps %2 and %1 literally, so the titles must reach the message without
    // a further arg() pass that would substitute them.
    QTest::newRow("titles holding %1") << QStringLiteral("编号%2") << QStringLiteral("名%1") << QString() << QString()
                                       << QStringLiteral("客户信息 编号%2或名%1 必须填一个!") << QString();
    // When only one of the two fields is titled, an empty text is refused with focus on that edit,
    // but blanks alone count as filled. When both fields are shown, blanks alone count as empty.
    QTest::newRow("only field 2, empty") << QString() << name << QString() << QString()
                                         << QStringLiteral("姓名 不能为空!") << QStringLiteral("edt200002");
    QTest::newRow("only field 2, blanks do") << QString() << name << QString() << QStringLiteral("   ") << QString()
                                             << QString();
    QTest::newRow("only field 1, empty") << number << QString() << QString() << QString()
                                         << QStringLiteral("号码 不能为空!") << QStringLiteral("edt200001");
    QTest::newRow("only field 1, blanks do") << number << QString() << QStringLiteral(" ") << QString() << QString()
                                             << QString();
    // clang-format on
}

void TestCustomerEditor::nameChecks()
{
    QFETCH(QString, title1);
    QFETCH(QString, title2);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QString, refusal);
    QFETCH(QString, focus);
    fixture->setTitles({{1, title1}, {2, title2}, {3, QStringLiteral("电话")}});
    fixture->addCategory(QStringLiteral("零售"));

    bool stayedOpen = false;
    QString focused;
    QString keptText1;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(Child<QLineEdit>(dialog, "edt200001")->isVisible(), !title1.isEmpty());
        QCOMPARE(Child<QLineEdit>(dialog, "edt200002")->isVisible(), !title2.isEmpty());
        typeField(dialog, 1, text1);
        typeField(dialog, 2, text2);
        ClickOK(dialog);
        stayedOpen = dialog->isVisible();
        // focusWidget() can be null, so the name read is guarded.
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        keptText1 = fieldText(dialog, 1);
    });
    QString guid;
    const int result = ShowAddCustomer(&guid);

    // On success the texts are stored untrimmed: " 李四 " comes back with both of its blanks.
    if (refusal.isEmpty()) {
        QCOMPARE(result, 1);
        QVERIFY(MessageTesting::takeShown().isEmpty());
        const QStringList stored = storedCustomer(guid);
        QCOMPARE(stored.value(1), text1);
        QCOMPARE(stored.value(2), text2);
    } else {
        QCOMPARE(result, 2);
        QVERIFY(stayedOpen);
        QCOMPARE(keptText1, text1);
        QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), refusal}}));
        if (!focus.isEmpty())
            QCOMPARE(focused, focus);
        // A refused save must leave no customer row at all.
        QVERIFY(CustomerFixture::rows(QStringLiteral("select sGUID from Customer")).isEmpty());
    }
}

// The category is tested first: with no category at all, that is the only message.
void TestCustomerEditor::newCustomerNeedsACategory()
{
    bool stayedOpen = false;
    DriveNextModal([&](QDialog* dialog) {
        // No category was added, so nothing is selected and the category check fires before the
        // name check.
        QCOMPARE(Child<QComboBox>(dialog, "cbbUserType")->currentIndex(), -1);
        ClickOK(dialog);
        stayedOpen = dialog->isVisible();
    });
    QString guid;
    QCOMPARE(ShowAddCustomer(&guid), 2);
    QVERIFY(stayedOpen);
    QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), QStringLiteral("会员类别不能为空!")}}));
    QVERIFY(CustomerFixture::rows(QStringLiteral("select sGUID from Customer")).isEmpty());
}

void TestCustomerEditor::everyFieldIsStoredAsTypedAndShownAgain()
{
    fixture->setTitles(everyFieldTitled());
    fixture->addCategory(QStringLiteral("零售"));
    const int wholesale = fixture->addCategory(QStringLiteral("批发"));
    QStringList typed;
    for (int field = 1; field <= CustomerFieldCount; ++field)
        typed.append(QStringLiteral(" 值%1 ").arg(field));
    // Field 14 (index 13) carries a quote, @#@, a percent sign and an emoji, while the other
    // fields carry leading and trailing blanks. All of them must be stored verbatim.
    typed[13] = QStringLiteral("it's @#@ 100% 😀");

    DriveNextModal([&](QDialog* dialog) {
        Child<QComboBox>(dialog, "cbbUserType")->setCurrentIndex(1);
        for (int field = 1; field <= CustomerFieldCount; ++field)
            typeField(dialog, field, typed[field - 1]);
        // Pressing Return in field 14's box confirms the dialog just as OK does.
        QTest::keyClick(fieldBox(dialog, 14), Qt::Key_Return);
    });
    QString guid;
    QCOMPARE(ShowAddCustomer(&guid), 1);
    // The key is uppercase hexadecimal in 8-4-4-4-12 groups.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                .match(guid)
                .hasMatch());
    // The row is the wholesale type ID, the typed fields in order, and the operator name, which is
    // Admin here.
    QCOMPARE(storedCustomer(guid),
             QStringList{QString::number(wholesale)} + typed + QStringList{QStringLiteral("Admin")});

    QStringList shown;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改客户信息"));
        QCOMPARE(Child<QComboBox>(dialog, "cbbUserType")->currentText(), QStringLiteral("批发"));
        for (int field = 1; field <= CustomerFieldCount; ++field)
            shown.append(fieldText(dialog, field));
    });
    QCOMPARE(ShowModCustomer(guid), 2);
    QCOMPARE(shown, typed);
}

// Texts longer than a line input holds by default (32,767 characters) come
// back whole from an editor confirmed without a change, shown or hidden.
void TestCustomerEditor::confirmingWithoutAChangeKeepsLongTexts()
{
    fixture->setTitles({{1, QStringLiteral("号码")}, {2, QStringLiteral("姓名")}, {3, QStringLiteral("电话")}});
    const int retail = fixture->addCategory(QStringLiteral("零售"));
    QMap<int, QString> fields;
    for (int field = 1; field <= CustomerFieldCount; ++field)
        fields.insert(field, QString(40000 + field, QChar(0x4E00 + field)) + QStringLiteral("😀 "));
    const QString guid = fixture->addCustomer(retail, fields);
    const QStringList before = storedCustomer(guid);

    DriveNextModal([](QDialog* dialog) { ClickOK(dialog); });
    QCOMPARE(ShowModCustomer(guid), 1);
    // The whole row, hidden fields and operator included, must be unchanged.
    QCOMPARE(storedCustomer(guid), before);
}

// A field without a title is hidden and saved with the value it had.
void TestCustomerEditor::modifyKeepsHiddenFields()
{
    fixture->setTitles({{1, QStringLiteral("号码")}, {2, QStringLiteral("姓名")}, {3, QStringLiteral("电话")}});
    const int retail = fixture->addCategory(QStringLiteral("零售"));
    const int wholesale = fixture->addCategory(QStringLiteral("批发"));
    // The customer is created under a different operator name, and the expected row shows that
    // this name survives a modify made while Admin is logged in.
    LoginOper->OperName = QStringLiteral("张三");
    const QString guid =
        fixture->addCustomer(retail, {{1, "A001"}, {2, "李四"}, {3, "123"}, {4, "隐藏的手机"}, {14, "隐藏的备注"}});
    LoginOper->OperName = QStringLiteral("Admin");

    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(Child<QComboBox>(dialog, "cbbUserType")->currentText(), QStringLiteral("零售"));
        // A hidden field still holds its loaded value, which is what gets written back.
        QVERIFY(!fieldBox(dialog, 4)->isVisible());
        QCOMPARE(fieldText(dialog, 4), QStringLiteral("隐藏的手机"));
        Child<QComboBox>(dialog, "cbbUserType")->setCurrentIndex(1);
        typeField(dialog, 3, QStringLiteral("456"));
        ClickOK(dialog);
    });
    QCOMPARE(ShowModCustomer(guid), 1);
    QStringList expected{QString::number(wholesale), "A001", "李四", "456", "隐藏的手机"};
    // Fields 5 up to the one before the last stay empty. The last entry is the note set as field
    // 14.
    for (int field = 5; field < CustomerFieldCount; ++field)
        expected.append(QString());
    expected << QStringLiteral("隐藏的备注") << QStringLiteral("张三");
    QCOMPARE(storedCustomer(guid), expected);
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

void TestCustomerEditor::valueListsReloadWhenTheListOpens()
{
    // Field 6's list is stored beforehand, and field 5 starts with no list.
    SaveValueList(QStringLiteral("Kesp200006"), {QStringLiteral("别的字段")});
    fixture->addCategory(QStringLiteral("零售"));

    QStringList afterPlus;
    QStringList firstOpen;
    QStringList secondOpen;
    QStringList otherField;
    QString textAfterOpen;
    DriveNextModal([&](QDialog* dialog) {
        QComboBox* box = fieldBox(dialog, 5);
        TypeText(box->lineEdit(), QStringLiteral("自填"));
        // Queued before the + click, this inner handler serves the value list window that
        // btn200005 opens and saves two lines.
        DriveNextModal([](QDialog* valueList) {
            auto* memo = Child<QPlainTextEdit>(valueList, "mmo1");
            TypeText(memo, QStringLiteral("甲\n乙"));
            ClickOK(valueList);
        });
        QTest::mouseClick(Child<QPushButton>(dialog, "btn200005"), Qt::LeftButton);
        // Right after the + click the box still holds only the typed text, because items are not
        // reloaded yet.
        afterPlus = ItemTexts(box) << box->currentText();

        box->showPopup();
        firstOpen = ItemTexts(box);
        // Opening the popup reloads the stored lines but keeps the text typed so far.
        textAfterOpen = box->currentText();
        box->hidePopup();

        // A list stored while the editor is open shows on the next opening of the popup.
        SaveValueList(QStringLiteral("Kesp200005"), {QStringLiteral("丙")});
        box->showPopup();
        secondOpen = ItemTexts(box);
        box->hidePopup();

        fieldBox(dialog, 6)->showPopup();
        otherField = ItemTexts(fieldBox(dialog, 6));
        fieldBox(dialog, 6)->hidePopup();
    });
    QString guid;
    ShowAddCustomer(&guid);
    QCOMPARE(afterPlus, QStringList{QStringLiteral("自填")});
    QCOMPARE(firstOpen, (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    QCOMPARE(textAfterOpen, QStringLiteral("自填"));
    QCOMPARE(secondOpen, QStringList{QStringLiteral("丙")});
    QCOMPARE(otherField, QStringList{QStringLiteral("别的字段")});
    // The only message is the value list window's save notice, since the customer window itself is
    // never confirmed.
    QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), QStringLiteral("保存成功！")}}));
}

void TestCustomerEditor::failedSaveKeepsTheWindowOpen()
{
    fixture->addCategory(QStringLiteral("零售"));
    // The fixture is set so that storing this value in Kesp200001 of Customer fails.
    fixture->rejectValue(QStringLiteral("Customer"), QStringLiteral("Kesp200001"), QStringLiteral("坏值"));
    bool stayedOpen = false;
    QString kept;
    Shown failure;
    DriveNextModal([&](QDialog* dialog) {
        typeField(dialog, 1, QStringLiteral("坏值"));
        typeField(dialog, 3, QStringLiteral("留着"));
        // The failure ends the click's handling early, which QTest reports.
        QTest::ignoreMessage(QtWarningMsg, "Mouse event \"MouseRelease\" not accepted by receiving widget");
        ClickOK(dialog);
        stayedOpen = dialog->isVisible();
        kept = fieldText(dialog, 3);
        // After the failed save the window is still open with the other typed field intact. A
        // valid value and a second OK then save, and exactly one row results, so the failed
        // attempt stored nothing.
        failure = MessageTesting::takeShown();
        typeField(dialog, 1, QStringLiteral("好值"));
        ClickOK(dialog);
    });
    QString guid;
    QCOMPARE(ShowAddCustomer(&guid), 1);
    QVERIFY(stayedOpen);
    QCOMPARE(kept, QStringLiteral("留着"));
    QCOMPARE(failure.size(), 1);
    QCOMPARE(failure[0].caption, QStringLiteral("错误"));
    QVERIFY2(failure[0].text.startsWith(QStringLiteral("数据库操作失败！")), qPrintable(failure[0].text));
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select Kesp200001,Kesp200003 from Customer")),
             (QList<QStringList>{{QStringLiteral("好值"), QStringLiteral("留着")}}));
}

// Every reminder of this customer, the silent ones too, and no other.
void TestCustomerEditor::modifyWindowListsTheCustomersReminders()
{
    const QString guid = fixture->addCustomer(fixture->addCategory(QStringLiteral("零售")), {{1, "A001"}});
    const QString other = fixture->addCustomer(UserType->GetTypeID(QStringLiteral("零售")), {{1, "A002"}});
    const QDate day(2030, 5, 6);
    // Three reminders belong to guid (once, never and weekly), one belongs to another customer and
    // one has no customer. Only the three appear, in insertion order.
    InsertAlam({RepeatOnce, day, 9, 0, 0, QStringLiteral("一次"), guid});
    InsertAlam({RepeatDaily, day, 9, 0, 0, QStringLiteral("别人的"), other});
    InsertAlam({RepeatNever, day, 9, 0, 0, QStringLiteral("不提醒的"), guid});
    InsertAlam({RepeatWeekly, day, 9, 0, 135, QStringLiteral("每周的"), guid, QStringLiteral("张三")});
    InsertAlam({RepeatDaily, day, 9, 0, 0, QStringLiteral("没有客户")});

    QStringList titles;
    QStringList headers;
    QList<int> widths;
    QStringList commands;
    int fontPixels = 0;
    QString toolTip;
    bool schedulesFit = false;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(Child<QTabWidget>(dialog, "pgcntrl1")->tabText(1), QStringLiteral("回访提醒"));
        titles = alamTitles(dialog);
        TAlamListView* list = alamList(dialog);
        for (int column = 0; column < list->columnCount(); ++column) {
            headers.append(list->headerItem()->text(column));
            widths.append(list->header()->sectionSize(column));
        }
        fontPixels = list->font().pixelSize();
        toolTip = list->toolTip();
        // The first row's schedule text must be narrower than column 2 in the list's own font.
        schedulesFit =
            list->header()->sectionSize(2) > list->fontMetrics().horizontalAdvance(list->topLevelItem(0)->text(2));
        for (const char* button : {"btnAdd", "btnMod", "btnDel"})
            commands.append(Child<QPushButton>(dialog, button)->text());
        for (const QAction* item : Child<QMenu>(dialog, "pmAlam")->actions())
            commands.append(item->text());
    });
    QCOMPARE(ShowModCustomer(guid), 2);
    QCOMPARE(titles, (QStringList{"一次", "不提醒的", "每周的"}));
    QCOMPARE(headers, (QStringList{"ID", "重复频率", "提醒时间", "标题", "内容", "状态"}));
    // The schedule column is at least as designed and wide enough for its texts in this font.
    const int scheduleWidth = widths.takeAt(2);
    QCOMPARE(widths, (QList<int>{1, 72, 100, 220, 72}));
    QVERIFY(scheduleWidth >= 150);
    QVERIFY(schedulesFit);
    QCOMPARE(fontPixels, 13);
    QCOMPARE(toolTip, QStringLiteral("点右键可以新建、修改和删除提醒"));
    // The three buttons come first, then the three actions of the pmAlam menu.
    QCOMPARE(commands, (QStringList{"新建", "修改", "删除", "新建提醒", "修改", "删除"}));
}

// New, modify and delete store at once, under this customer; new and modify
// refill the list, delete takes the item out.
void TestCustomerEditor::reminderCommandsRefillTheTab()
{
    const QString guid = fixture->addCustomer(fixture->addCategory(QStringLiteral("零售")), {{1, "A001"}});
    const QString weeklyId = InsertAlam({RepeatWeekly, QDate(2030, 5, 6), 9, 30, 135, QStringLiteral("每周的"), guid});

    QStringList afterAdd;
    QStringList afterModify;
    QStringList afterDelete;
    QStringList repeatChoices;
    int storedAfterNo = 0;
    Shown questions;
    DriveNextModal([&](QDialog* dialog) {
        TAlamListView* list = alamList(dialog);
        // Overwriting a title on screen makes a stale list visible: after the add, the list must
        // show the stored titles again.
        list->topLevelItem(0)->setText(AlamTitleColumn, QStringLiteral("未刷新"));
        DriveNextModal([&](QDialog* editor) {
            for (const QRadioButton* button : Child<QWidget>(editor, "rd1")->findChildren<QRadioButton*>())
                repeatChoices.append(button->text());
            // This editor handler serves the editor opened by the NAdd menu action below.
            FillAlamEditor(editor, QStringLiteral("每天"), 8, 0, QStringLiteral("新回访"));
            ClickOK(editor);
        });
        ChooseFromMenu(Child<QAction>(dialog, "NAdd"));
        afterAdd = alamTitles(dialog);

        selectAlam(dialog, QStringLiteral("每周的"));
        DriveNextModal([](QDialog* editor) {
            ReplaceText(Child<QComboBox>(editor, "cbbTitle")->lineEdit(), QStringLiteral("每周改"));
            ClickOK(editor);
        });
        QTest::mouseClick(Child<QPushButton>(dialog, "btnMod"), Qt::LeftButton);
        afterModify = alamTitles(dialog);

        selectAlam(dialog, QStringLiteral("每周改"));
        // The first delete is answered no, so both reminders stay stored. The second, through the
        // NDel action, is answered yes.
        MessageTesting::setNextAnswer(false);
        QTest::mouseClick(Child<QPushButton>(dialog, "btnDel"), Qt::LeftButton);
        storedAfterNo = AlamCount(guid);
        MessageTesting::setNextAnswer(true);
        ChooseFromMenu(Child<QAction>(dialog, "NDel"));
        afterDelete = alamTitles(dialog);
        questions = MessageTesting::takeShown();
    });
    QCOMPARE(ShowModCustomer(guid), 2);
    QCOMPARE(repeatChoices, (QStringList{"不提醒", "只一次", "每天", "每周", "每月"}));
    QCOMPARE(afterAdd, (QStringList{"每周的", "新回访"}));
    QCOMPARE(afterModify, (QStringList{"每周改", "新回访"}));
    QCOMPARE(storedAfterNo, 2);
    QCOMPARE(afterDelete, QStringList{"新回访"});
    // The schedule text inside the question differs in spacing between the two engines.
    const QString weekly = fixture->db.engine() == TestEngine::Postgres ? QStringLiteral("每周135  9时30分")
                                                                        : QStringLiteral("每周 135  9时 30分");
    const MessageTesting::ShownMessage question{QStringLiteral("确认"),
                                                QStringLiteral("确实要删除 %1 的提醒吗？").arg(weekly)};
    QCOMPARE(questions, (Shown{question, question}));
    // The remaining reminder is the daily one added above, stored with ReDay 2.
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select ReTitle,ReDay from Alam where sGUID='%1'").arg(guid)),
             (QList<QStringList>{{QStringLiteral("新回访"), QStringLiteral("2")}}));
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Alam where ID=%1").arg(weeklyId)), 0);
}

// The new customer's key exists from the window's opening: its reminders are
// stored under it at once and stay when the window is cancelled.
void TestCustomerEditor::remindersOfANewCustomerOutliveCancel()
{
    fixture->addCategory(QStringLiteral("零售"));
    InsertAlam({RepeatDaily, QDate(2030, 5, 6), 9, 0, 0, QStringLiteral("没有客户")});
    QString guid;
    QStringList atStart;
    QStringList afterAdd;
    DriveNextModal([&](QDialog* dialog) {
        atStart = alamTitles(dialog);
        // The key is read from the open dialog before anything is saved.
        guid = static_cast<TFormBaseCustomer*>(dialog)->CustomerGuid;
        DriveNextModal([](QDialog* editor) {
            FillAlamEditor(editor, QStringLiteral("每天"), 8, 0, QStringLiteral("先记下"));
            ClickOK(editor);
        });
        QTest::mouseClick(Child<QPushButton>(dialog, "btnAdd"), Qt::LeftButton);
        afterAdd = alamTitles(dialog);
    });
    QString saved;
    QCOMPARE(ShowAddCustomer(&saved), 2);
    // The reminder with no customer does not show in a new customer's list.
    QCOMPARE(atStart, QStringList());
    QCOMPARE(afterAdd, QStringList{"先记下"});
    // The reminder stays under the key even though cancelling leaves no Customer row.
    QCOMPARE(AlamCount(guid), 1);
    QVERIFY(CustomerFixture::rows(QStringLiteral("select sGUID from Customer")).isEmpty());
}

KESP_DB_TEST(TestCustomerEditor)
#include "testcustomereditor.moc"

/*
 * Checks three small windows: the field titles editor, the value list editor and the input box. It
 * covers what each shows on opening, how typed text is cleaned or refused, and what is stored. The
 * first two run under CustomerTestCase with a database. TestInputBox needs none and only clears
 * pending messages before each row. Every test queues a DriveNextModal handler that types and
 * clicks inside the window, then opens the window and compares the result code, the taken messages
 * and the stored titles or list lines.
 */
#include "customerfixture.h"
#include "guitest.h"

#include "common/messages.h"
#include "customers/fieldtitles.h"
#include "customers/fieldtitleswindow.h"
#include "customers/inputboxwindow.h"
#include "data/dbaccess.h"
#include "valuelists/valuelist.h"
#include "valuelists/valuelistwindow.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The stored titles of fields 1, 2 and 5.
QStringList storedTitles()
{
    // The rows are ordered by DIYID, so the list runs field 1, 2, 5. A missing row simply shortens
    // the list and fails the comparison.
    QStringList titles;
    for (const QStringList& row : CustomerFixture::rows(
             QStringLiteral("select DIYName from DIY where DIYID in ('200001','200002','200005') order by DIYID")))
        titles.append(row.value(0));
    return titles;
}

const QString SavedInfo = QStringLiteral("保存成功！");

} // namespace

class TestCustomerWindows : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void fieldTitlesWindowSaves_data();
    void fieldTitlesWindowSaves();
    void failedTitleSaveKeepsTitlesAndWindow();
    void valueListWindowSavesLines();
    void valueListWindowCancelStoresNothing();
};

void TestCustomerWindows::fieldTitlesWindowSaves_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("saved");

    // These are the titles present before editing, which a refused save must leave in place.
    const QStringList designed{QStringLiteral("会员号码"), QStringLiteral("会员姓名"), QStringLiteral("QQ")};
    // ASCII blanks are removed everywhere, not only at the ends: " 会员 号码 " becomes "会员号码" and "  Q
    // Q  " becomes "QQ".
    QTest::newRow("blanks removed") << QStringList{QStringLiteral(" 会员 号码 "), QStringLiteral("会员姓名"),
                                                   QStringLiteral("  Q Q  ")}
                                    << designed << true;
    QTest::newRow("blank title unused") << QStringList{QStringLiteral("会员号码"), QStringLiteral("会员姓名"),
                                                       QStringLiteral("   ")}
                                        << QStringList{QStringLiteral("会员号码"), QStringLiteral("会员姓名"),
                                                       QString()}
                                        << true;
    // The full-width blank, U+3000, is not removed.
    QTest::newRow("full-width blank kept")
        << QStringList{QStringLiteral("会员　号码"), QString(), QStringLiteral("QQ")}
        << QStringList{QStringLiteral("会员　号码"), QString(), QStringLiteral("QQ")} << true;
    QTest::newRow("second title alone") << QStringList{QString(), QStringLiteral("姓名"), QStringLiteral("MyNote")}
                                        << QStringList{QString(), QStringLiteral("姓名"), QStringLiteral("MyNote")}
                                        << true;
    QTest::newRow("quotes and separator")
        << QStringList{QStringLiteral("it's"), QStringLiteral("甲@#@乙"), QStringLiteral("100%")}
        << QStringList{QStringLiteral("it's"), QStringLiteral("甲@#@乙"), QStringLiteral("100%")} << true;
    // When both of the first two titles end up empty, the save is refused and nothing changes.
    QTest::newRow("both first titles blank")
        << QStringList{QStringLiteral("  "), QString(), QStringLiteral("微信")} << designed << false;
    // clang-format on
}

void TestCustomerWindows::fieldTitlesWindowSaves()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, stored);
    QFETCH(bool, saved);
    // The order matches the indices of typed and stored.
    const char* edits[] = {"edt200001", "edt200002", "edt200005"};

    bool stayedOpen = false;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("自定义资料标题"));
        QCOMPARE(Child<QLabel>(dialog, "Lab200005")->text(), QStringLiteral("QQ"));
        QCOMPARE(Child<QLineEdit>(dialog, "edt200005")->text(), QStringLiteral("QQ"));
        // Field 13 has no title, so its label is empty.
        QCOMPARE(Child<QLabel>(dialog, "Lab200013")->text(), QString());
        QCOMPARE(Child<QLabel>(dialog, "Lab200001")->buddy(), Child<QLineEdit>(dialog, "edt200001"));
        for (int i = 0; i < 3; ++i)
            ReplaceText(Child<QLineEdit>(dialog, edits[i]), typed[i]);
        ClickOK(dialog);
        stayedOpen = dialog->isVisible();
        // A refused save keeps the typed text in the edit.
        if (stayedOpen)
            QCOMPARE(Child<QLineEdit>(dialog, "edt200001")->text(), typed[0]);
    });
    const int result = EditFieldTitles();

    QCOMPARE(storedTitles(), stored);
    QCOMPARE(stayedOpen, !saved);
    if (saved) {
        QCOMPARE(result, 1);
        QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), SavedInfo}}));
        // Field 5 is among the used titles only when its stored title is non-empty.
        QCOMPARE(IndexOfFieldNumber(UsedFieldTitles, QStringLiteral("200005")) >= 0, !stored[2].isEmpty());
    } else {
        QCOMPARE(result, 2);
        QCOMPARE(MessageTesting::takeShown(),
                 (Shown{{QStringLiteral("提示"), QStringLiteral("会员信息标题前边两个中必须至少填一个!")}}));
    }
}

void TestCustomerWindows::failedTitleSaveKeepsTitlesAndWindow()
{
    fixture->rejectValue(QStringLiteral("DIY"), QStringLiteral("DIYName"), QStringLiteral("坏标题"));
    bool stayedOpen = false;
    DriveNextModal([&](QDialog* dialog) {
        ReplaceText(Child<QLineEdit>(dialog, "edt200001"), QStringLiteral("新号码"));
        ReplaceText(Child<QLineEdit>(dialog, "edt200005"), QStringLiteral("坏标题"));
        // The failure ends the click's handling early, which QTest reports.
        QTest::ignoreMessage(QtWarningMsg, "Mouse event \"MouseRelease\" not accepted by receiving widget");
        ClickOK(dialog);
        stayedOpen = dialog->isVisible();
    });
    QCOMPARE(EditFieldTitles(), 2);
    QVERIFY(stayedOpen);
    const Shown shown = MessageTesting::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].caption, QStringLiteral("错误"));
    QVERIFY2(shown[0].text.startsWith(QStringLiteral("数据库操作失败！")), qPrintable(shown[0].text));
    // Field 1's new title is not stored either, so the failed save leaves all titles as they were.
    QCOMPARE(storedTitles(),
             (QStringList{QStringLiteral("会员号码"), QStringLiteral("会员姓名"), QStringLiteral("QQ")}));
}

void TestCustomerWindows::valueListWindowSavesLines()
{
    SaveValueList(QStringLiteral("Kesp200003"), {QStringLiteral("男"), QStringLiteral("女")});
    bool closed = false;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("选择信息列表"));
        auto* memo = Child<QPlainTextEdit>(dialog, "mmo1");
        QCOMPARE(memo->toPlainText(), QStringLiteral("男\n女"));
        // The window opens with focus in the memo.
        QCOMPARE(dialog->focusWidget(), memo);
        memo->clear();
        // Empty and blank-only lines are dropped. The leading blank of " 香蕉" and the quote and @#@
        // characters are kept.
        TypeText(memo, QStringLiteral("苹果\n\n   \n 香蕉\nit's@#@100%"));
        ClickOK(dialog);
        closed = !dialog->isVisible();
    });
    EditValueList(QStringLiteral("Kesp200003"));
    QVERIFY(closed);
    QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), SavedInfo}}));
    QStringList values;
    LoadValueList(QStringLiteral("Kesp200003"), values);
    QCOMPARE(values, (QStringList{QStringLiteral("苹果"), QStringLiteral(" 香蕉"), QStringLiteral("it's@#@100%")}));
}

void TestCustomerWindows::valueListWindowCancelStoresNothing()
{
    // Cancel closes the window, stores no lines and shows no message.
    DriveNextModal([](QDialog* dialog) {
        auto* memo = Child<QPlainTextEdit>(dialog, "mmo1");
        QCOMPARE(memo->toPlainText(), QString());
        TypeText(memo, QStringLiteral("回访"));
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    EditValueList(QStringLiteral("Alam"));
    QStringList values;
    LoadValueList(QStringLiteral("Alam"), values);
    QVERIFY(values.isEmpty());
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

class TestInputBox : public QObject
{
    Q_OBJECT

private slots:
    // Clears messages left by an earlier row so that each row sees only its own.
    void init() { MessageTesting::takeShown(); }
    void answers_data();
    void answers();
};

void TestInputBox::answers_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");

    // The answer starts as this text, so finding it afterwards shows that a refused or cancelled
    // box did not write the answer.
    const QString unchanged = QStringLiteral("unchanged");
    // Leading blanks are kept in the answer, unlike titles.
    QTest::newRow("leading blanks kept") << QString() << QStringLiteral("  新类别") << int(Qt::Key_Return) << 1
                                         << QStringLiteral("  新类别") << false;
    QTest::newRow("default accepted") << QStringLiteral("it's@#@") << QString() << int(Qt::Key_Return) << 1
                                      << QStringLiteral("it's@#@") << false;
    // Blanks alone are refused with a message and the box stays open. The handler then ends, and
    // the call returns 2.
    QTest::newRow("blanks refused") << QString() << QStringLiteral("   ") << int(Qt::Key_Return) << 2 << unchanged
                                    << true;
    QTest::newRow("escape cancels") << QString() << QStringLiteral("批发") << int(Qt::Key_Escape) << 2 << unchanged
                                    << false;
    // clang-format on
}

void TestInputBox::answers()
{
    QFETCH(QString, defaultValue);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(QString, value);
    QFETCH(bool, refused);

    bool stayedOpen = false;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("新建客户类别"));
        QCOMPARE(Child<QLabel>(dialog, "LabTitle")->text(), QStringLiteral("类别名称"));
        auto* edit = Child<QLineEdit>(dialog, "EdtValues");
        QCOMPARE(edit->text(), defaultValue);
        QCOMPARE(dialog->focusWidget(), edit);
        TypeText(edit, typed);
        // The key is stored as int in the data column, so it is cast back to Qt::Key.
        QTest::keyClick(edit, Qt::Key(key));
        stayedOpen = dialog->isVisible();
    });
    QString answer = QStringLiteral("unchanged");
    QCOMPARE(ShowInputBox(QStringLiteral("新建客户类别"), QStringLiteral("类别名称"), defaultValue, &answer), result);
    QCOMPARE(answer, value);
    QCOMPARE(stayedOpen, refused);
    const Shown refusal{{QStringLiteral("提示"), QStringLiteral("输入不能为空！")}};
    QCOMPARE(MessageTesting::takeShown(), refused ? refusal : Shown());
}

KESP_DB_TEST(TestCustomerWindows)
KESP_TEST(TestInputBox)
#include "testcustomerwindows.moc"

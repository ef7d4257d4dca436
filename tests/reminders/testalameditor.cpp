/*
 * Drives the reminder editor windows through ShowAddAlam and ShowModAlam against a real database
 * fixture, with the clock fixed at a Friday afternoon. Each test arms DriveNextModal with a lambda
 * that inspects and operates the dialog while the modal call is open. The test then checks the
 * value the call returns, the rows in the Alam table and the message boxes that MessageTesting
 * recorded. In these cases the call returns 1 after a confirmed save and 2 otherwise. init
 * installs a fresh TAlam as the global Alam and fixes Clock, and cleanup undoes both in reverse
 * order. The helpers find widgets by object name: repeat choices are rd1_ plus a zero-based index,
 * and weekday boxes are chk1 to chk7.
 */
#include "customerfixture.h"
#include "guitest.h"

#include "common/clock.h"
#include "common/messages.h"
#include "customers/fieldtitles.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "reminders/alam.h"
#include "reminders/alameditor.h"
#include "valuelists/valuelist.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// A Friday afternoon.
const QDateTime Now(QDate(2026, 12, 11), QTime(14, 7, 9));
// These are the refusal texts as the dialog shows them; checks pairs each with the caption in
// Error when it compares the recorded boxes.
const QString TitleMissing = QStringLiteral("回访提醒标题不能为空！");
const QString TimePassed = QStringLiteral("设置的提醒时间不能早于现在时间！");
const QString NoWeekday = QStringLiteral("必须选择周几提醒！");
const QString Error = QStringLiteral("错误");

// Returns null once the index passes the last choice, which is what ends the loops in
// choiceCaptions and checkedChoice.
QRadioButton* choice(QDialog* dialog, int index)
{
    return dialog->findChild<QRadioButton*>(QStringLiteral("rd1_%1").arg(index));
}

QStringList choiceCaptions(QDialog* dialog)
{
    QStringList captions;
    // The lookup itself is the loop condition, so the loop stops at the first index with no
    // button; a gap in the numbering would hide any later buttons.
    for (int index = 0; QRadioButton* button = choice(dialog, index); ++index)
        captions.append(button->text());
    return captions;
}

// Gives the zero-based index of the checked choice, or -1 when none is checked. On the reminder
// page (offset 1) index i stands for repeat code i+1, which is why storedAndReopened adds the
// offset back.
int checkedChoice(QDialog* dialog)
{
    for (int index = 0; QRadioButton* button = choice(dialog, index); ++index) {
        if (button->isChecked())
            return index;
    }
    return -1;
}

// Uses a real mouse click rather than setChecked, so the dialog reacts as it would to the operator
// and shows or hides its parts.
void choose(QDialog* dialog, int index)
{
    QTest::mouseClick(choice(dialog, index), Qt::LeftButton);
}

// Which of the kind-dependent parts the operator sees.
QStringList visibleParts(QDialog* dialog)
{
    // Names are tested in this fixed order, and the expected lists in choicesAndPanels follow it.
    // isVisible is false whenever the dialog itself is hidden, so call this only while the window
    // is shown.
    QStringList parts;
    for (const char* name : {"pnlAlamTime", "DBDay", "pnlWork", "pnlMon"}) {
        if (Child<QWidget>(dialog, name)->isVisible())
            parts.append(QLatin1String(name));
    }
    return parts;
}

// Digits 1 to 7 run Monday to Sunday; any other digit finds no box and returns null.
QCheckBox* weekday(QDialog* dialog, int digit)
{
    return dialog->findChild<QCheckBox*>(QStringLiteral("chk%1").arg(digit));
}

// The digits of the ticked weekdays, Monday first.
QString tickedWeekdays(QDialog* dialog)
{
    QString digits;
    // Digits come out in ascending order whatever order the boxes were ticked in. For example,
    // Sunday and Monday ticked give "17", which matches the iMonWeek that storedAndReopened
    // expects for its "71" row.
    for (int digit = 1; digit <= 7; ++digit) {
        if (weekday(dialog, digit)->isChecked())
            digits += QString::number(digit);
    }
    return digits;
}

QLineEdit* field(QDialog* dialog, const char* name)
{
    return Child<QLineEdit>(dialog, name);
}

QComboBox* titleBox(QDialog* dialog)
{
    return Child<QComboBox>(dialog, "cbbTitle");
}

QPlainTextEdit* noteBox(QDialog* dialog)
{
    return Child<QPlainTextEdit>(dialog, "mmoNote");
}

void typeTitle(QDialog* dialog, const QString& title)
{
    // Writes through the combo box's line edit, so the text becomes the current text without
    // picking a list item.
    ReplaceText(titleBox(dialog)->lineEdit(), title);
}

// Moves the keyboard away from a field, as Tab or a click elsewhere does.
void leave(QDialog* dialog)
{
    // Moving focus to the title box triggers the number fields' leave handling, which is where an
    // emptied hour or minute turns into 0 and an emptied day into 1.
    titleBox(dialog)->setFocus();
}

// The click that the application-wide handler ends with a message.
void clickRefusedOK(QDialog* dialog)
{
    // A refused OK click leaves its release event unaccepted, and Qt logs this warning.
    // ignoreMessage also makes the test fail if the warning does not appear, so this helper suits
    // only clicks that are actually refused.
    QTest::ignoreMessage(QtWarningMsg, "Mouse event \"MouseRelease\" not accepted by receiving widget");
    ClickOK(dialog);
}

// The column order fixes the indexes the tests read: 1 is the minute, 5 the title, 6 Remark (the
// note), 8 the customer key and 9 the seen flag bLook.
const QString StoredColumns =
    QStringLiteral("select iHour,iMinute,iMonWeek,ReDay,AlamDate,ReTitle,Remark,OperName,sGUID,bLook from Alam");

QList<QStringList> storedReminders()
{
    // Ordering by ID returns rows in insertion order on either engine, so whole tables can be
    // compared as lists.
    return CustomerFixture::rows(StoredColumns + QStringLiteral(" order by ID"));
}

QString lastReminderId()
{
    // Returns the newest ID as text, in the form ShowModAlam and the update statements take it.
    return CustomerFixture::rows(QStringLiteral("select max(ID) from Alam")).value(0).value(0);
}

} // namespace

// The new and modify reminder windows on both engines, "now" fixed.
class TestAlamEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void weekdayNames();
    void choicesAndPanels_data();
    void choicesAndPanels();
    void clockLineFollowsTheClock();
    void numberFields_data();
    void numberFields();
    void checks_data();
    void checks();
    void storedAndReopened_data();
    void storedAndReopened();
    void passedReminderMustMoveForward();
    void enterConfirmsButMakesLinesInTheContent();
    void titlePresetsFromTheValueList();
    void cancelStoresNothing();
    void deletedReminderIsReported();
    void failedSaveKeepsTheWindowOpen();

private:
    // Owns the database for one test and is reset last in cleanup, after the global Alam has been
    // dropped.
    std::unique_ptr<CustomerFixture> fixture;
    // Owns the TAlam that the global Alam points to during a test.
    std::unique_ptr<TAlam> alam;
};

void TestAlamEditor::init()
{
    // Drains boxes left over from earlier tests, so each test sees only the boxes it caused.
    MessageTesting::takeShown();
    fixture = std::make_unique<CustomerFixture>();
    // A skipped test runs no cleanup(): skip before Alam is taken over, so
    // the next fixture frees only what it made.
    REQUIRE_DATABASE(fixture->db);
    alam = std::make_unique<TAlam>();
    Alam = alam.get();
    // Pins the clock so that the default date, the clock label and the time-passed check all see
    // 14:07:09 on a Friday.
    Clock::setTestNow(Now);
}

void TestAlamEditor::cleanup()
{
    // Undoes init in reverse: real clock, then the global pointer, then its owner, then the
    // fixture.
    Clock::useSystemClock();
    Alam = nullptr;
    alam.reset();
    fixture.reset();
}

void TestAlamEditor::weekdayNames()
{
    QStringList names;
    // The seven days from the Sunday two days after Now make one full week, so every weekday name
    // is checked once, Sunday first.
    for (QDate day(2026, 12, 13); day <= QDate(2026, 12, 19); day = day.addDays(1))
        names.append(WeekdayName(day));
    QCOMPARE(names, (QStringList{"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"}));
}

void TestAlamEditor::choicesAndPanels_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("tabs");

    // These tab stops are shared by both windows. The reminder page puts hour, minute and date in
    // front of them and starts with focus on the hour.
    const QStringList lowerTabs{"cbbTitle", "btn200004", "mmoNote", "btnOK", "btnCancel"};
    // Offset 0 offers an extra first choice, so the choice index equals the repeat code; offset 1
    // drops it, so index i means code i+1.
    QTest::newRow("customer editor") << 0 << QStringList{"不提醒", "只一次", "每天", "每周", "每月"}
                                     << QStringLiteral("cbbTitle") << lowerTabs + QStringList{"rd1"};
    QTest::newRow("reminder page") << 1 << QStringList{"只一次", "每天", "每周", "每月"} << QStringLiteral("edtHour")
                                   << QStringList{"edtHour", "edtMinute", "DBDay"} + lowerTabs + QStringList{"rd1"};
    // clang-format on
}

// Each repeat code shows its own parts, whichever window offers it.
void TestAlamEditor::choicesAndPanels()
{
    QFETCH(int, offset);
    QFETCH(QStringList, captions);
    QFETCH(QString, focus);
    QFETCH(QStringList, tabs);
    // Visible parts per repeat code: 0 shows none, 1 shows the time and date, 2 the time only, 3
    // adds pnlWork, and 4 adds pnlMon.
    const QList<QStringList> partsOfCode{
        {}, {"pnlAlamTime", "DBDay"}, {"pnlAlamTime"}, {"pnlAlamTime", "pnlWork"}, {"pnlAlamTime", "pnlMon"}};

    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("新建提醒"));
        QCOMPARE(dialog->size(), QSize(420, 360));
        QCOMPARE(choiceCaptions(dialog), captions);
        QCOMPARE(checkedChoice(dialog), 0);
        // The default index 0 is code 0 at offset 0 and code 1 at offset 1, hence the lookup
        // partsOfCode[offset].
        QCOMPARE(visibleParts(dialog), partsOfCode[offset]);
        QCOMPARE(dialog->focusWidget()->objectName(), focus);
        QCOMPARE(TabOrder(dialog), tabs);
        // A new reminder defaults to 9:00, day 1 and today's date.
        QCOMPARE(field(dialog, "edtHour")->text(), QStringLiteral("9"));
        QCOMPARE(field(dialog, "edtMinute")->text(), QStringLiteral("0"));
        QCOMPARE(field(dialog, "edtMonWeek")->text(), QStringLiteral("1"));
        QCOMPARE(Child<QDateEdit>(dialog, "DBDay")->date(), Now.date());
        QCOMPARE(Child<QLabel>(dialog, "Label1")->buddy(), field(dialog, "edtHour"));
        QCOMPARE(Child<QLabel>(dialog, "Label5")->buddy(), titleBox(dialog));
        QCOMPARE(Child<QLabel>(dialog, "Label4")->buddy(), noteBox(dialog));
        // Walks from the last choice to the first, so every click changes the selection, starting
        // away from the default index 0.
        for (int index = captions.size() - 1; index >= 0; --index) {
            choose(dialog, index);
            QCOMPARE(checkedChoice(dialog), index);
            QCOMPARE(visibleParts(dialog), partsOfCode[index + offset]);
        }
    });
    // The lambda never confirms, so the call reports 2.
    QCOMPARE(ShowAddAlam(QString(), offset), 2);
}

void TestAlamEditor::clockLineFollowsTheClock()
{
    DriveNextModal([&](QDialog* dialog) {
        auto* time = Child<QLabel>(dialog, "LabNow");
        auto* weekdayName = Child<QLabel>(dialog, "LabLabWeeks");
        QCOMPARE(time->text(), QStringLiteral("2026年12月11日 14:07:09"));
        QCOMPARE(weekdayName->text(), QStringLiteral("星期五"));
        // Moves the test clock two days ahead. QTRY_COMPARE waits for the label to refresh, which
        // shows the label follows the clock by itself rather than only at opening.
        Clock::setTestNow(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 5)));
        QTRY_COMPARE(time->text(), QStringLiteral("2026年12月13日 08:00:05"));
        // Read right after the time matched, so the weekday label refreshes together with it and
        // now names Sunday.
        QCOMPARE(weekdayName->text(), QStringLiteral("星期日"));
    });
    ShowAddAlam(QString(), 1);
}

void TestAlamEditor::numberFields_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("afterLeaving");

    // Hour, minute and day are capped at 23, 59 and 31 while typing. Typed letters are dropped,
    // but pasted letters leave the hour or minute empty. Leaving an empty hour or minute gives 0;
    // leaving an empty or blank day gives 1, and the day keeps letters. For example, "123" typed
    // into the hour shows "12", because the third character is refused.
    QTest::newRow("minute 75") << "edtMinute"
                               << "75" << false << "59"
                               << "59";
    QTest::newRow("minute 59") << "edtMinute"
                               << "59" << false << "59"
                               << "59";
    QTest::newRow("hour 24") << "edtHour"
                             << "24" << false << "23"
                             << "23";
    QTest::newRow("hour, two characters") << "edtHour"
                                          << "123" << false << "12"
                                          << "12";
    QTest::newRow("hour emptied") << "edtHour"
                                  << "" << false << ""
                                  << "0";
    QTest::newRow("letters typed into the hour") << "edtHour"
                                                 << "a1b" << false << "1"
                                                 << "1";
    QTest::newRow("letters typed into the minute") << "edtMinute"
                                                   << "x" << false << ""
                                                   << "0";
    QTest::newRow("letters pasted into the hour") << "edtHour"
                                                  << "1a" << true << ""
                                                  << "0";
    QTest::newRow("letters pasted into the minute") << "edtMinute"
                                                    << "5分" << true << ""
                                                    << "0";
    QTest::newRow("day 40") << "edtMonWeek"
                            << "40" << false << "31"
                            << "31";
    QTest::newRow("day 99 pasted") << "edtMonWeek"
                                   << "99" << true << "31"
                                   << "31";
    QTest::newRow("day takes letters") << "edtMonWeek"
                                       << "ab" << false << "ab"
                                       << "ab";
    QTest::newRow("day blank") << "edtMonWeek"
                               << " " << false << " "
                               << "1";
    QTest::newRow("day emptied") << "edtMonWeek"
                                 << "" << false << ""
                                 << "1";
    // clang-format on
}

// Each field is emptied with the keyboard first, then typed or pasted into.
void TestAlamEditor::numberFields()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, afterLeaving);

    DriveNextModal([&](QDialog* dialog) {
        // Index 4 at offset 0 is code 4, which shows pnlAlamTime and pnlMon, so the fields can
        // take keyboard focus.
        choose(dialog, 4);
        auto* edit = dialog->findChild<QLineEdit*>(name);
        edit->setFocus();
        edit->selectAll();
        // Empties the field with a key press, so the field's own editing rules produce the empty
        // state rather than setText.
        QTest::keyClick(edit, Qt::Key_Backspace);
        if (pasted) {
            // Pasting takes a different path from typed keys: the rows show pasted letters
            // emptying the field where typed ones were filtered out.
            QApplication::clipboard()->setText(typed);
            edit->paste();
        } else {
            QTest::keyClicks(edit, typed);
        }
        QCOMPARE(edit->text(), shown);
        leave(dialog);
        QCOMPARE(edit->text(), afterLeaving);
    });
    ShowAddAlam(QString(), 0);
}

void TestAlamEditor::checks_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("daysFromToday");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QString>("weekdays");
    QTest::addColumn<QString>("refusal");

    // Codes here are repeat codes, and checks picks choice code-1 on the reminder page. The title
    // is checked first, so with a blank title the past time and the missing weekday are never
    // reported.
    QTest::newRow("empty title") << 2 << "" << 0 << "9"
                                 << "0"
                                 << "" << TitleMissing;
    QTest::newRow("blank title") << 2 << "   " << 0 << "9"
                                 << "0"
                                 << "" << TitleMissing;
    QTest::newRow("title checked before the time") << 1 << " " << -1 << "9"
                                                   << "0"
                                                   << "" << TitleMissing;
    QTest::newRow("title checked before the weekdays") << 3 << "" << 0 << "9"
                                                       << "0"
                                                       << "" << TitleMissing;
    // Now is 14:07:09, so 14:07 today has already begun and is refused, while 14:08 lies ahead and
    // saves.
    QTest::newRow("once, the current minute") << 1 << "回访" << 0 << "14"
                                              << "7"
                                              << "" << TimePassed;
    QTest::newRow("once, the next minute") << 1 << "回访" << 0 << "14"
                                           << "8"
                                           << "" << QString();
    QTest::newRow("once, yesterday late") << 1 << "回访" << -1 << "23"
                                          << "59"
                                          << "" << TimePassed;
    QTest::newRow("once, tomorrow early") << 1 << "回访" << 1 << "0"
                                          << "0"
                                          << "" << QString();
    // Empty hour and minute are read as 0:00 today, which is before 14:07, so the save is refused.
    QTest::newRow("once, empty time counts as midnight") << 1 << "回访" << 0 << ""
                                                         << ""
                                                         << "" << TimePassed;
    // Only one-time reminders are compared with now: a daily reminder whose time already passed
    // today still saves.
    QTest::newRow("daily, an hour already past") << 2 << "回访" << 0 << "0"
                                                 << "0"
                                                 << "" << QString();
    QTest::newRow("weekly without a weekday") << 3 << "回访" << 0 << "9"
                                              << "0"
                                              << "" << NoWeekday;
    QTest::newRow("weekly on Saturday") << 3 << "回访" << 0 << "9"
                                        << "0"
                                        << "6" << QString();
    QTest::newRow("monthly") << 4 << "回访" << 0 << "9"
                             << "0"
                             << "" << QString();
    // clang-format on
}

void TestAlamEditor::checks()
{
    QFETCH(int, code);
    QFETCH(QString, title);
    QFETCH(int, daysFromToday);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QString, weekdays);
    QFETCH(QString, refusal);

    bool stayedOpen = false;
    QString keptTitle;
    DriveNextModal([&](QDialog* dialog) {
        choose(dialog, code - 1);
        // The date is set relative to Now, so the rows stay valid if Now changes.
        Child<QDateEdit>(dialog, "DBDay")->setDate(Now.date().addDays(daysFromToday));
        ReplaceText(field(dialog, "edtHour"), hour);
        ReplaceText(field(dialog, "edtMinute"), minute);
        for (const QChar digit : weekdays)
            weekday(dialog, digit.digitValue())->setChecked(true);
        typeTitle(dialog, title);
        if (refusal.isEmpty()) {
            ClickOK(dialog);
        } else {
            clickRefusedOK(dialog);
            // Both values are read inside the lambda, right after the refused click, because the
            // dialog is gone once the modal call returns.
            stayedOpen = dialog->isVisible();
            keptTitle = titleBox(dialog)->currentText();
        }
    });
    const int result = ShowAddAlam(QString(), 1);

    if (refusal.isEmpty()) {
        QCOMPARE(result, 1);
        QVERIFY(MessageTesting::takeShown().isEmpty());
        QCOMPARE(storedReminders().size(), 1);
    } else {
        QCOMPARE(result, 2);
        QVERIFY(stayedOpen);
        QCOMPARE(keptTitle, title);
        // Expects exactly one box, captioned Error, carrying the expected refusal.
        QCOMPARE(MessageTesting::takeShown(), (Shown{{Error, refusal}}));
        QVERIFY(storedReminders().isEmpty());
    }
}

void TestAlamEditor::storedAndReopened_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("weekdays");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<int>("monWeek");

    const QDate today = Now.date();
    // Stored as the customer key in sGUID; rows with an empty customer store an empty sGUID.
    const QString guid = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");
    // monWeek is the iMonWeek expected in the row. For weekly it is the ticked digits ascending,
    // so "71" stores 17. For monthly it is the typed day. Otherwise it is the default 1, even when
    // "ab" was typed into the day field.
    QTest::newRow("once, from the page") << 1 << 1 << "8" << "30" << today.addDays(1) << "" << "" << "回访"
                                         << "带上报价单" << "" << 1;
    QTest::newRow("daily, a day that is no number") << 0 << 2 << "23" << "59" << today << "" << "ab" << "日报"
                                                    << "" << guid << 1;
    QTest::newRow("weekly, Sunday and Monday") << 1 << 3 << "7" << "05" << today << "71" << "" << "周会" << ""
                                               << "" << 17;
    QTest::newRow("weekly, every day") << 0 << 3 << "0" << "0" << today << "7654321" << "" << "天天" << ""
                                       << guid << 1234567;
    QTest::newRow("monthly, the 31st") << 0 << 4 << "18" << "0" << today << "" << "31" << "月结" << "" << guid
                                       << 31;
    // Code 0 needs offset 0, the only window that offers it. The padded title and note come back
    // unchanged, so neither is trimmed.
    QTest::newRow("no reminder, a note with its blanks") << 0 << 0 << "9" << "0" << today << "" << "" << "  记事  "
                                                         << "第一行\n  第二行  " << guid << 1;
    QTest::newRow("texts that SQL must carry") << 1 << 2 << "9" << "0" << today << "" << "" << "it's \"引号\" @#@ 100% 😀"
                                               << "a''b@#@c%d\n😀 '" << "" << 1;
    // Forty thousand and one hundred thousand characters check that neither engine cuts the title
    // or the note.
    QTest::newRow("long texts") << 0 << 2 << "9" << "0" << today << "" << "" << QString(40000, QChar(0x957F))
                                << QString(100000, QLatin1Char('x')) << guid << 1;
    // clang-format on
}

// What the new window stores comes back in the modify window, and confirming
// it unchanged stores the same values again with the seen flag cleared.
void TestAlamEditor::storedAndReopened()
{
    QFETCH(int, offset);
    QFETCH(int, code);
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(QDate, date);
    QFETCH(QString, weekdays);
    QFETCH(QString, day);
    QFETCH(QString, title);
    QFETCH(QString, note);
    QFETCH(QString, customer);
    QFETCH(int, monWeek);

    DriveNextModal([&](QDialog* dialog) {
        // The choice index is the repeat code minus the window's offset.
        choose(dialog, code - offset);
        ReplaceText(field(dialog, "edtHour"), hour);
        ReplaceText(field(dialog, "edtMinute"), minute);
        Child<QDateEdit>(dialog, "DBDay")->setDate(date);
        for (const QChar digit : weekdays)
            weekday(dialog, digit.digitValue())->setChecked(true);
        // An empty day leaves the default 1 in the field.
        if (!day.isEmpty())
            ReplaceText(field(dialog, "edtMonWeek"), day);
        typeTitle(dialog, title);
        TypeText(noteBox(dialog), note);
        ClickOK(dialog);
    });
    QCOMPARE(ShowAddAlam(customer, offset), 1);
    QVERIFY(MessageTesting::takeShown().isEmpty());
    // This is the expected row in StoredColumns order. Numbers are normalised, so minute "05"
    // stores as 5. OperName is Admin, and bLook starts at 0.
    const QStringList stored{QString::number(hour.toInt()),
                             QString::number(minute.toInt()),
                             QString::number(monWeek),
                             QString::number(code),
                             date.toString(Qt::ISODate),
                             title,
                             note,
                             QStringLiteral("Admin"),
                             customer,
                             QStringLiteral("0")};
    QCOMPARE(storedReminders(), QList<QStringList>{stored});

    const QString id = lastReminderId();
    // Marks the reminder as seen, so the reopen can show that confirming sets bLook back to 0.
    DbExecute(QStringLiteral("update Alam set bLook=1 where ID=%1").arg(id));
    QStringList shown;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改提醒"));
        // Captures the window as a row; the shown repeat code adds the offset back to the checked
        // index.
        shown << field(dialog, "edtHour")->text() << field(dialog, "edtMinute")->text()
              << QString::number(checkedChoice(dialog) + offset) << tickedWeekdays(dialog)
              << field(dialog, "edtMonWeek")->text() << Child<QDateEdit>(dialog, "DBDay")->date().toString(Qt::ISODate)
              << titleBox(dialog)->currentText() << noteBox(dialog)->toPlainText();
        ClickOK(dialog);
    });
    QCOMPARE(ShowModAlam(id, offset), 1);
    const bool weekly = code == RepeatWeekly;
    // For weekly reminders the modify window ticks the stored digits and leaves 1 in the day
    // field. For other codes it ticks nothing and puts the stored iMonWeek into the day field.
    QCOMPARE(shown,
             (QStringList{stored[0], stored[1], stored[3], weekly ? QString::number(monWeek) : QString(),
                          weekly ? QStringLiteral("1") : stored[2], stored[4], title, note}));
    // Gives the same row as after the insert: confirming unchanged rewrites every column
    // identically and resets bLook from 1 to 0.
    QCOMPARE(storedReminders(), QList<QStringList>{stored});
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

// A one-time reminder whose moment has passed is saved only once it lies
// ahead; its owner and customer stay.
void TestAlamEditor::passedReminderMustMoveForward()
{
    // The owner is a different name while the row is added and is restored afterwards. The final
    // row shows that saving the modification keeps the original owner.
    LoginOper->OperName = QStringLiteral("张三");
    Alam->ReDay = RepeatOnce;
    Alam->iHour = 10;
    Alam->iMinute = 0;
    Alam->iMonWeek = 1;
    // Ten o'clock on an earlier day of Now's month, so the reminder has already passed when it is
    // reopened.
    Alam->AlamDate = QDate(2026, 12, 1).startOfDay();
    Alam->ReTitle = QStringLiteral("旧提醒");
    Alam->sGUID = QStringLiteral("客户");
    Alam->Add();
    LoginOper->OperName = QStringLiteral("Admin");

    Shown refusal;
    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(visibleParts(dialog), (QStringList{"pnlAlamTime", "DBDay"}));
        QCOMPARE(dialog->focusWidget(), field(dialog, "edtHour"));
        // The unchanged past date is refused first; setting a later date then lets the save go
        // through.
        clickRefusedOK(dialog);
        refusal = MessageTesting::takeShown();
        Child<QDateEdit>(dialog, "DBDay")->setDate(QDate(2026, 12, 24));
        ClickOK(dialog);
    });
    QCOMPARE(ShowModAlam(lastReminderId(), 1), 1);
    QCOMPARE(refusal, (Shown{{Error, TimePassed}}));
    // The row takes the new date and clears bLook, while keeping its owner and its customer.
    QCOMPARE(storedReminders(),
             (QList<QStringList>{{"10", "0", "1", "1", "2026-12-24", "旧提醒", "", "张三", "客户", "0"}}));
}

void TestAlamEditor::enterConfirmsButMakesLinesInTheContent()
{
    bool openAfterEnterInNote = false;
    DriveNextModal([&](QDialog* dialog) {
        // Index 1 on the reminder page is code 2 (daily), so no date check gets in the way.
        choose(dialog, 1);
        typeTitle(dialog, QStringLiteral("回访"));
        QPlainTextEdit* note = noteBox(dialog);
        note->setFocus();
        QTest::keyClicks(note, QStringLiteral("ab"));
        // Return inside the note adds a line break and leaves the window open.
        QTest::keyClick(note, Qt::Key_Return);
        QTest::keyClicks(note, QStringLiteral("cd"));
        openAfterEnterInNote = dialog->isVisible();
        // Enter before the emptied minute field was left.
        QLineEdit* edit = field(dialog, "edtMinute");
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // Return in the emptied minute field confirms the window, and the stored minute is 0
        // rather than empty.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QCOMPARE(ShowAddAlam(QString(), 1), 1);
    QVERIFY(openAfterEnterInNote);
    const QStringList stored = storedReminders().value(0);
    QCOMPARE(stored.value(1), QStringLiteral("0"));
    QCOMPARE(stored.value(6), QStringLiteral("ab\ncd"));
}

void TestAlamEditor::titlePresetsFromTheValueList()
{
    // Only the list named Alam feeds the title box; the second list is saved to show that another
    // list's items do not appear.
    SaveValueList(QStringLiteral("Alam"), {QStringLiteral("回访"), QStringLiteral("报价")});
    SaveValueList(QStringLiteral("Kesp200003"), {QStringLiteral("别的列表")});

    QStringList firstOpen;
    QString typedAfterOpen;
    QStringList afterEdit;
    DriveNextModal([&](QDialog* dialog) {
        choose(dialog, 1);
        QComboBox* box = titleBox(dialog);
        QVERIFY(box->isEditable());
        typeTitle(dialog, QStringLiteral("自填"));
        // Opening the popup lists the value-list items but keeps the typed title as the current
        // text.
        box->showPopup();
        firstOpen = ItemTexts(box);
        typedAfterOpen = box->currentText();
        box->hidePopup();

        // Armed before the button click, so this lambda drives the nested list window that
        // btn200004 opens. Replacing its memo lines replaces the title items.
        DriveNextModal([](QDialog* valueList) {
            QCOMPARE(valueList->windowTitle(), QStringLiteral("选择信息列表"));
            auto* memo = Child<QPlainTextEdit>(valueList, "mmo1");
            memo->setPlainText(QStringLiteral("电话回访\n上门"));
            ClickOK(valueList);
        });
        QTest::mouseClick(Child<QPushButton>(dialog, "btn200004"), Qt::LeftButton);
        box->showPopup();
        afterEdit = ItemTexts(box);
        box->hidePopup();
        // Index 1 is the second edited item, which becomes the saved title.
        box->setCurrentIndex(1);
        ClickOK(dialog);
    });
    QCOMPARE(ShowAddAlam(QString(), 1), 1);
    QCOMPARE(firstOpen, (QStringList{QStringLiteral("回访"), QStringLiteral("报价")}));
    QCOMPARE(typedAfterOpen, QStringLiteral("自填"));
    QCOMPARE(afterEdit, (QStringList{QStringLiteral("电话回访"), QStringLiteral("上门")}));
    QCOMPARE(storedReminders().value(0).value(5), QStringLiteral("上门"));
    QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), QStringLiteral("保存成功！")}}));
}

void TestAlamEditor::cancelStoresNothing()
{
    DriveNextModal([](QDialog* dialog) {
        typeTitle(dialog, QStringLiteral("不要了"));
        // Cancel in the new window returns 2 and stores no row.
        QTest::mouseClick(Child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    QCOMPARE(ShowAddAlam(QString(), 1), 2);
    QVERIFY(storedReminders().isEmpty());

    Alam->ReDay = RepeatDaily;
    Alam->AlamDate = Now;
    Alam->ReTitle = QStringLiteral("留着");
    Alam->Add();
    // The seen flag is set to 1, so any write during the cancelled modify would show up as a
    // changed flag.
    DbExecute(QStringLiteral("update Alam set bLook=1"));
    const QList<QStringList> before = storedReminders();
    DriveNextModal([](QDialog* dialog) {
        typeTitle(dialog, QStringLiteral("改了"));
        // Escape in the title box closes the modify window like a cancel, leaving the whole row as
        // it was, bLook included.
        QTest::keyClick(titleBox(dialog), Qt::Key_Escape);
    });
    QCOMPARE(ShowModAlam(lastReminderId(), 1), 2);
    QCOMPARE(storedReminders(), before);
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

// The reminder was deleted while its list still showed it.
void TestAlamEditor::deletedReminderIsReported()
{
    // No row has this ID: the call returns 2, one error box is recorded, and no modal window is
    // left open.
    QCOMPARE(ShowModAlam(QStringLiteral("4711"), 1), 2);
    QCOMPARE(MessageTesting::takeShown(), (Shown{{Error, QStringLiteral("该提醒已不存在，可能已被删除！")}}));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestAlamEditor::failedSaveKeepsTheWindowOpen()
{
    // The fixture makes the database refuse this title value, so the first save fails.
    fixture->rejectValue(QStringLiteral("Alam"), QStringLiteral("ReTitle"), QStringLiteral("坏值"));
    bool stayedOpen = false;
    Shown failure;
    DriveNextModal([&](QDialog* dialog) {
        choose(dialog, 1);
        typeTitle(dialog, QStringLiteral("坏值"));
        TypeText(noteBox(dialog), QStringLiteral("留着"));
        // The failed save shows one database-error box and keeps the window open with the note
        // already typed; a retry with a different title then saves.
        clickRefusedOK(dialog);
        stayedOpen = dialog->isVisible();
        failure = MessageTesting::takeShown();
        typeTitle(dialog, QStringLiteral("好值"));
        ClickOK(dialog);
    });
    QCOMPARE(ShowAddAlam(QString(), 1), 1);
    QVERIFY(stayedOpen);
    QCOMPARE(failure.size(), 1);
    // Only the prefix is fixed, because the rest carries the database's own message, which is
    // printed if the check fails.
    QVERIFY2(failure[0].text.startsWith(QStringLiteral("数据库操作失败！")), qPrintable(failure[0].text));
    const QStringList stored = storedReminders().value(0);
    QCOMPARE(stored.value(5), QStringLiteral("好值"));
    QCOMPARE(stored.value(6), QStringLiteral("留着"));
}

KESP_DB_TEST(TestAlamEditor)
#include "testalameditor.moc"

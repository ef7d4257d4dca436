/*
 * Checks the main window's reminder page after a real login: the list's rows, columns and widths,
 * the filter radio buttons and how each refills the list, the pop-up menu's commands, row colours,
 * and operators' rights. init fixes the test clock at Now and inserts the eleven Reminders rows
 * before every test. Each test opens the window through openMainWindow and reads rows through
 * titles and item, which match on the title column. Where the two engines format text differently,
 * the expected text is picked from the fixture's engine. cleanup destroys the window before the
 * fixture and puts the system clock back.
 */
#include "alamrows.h"
#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "common/clock.h"
#include "common/messages.h"
#include "data/dbaccess.h"
#include "mainwindow/mainwindow.h"
#include "reminders/alam.h"
#include "reminders/alamlist.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Column read by titles and item. Each Reminders title is unique, so a title picks out a single
// row.
const int TitleColumn = 3;
const int StateColumn = 5;

// Monday 4 March 2024, half past ten.
const QDate Today(2024, 3, 4);
// Falls between the 9:00 and 15:00 one-time reminders, so 今天九点 is already missed while 今天下午 is
// still to come.
const QDateTime Now(Today, QTime(10, 30));

// One reminder of each case the filters tell apart, in ID order; each title
// names its case.
const QList<AlamRow> Reminders{
    {RepeatNever, Today, 9, 0, 0, QStringLiteral("不提醒")},
    {RepeatOnce, Today, 9, 0, 0, QStringLiteral("今天九点")},
    {RepeatOnce, Today, 15, 0, 0, QStringLiteral("今天下午")},
    {RepeatOnce, Today.addDays(1), 9, 30, 0, QStringLiteral("明天")},
    {RepeatOnce, Today.addDays(-3), 8, 0, 0, QStringLiteral("上周五")},
    {RepeatOnce, Today.addDays(-3), 8, 0, 0, QStringLiteral("看过"), QString(), AdminName, true},
    {RepeatDaily, Today, 8, 0, 0, QStringLiteral("每天")},
    {RepeatWeekly, Today, 9, 30, 13, QStringLiteral("周一周三")},
    {RepeatWeekly, Today, 9, 30, 2, QStringLiteral("周二")},
    {RepeatMonthly, Today, 8, 0, 4, QStringLiteral("四号")},
    {RepeatMonthly, Today, 8, 0, 5, QStringLiteral("五号")},
};

// Every Reminders title in ID order except the RepeatNever row 不提醒, which none of the filters
// tested here lists.
const QStringList EveryShownReminder{"今天九点", "今天下午", "明天", "上周五", "看过",
                                     "每天",     "周一周三", "周二", "四号",   "五号"};

// The pixel of the cell's text that differs most from the background: the
// colour its strokes are drawn in.
QColor inkColour(const QImage& image, const QRect& cell)
{
    // The cell's top-left pixel is taken as the background, so the rectangle passed in must start
    // on plain background.
    const QRgb background = image.pixel(cell.topLeft());
    QRgb ink = background;
    int farthest = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Sum of the channel differences. For example, red ink on white gives 0+255+255 = 510.
            // Only a strictly larger distance replaces ink, so a tie keeps the first pixel in row
            // order.
            const int distance = qAbs(qRed(pixel) - qRed(background)) + qAbs(qGreen(pixel) - qGreen(background))
                + qAbs(qBlue(pixel) - qBlue(background));
            if (distance > farthest) {
                farthest = distance;
                ink = pixel;
            }
        }
    }
    // A cell with no pixel unlike its top-left one returns the background colour itself.
    return QColor(ink);
}

bool near(const QColor& a, const QColor& b)
{
    // Applied to each channel, so smoothed strokes a little off the pure colour still match; for
    // example, 30,150,40 is near 0,128,0.
    const int tolerance = 60;
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// The main window's reminder page after a real login, on both engines, at a
// fixed "now" with one reminder of each kind.
class TestReminderPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showListsEveryReminderButTheSilentOnes();
    void filtersRefill_data();
    void filtersRefill();
    void keyboardChoosesTheFilter();
    void assistiveTechnologyChoosesTheFilter();
    void scheduleColumnShowsAWholeWeek();
    void refreshShowsNewRows();
    void deleteAsksWithTheScheduleText();
    void failedDeleteKeepsTheItem();
    void commandsNeedASelection();
    void menuOpensFromTheKeyboard();
    void rowColourByRepeatKind_data();
    void rowColourByRepeatKind();
    void newReminderShowsUnderAMatchingFilter_data();
    void newReminderShowsUnderAMatchingFilter();
    void modifyRefillsUnderTheFilter();
    void cancelledEditorsChangeNothing();
    void otherOperatorsRemindersNeedTheRight_data();
    void otherOperatorsRemindersNeedTheRight();

private:
    void openMainWindow(const QString& oper = AdminName);
    TAlamListView* list() const { return Child<TAlamListView>(m_window.get(), "lv1"); }
    QStringList titles() const { return ListColumn(list(), TitleColumn); }
    QTreeWidgetItem* item(const QString& title) const;
    void chooseFilter(const QString& caption);
    // Clicks the item in the list's pop-up menu.
    void choose(const char* item);

    // Reset after the window in cleanup, so the window never outlives its database.
    std::unique_ptr<CustomerFixture> m_fixture;
    std::unique_ptr<TFormMain> m_window;
};

void TestReminderPage::init()
{
    MessageTesting::takeShown();
    // The clock is fixed before any row is inserted, so every test sees the same eleven rows
    // against the same Now.
    Clock::setTestNow(Now);
    m_fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(m_fixture->db);
    for (const AlamRow& row : Reminders)
        InsertAlam(row);
}

void TestReminderPage::cleanup()
{
    m_window.reset();
    m_fixture.reset();
    // Puts real time back so later test classes do not run on this fixed Now.
    Clock::useSystemClock();
}

void TestReminderPage::openMainWindow(const QString& oper)
{
    OpenMainWindow(m_window, oper);
    // Tab 1 holds the reminder page.
    Child<QTabWidget>(m_window.get(), "pgcntrl1")->setCurrentIndex(1);
}

QTreeWidgetItem* TestReminderPage::item(const QString& title) const
{
    // value(0) gives null when no row carries this title, for example when the current filter
    // hides it.
    return list()->findItems(title, Qt::MatchExactly, TitleColumn).value(0);
}

void TestReminderPage::chooseFilter(const QString& caption)
{
    // Clicks the button of the rdAlam group whose caption matches.
    ClickRadio(Child<QWidget>(m_window.get(), "rdAlam"), caption);
}

void TestReminderPage::choose(const char* item)
{
    // Menu actions are found on the window by object name.
    ChooseFromMenu(Child<QAction>(m_window.get(), item));
}

void TestReminderPage::showListsEveryReminderButTheSilentOnes()
{
    openMainWindow();
    QCOMPARE(titles(), EveryShownReminder);
    QCOMPARE(item(QStringLiteral("今天九点"))->text(StateColumn), StateMissed);
    QCOMPARE(item(QStringLiteral("上周五"))->text(StateColumn), StateMissed);
    QCOMPARE(item(QStringLiteral("看过"))->text(StateColumn), StateSeen);
    QCOMPARE(item(QStringLiteral("今天下午"))->text(StateColumn), QString());
    // Column 1, headed 重复频率, holds the repeat kind's text.
    QCOMPARE(item(QStringLiteral("每天"))->text(1), QStringLiteral("每天"));

    QStringList headers;
    QList<int> widths;
    for (int column = 0; column < list()->columnCount(); ++column) {
        headers.append(list()->headerItem()->text(column));
        widths.append(list()->header()->sectionSize(column));
    }
    QCOMPARE(headers, (QStringList{"ID", "重复频率", "提醒时间", "标题", "内容", "状态"}));
    // The schedule column is at least as designed and wide enough for its texts in this font.
    const int scheduleWidth = widths.takeAt(2);
    QCOMPARE(widths, (QList<int>{1, 80, 150, 280, 72}));
    QVERIFY(scheduleWidth >= 180);
    // Wider than a one-time row's schedule text, measured in the list's own font.
    QVERIFY(scheduleWidth > list()->fontMetrics().horizontalAdvance(item(QStringLiteral("今天九点"))->text(2)));
    QCOMPARE(list()->font().pixelSize(), 16);
    QCOMPARE(list()->toolTip(), QStringLiteral("点右键新建、修改和删除提醒"));

    auto* filters = Child<QWidget>(m_window.get(), "rdAlam");
    QStringList captions;
    for (const QRadioButton* button : filters->findChildren<QRadioButton*>())
        captions.append(button->text() + (button->isChecked() ? QStringLiteral("*") : QString()));
    // The asterisk marks the checked button: 全部提醒 is checked when the page opens.
    QCOMPARE(captions, (QStringList{"全部提醒*", "今天", "明天", "错过", "每天", "每周", "每月"}));
    QCOMPARE(Child<QWidget>(m_window.get(), "pnl7")->height(), 41);

    QStringList items;
    for (const QAction* action : Child<QMenu>(m_window.get(), "NAlam")->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    // The separator between 删除 and 刷新 is recorded as "-".
    QCOMPARE(items, (QStringList{"新建提醒", "修改", "删除", "-", "刷新"}));
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

void TestReminderPage::filtersRefill_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("全部提醒") << "全部提醒" << EveryShownReminder;
    // Today's one-time rows plus the weekly row with 13 and the monthly row with 4. The daily row
    // 每天 is not among them.
    QTest::newRow("今天") << "今天" << QStringList{"今天九点", "今天下午", "周一周三", "四号"};
    // The one-time row for tomorrow, the weekly row with 2, and the monthly row for day 5.
    QTest::newRow("明天") << "明天" << QStringList{"明天", "周二", "五号"};
    // Only unseen one-time rows past their time: 看过 is past too but seen, and 今天下午 is still to
    // come.
    QTest::newRow("错过") << "错过" << QStringList{"今天九点", "上周五"};
    QTest::newRow("每天") << "每天" << QStringList{"每天"};
    QTest::newRow("每周") << "每周" << QStringList{"周一周三", "周二"};
    QTest::newRow("每月") << "每月" << QStringList{"四号", "五号"};
}

// The list is emptied first, so only a refill can bring rows back.
void TestReminderPage::filtersRefill()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    openMainWindow();
    list()->clear();
    chooseFilter(filter);
    QCOMPARE(titles(), shown);
}

void TestReminderPage::keyboardChoosesTheFilter()
{
    openMainWindow();
    list()->setFocus();
    // Tab from the list lands on the checked filter button first.
    QTest::keyClick(list(), Qt::Key_Tab);
    auto* focused = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    QVERIFY(focused);
    QCOMPARE(focused->text(), QStringLiteral("全部提醒"));
    // The right arrow moves the check to 今天, and that refills the list.
    QTest::keyClick(focused, Qt::Key_Right);
    QCOMPARE(titles(), (QStringList{"今天九点", "今天下午", "周一周三", "四号"}));
}

// Assistive technology toggles a radio button without clicking it.
void TestReminderPage::assistiveTechnologyChoosesTheFilter()
{
    openMainWindow();
    QRadioButton* daily = nullptr;
    for (QRadioButton* button : Child<QWidget>(m_window.get(), "rdAlam")->findChildren<QRadioButton*>()) {
        if (button->text() == QStringLiteral("每天"))
            daily = button;
    }
    QVERIFY(daily);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(daily)->actionInterface();
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    // The toggle comes through the accessibility interface, so the refill must follow the button's
    // check and not just a mouse click.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(titles(), QStringList{"每天"});
}

// The longest schedule texts are shown whole, on both engines.
void TestReminderPage::scheduleColumnShowsAWholeWeek()
{
    // The longest text of each kind: all seven weekdays, a two-digit month and day, and day 31,
    // each at 23:59.
    InsertAlam({RepeatWeekly, Today, 23, 59, 1234567, QStringLiteral("整周")});
    InsertAlam({RepeatOnce, QDate(2026, 12, 31), 23, 59, 0, QStringLiteral("年底")});
    InsertAlam({RepeatMonthly, Today, 23, 59, 31, QStringLiteral("月底")});
    openMainWindow();
    QVERIFY(item("整周")->text(2).contains(QStringLiteral("1234567")));
    // What the cells ask for, their margins included.
    const int needed = static_cast<QAbstractItemView*>(list())->sizeHintForColumn(2);
    QVERIFY2(list()->header()->sectionSize(2) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(list()->header()->sectionSize(2)).arg(needed)));
}

// "刷新" and F5 refill under the chosen filter.
void TestReminderPage::refreshShowsNewRows()
{
    openMainWindow();
    chooseFilter(QStringLiteral("每天"));
    // Inserted behind the window's back, so nothing changes until a refill.
    InsertAlam({RepeatDaily, Today, 7, 0, 0, QStringLiteral("新的每天")});
    InsertAlam({RepeatMonthly, Today, 7, 0, 4, QStringLiteral("新的每月")});
    QCOMPARE(titles(), QStringList{"每天"});
    // Under 每天 the refill picks up 新的每天 but not the monthly 新的每月.
    choose("N2");
    QCOMPARE(titles(), (QStringList{"每天", "新的每天"}));

    InsertAlam({RepeatDaily, Today, 6, 0, 0, QStringLiteral("又一个")});
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_F5);
    // Rows come in ID order, not by time: 又一个 at 6:00 is last because it was inserted last.
    QCOMPARE(titles(), (QStringList{"每天", "新的每天", "又一个"}));
}

// The question names the schedule text in the engine's own form. On Yes the
// row goes from the table and its item from the list, without a refill.
void TestReminderPage::deleteAsksWithTheScheduleText()
{
    openMainWindow();
    // On Postgres the text lacks the spaces before the weekday digits and before the minutes.
    const QString weekly = m_fixture->db.engine() == TestEngine::Postgres ? QStringLiteral("每周13  9时30分")
                                                                          : QStringLiteral("每周 13  9时 30分");
    const Shown question{{QStringLiteral("确认"), QStringLiteral("确实要删除 %1 的提醒吗？").arg(weekly)}};
    QTreeWidgetItem* chosen = item(QStringLiteral("周一周三"));
    QCOMPARE(chosen->text(2), weekly);
    const QString id = chosen->text(0);
    list()->setCurrentItem(chosen);

    // The answer No keeps the row in both the table and the list.
    MessageTesting::setNextAnswer(false);
    choose("NDelAlam");
    QCOMPARE(MessageTesting::takeShown(), question);
    QCOMPARE(titles(), EveryShownReminder);
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Alam where ID=%1").arg(id)), 1);

    // This row would appear if Delete refilled the list; the titles staying one short of
    // EveryShownReminder show that it did not.
    InsertAlam({RepeatDaily, Today, 7, 0, 0, QStringLiteral("未刷新")});
    MessageTesting::setNextAnswer(true);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    QCOMPARE(MessageTesting::takeShown(), question);
    QStringList remaining = EveryShownReminder;
    remaining.removeOne(QStringLiteral("周一周三"));
    QCOMPARE(titles(), remaining);
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Alam where ID=%1").arg(id)), 0);
    // Back to the starting count: one row deleted and one inserted.
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Alam")), int(Reminders.size()));
}

void TestReminderPage::failedDeleteKeepsTheItem()
{
    openMainWindow();
    list()->setCurrentItem(item(QStringLiteral("周二")));
    // Dropped after the fill, so the list is intact and only the delete itself fails.
    DbExecute(QStringLiteral("drop table Alam"));
    MessageTesting::setNextAnswer(true);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    const Shown shown = MessageTesting::takeShown();
    // The question comes first, then the error box.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).caption, QStringLiteral("错误"));
    QCOMPARE(titles(), EveryShownReminder);
}

// Nothing chosen: neither a question nor the editor, by menu, key or double-click.
void TestReminderPage::commandsNeedASelection()
{
    openMainWindow();
    auto* modify = Child<QAction>(m_window.get(), "NModAlam");
    auto* remove = Child<QAction>(m_window.get(), "NDelAlam");
    // Both actions start disabled because no row is current.
    QVERIFY(!modify->isEnabled() && !remove->isEnabled());
    list()->setCurrentItem(item(QStringLiteral("每天")));
    QVERIFY(modify->isEnabled() && remove->isEnabled());
    // A filter that hides the current row disables both actions again.
    chooseFilter(QStringLiteral("每周"));
    QVERIFY(!modify->isEnabled() && !remove->isEnabled());
    chooseFilter(QStringLiteral("全部提醒"));
    list()->setCurrentItem(item(QStringLiteral("每天")));
    // The current item is kept but the selection cleared, and the actions are disabled all the
    // same.
    list()->clearSelection();
    QVERIFY(!modify->isEnabled() && !remove->isEnabled());
    choose("NDelAlam");
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    QVERIFY(MessageTesting::takeShown().isEmpty());
    QVERIFY(!OpensModal([this] { choose("NModAlam"); }));
    // Five pixels above the viewport's bottom edge, in the empty space under the rows.
    const QPoint belowTheRows(list()->viewport()->width() / 2, list()->viewport()->height() - 5);
    QVERIFY(!OpensModal([&] { QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, belowTheRows); }));
    QCOMPARE(titles(), EveryShownReminder);
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

void TestReminderPage::menuOpensFromTheKeyboard()
{
    openMainWindow();
    list()->setFocus();
    // Shift+F10 is the keyboard's context-menu key.
    QTest::keyClick(list(), Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = Child<QMenu>(m_window.get(), "NAlam");
    QVERIFY(menu->isVisible());
    // Closed so the menu does not stay open after the test.
    menu->close();
}

void TestReminderPage::rowColourByRepeatKind_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QColor>("colour");

    // An invalid colour means the row keeps the palette's text colour.
    const QColor normal;
    // One-time rows are red whatever their state: missed, seen or still coming.
    QTest::newRow("one-time, missed") << "今天九点" << QColor(255, 0, 0);
    QTest::newRow("one-time, seen") << "看过" << QColor(255, 0, 0);
    QTest::newRow("one-time, coming") << "明天" << QColor(255, 0, 0);
    QTest::newRow("weekly") << "周二" << QColor(0, 128, 0);
    QTest::newRow("monthly") << "五号" << QColor(0, 0, 255);
    QTest::newRow("daily") << "每天" << normal;
}

// Read from the drawn list: the strokes of the row's title.
void TestReminderPage::rowColourByRepeatKind()
{
    QFETCH(QString, title);
    QFETCH(QColor, colour);
    openMainWindow();
    // No selection and no current row, so highlight colours do not cover the title's ink.
    list()->clearSelection();
    list()->setCurrentItem(nullptr);
    const QImage drawn = list()->viewport()->grab().toImage();
    const QRect row = list()->visualItemRect(item(title));
    // Built in viewport coordinates to match the viewport's grab.
    const QRect cell(list()->header()->sectionViewportPosition(TitleColumn), row.top(),
                     list()->header()->sectionSize(TitleColumn), row.height());
    const QColor expected = colour.isValid() ? colour : list()->palette().color(QPalette::Text);
    // Inset by 2 pixels and clipped to the grabbed image, so the scan stays inside the drawn cell.
    const QColor ink = inkColour(drawn, cell.adjusted(2, 2, -2, -2) & drawn.rect());
    QVERIFY2(near(ink, expected), qPrintable(ink.name() + QStringLiteral(" drawn, ") + expected.name() + " expected"));
}

void TestReminderPage::newReminderShowsUnderAMatchingFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("明天") << "明天" << QStringList{"明天", "周二", "五号"};
    // Due at 15:30, after Now's 10:30, so 今天 lists it last, as it has the highest ID.
    QTest::newRow("今天") << "今天" << QStringList{"今天九点", "今天下午", "周一周三", "四号", "新的今天"};
    QTest::newRow("全部提醒") << "全部提醒" << EveryShownReminder + QStringList{"新的今天"};
}

// A one-time reminder for later today, made from the page: it belongs to no
// customer, and the refill shows it only under a filter that includes it.
void TestReminderPage::newReminderShowsUnderAMatchingFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    openMainWindow();
    chooseFilter(filter);
    // Cleared after choosing the filter, so only the refill that follows OK can bring rows back.
    list()->clear();

    QStringList repeatChoices;
    DriveNextModal([&](QDialog* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("新建提醒"));
        for (const QRadioButton* button : Child<QWidget>(editor, "rd1")->findChildren<QRadioButton*>())
            repeatChoices.append(button->text());
        FillAlamEditor(editor, QStringLiteral("只一次"), 15, 30, QStringLiteral("新的今天"));
        ClickOK(editor);
    });
    choose("NAddAlam");
    QCOMPARE(repeatChoices, (QStringList{"只一次", "每天", "每周", "每月"}));
    QCOMPARE(titles(), shown);
    // The empty sGUID shows the reminder belongs to no customer; OperName is the logged-in
    // account.
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select ReDay,iHour,iMinute,sGUID,OperName from Alam "
                                                  "where ReTitle='新的今天'")),
             (QList<QStringList>{{"1", "15", "30", "", "Admin"}}));
}

// A double-click opens the row; changed into a weekly reminder it leaves the
// daily list at the refill.
void TestReminderPage::modifyRefillsUnderTheFilter()
{
    openMainWindow();
    chooseFilter(QStringLiteral("每天"));
    const QRect row = list()->visualItemRect(item(QStringLiteral("每天")));
    QString shownTitle;
    DriveNextModal([&](QDialog* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("修改提醒"));
        shownTitle = Child<QComboBox>(editor, "cbbTitle")->currentText();
        FillAlamEditor(editor, QStringLiteral("每周"), 8, 0, QStringLiteral("改成每周"));
        Child<QCheckBox>(editor, "chk3")->setChecked(true);
        ClickOK(editor);
    });
    // A single click first makes the row current; the double-click then opens the editor.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(shownTitle, QStringLiteral("每天"));
    // Now weekly, the row is dropped by the refill under 每天.
    QCOMPARE(titles(), QStringList());
    chooseFilter(QStringLiteral("每周"));
    // ID order puts the changed row, formerly 每天, ahead of the two older weekly rows.
    QCOMPARE(titles(), (QStringList{"改成每周", "周一周三", "周二"}));
}

// Cancelled, neither editor stores anything nor refills the list.
void TestReminderPage::cancelledEditorsChangeNothing()
{
    openMainWindow();
    list()->setCurrentItem(item(QStringLiteral("五号")));
    // A refill would restore this title, so it surviving shows that none happened.
    list()->topLevelItem(0)->setText(TitleColumn, QStringLiteral("未刷新"));
    // Neither callback clicks OK, so each editor ends without accepting its changes.
    DriveNextModal(
        [](QDialog* editor) { FillAlamEditor(editor, QStringLiteral("每天"), 8, 0, QStringLiteral("不存")); });
    choose("NAddAlam");
    DriveNextModal(
        [](QDialog* editor) { FillAlamEditor(editor, QStringLiteral("每天"), 8, 0, QStringLiteral("不存")); });
    choose("NModAlam");
    QCOMPARE(titles().first(), QStringLiteral("未刷新"));
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Alam where ReTitle='五号' and ReDay=4")), 1);
    QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Alam")), int(Reminders.size()));
}

void TestReminderPage::otherOperatorsRemindersNeedTheRight_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QStringList>("shown");

    // Without the right, the operator sees only the row it owns.
    QTest::newRow("own only") << QStringList() << QStringList{"操作员的"};
    QTest::newRow("every account's") << QStringList{"允许查看其它登录账号数据"}
                                     << EveryShownReminder + QStringList{"操作员的"};
    // clang-format on
}

void TestReminderPage::otherOperatorsRemindersNeedTheRight()
{
    QFETCH(QStringList, rights);
    QFETCH(QStringList, shown);
    const QString oper = QStringLiteral("操作员");
    AddOperator(oper, rights);
    // A daily row owned by the new operator.
    InsertAlam({RepeatDaily, Today, 7, 0, 0, QStringLiteral("操作员的"), QString(), oper});
    openMainWindow(oper);
    QCOMPARE(titles(), shown);
    chooseFilter(QStringLiteral("每天"));
    // The right also holds under a filter: the admin's 每天 row shows only when the operator has it.
    const QStringList daily = rights.isEmpty() ? QStringList{"操作员的"} : QStringList{"每天", "操作员的"};
    QCOMPARE(titles(), daily);
}

KESP_DB_TEST(TestReminderPage)
#include "testreminderpage.moc"

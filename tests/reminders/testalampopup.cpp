/*
 * Drives the reminder pop-up from ShowAlamPopup through Qt Test. It checks the pop-up's fixed look
 * and texts, its roll-in and chime, and its place in the screen corner. It checks what each button
 * or snooze item posts to the shared AlamEventLog, and that the pop-up leaves focus where it was.
 * It also checks that screen, Tab and accessibility orders of the buttons agree. Every pop-up
 * opens through show() with reminder id "7", so entries read like "seen 7". After each test,
 * cleanup closes the pop-ups, flushes their deletion and discards leftover events.
 */
#include "guitest.h"
#include "popupevents.h"
#include "testregistry.h"

#include "reminders/alampopup.h"
#include "reminders/chime.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

// The pop-up of a due reminder: what it shows, where, and what its choices post.
class TestAlamPopup : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void looks_data();
    void looks();
    void rollsInAtTheCorner();
    void choices_data();
    void choices();
    void leavesTheFocusWhereItWas();
    void buttonsInScreenOrderForEveryone();

private:
    // Opens a pop-up for reminder "7" with the shared Title and Content; repeating decides which
    // buttons are offered, as looks_data lists them.
    TFormShowAlam* show(bool repeating);

    // Receives what the pop-ups post; tests read it with take(), and cleanup calls take() to drop
    // whatever a test left unread.
    AlamEventLog m_events;
};

namespace {

const QString Title = QStringLiteral("回访王先生");
// Content holds a line break, so looks() also proves that a multi-line text reaches mmo1 intact.
const QString Content = QStringLiteral("带上合同\n确认交货日期");

} // namespace

TFormShowAlam* TestAlamPopup::show(bool repeating)
{
    return ShowAlamPopup(QStringLiteral("7"), Title, Content, repeating, &m_events);
}

void TestAlamPopup::cleanup()
{
    // Only TFormShowAlam windows are closed, so other top-level windows, such as the stack window
    // in leavesTheFocusWhereItWas, are left to their owners.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFormShowAlam*>(window))
            window->close();
    }
    // Closing alone does not remove the pop-up; choices() shows that after FlushDeletes a closed
    // pop-up is gone, so none survives into the next test.
    FlushDeletes();
    m_events.take();
}

void TestAlamPopup::looks_data()
{
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<QStringList>("buttons");

    // A one-time reminder has three buttons and a repeating one only the acknowledgement; each
    // list is in left-to-right order, as looks() collects captions.
    QTest::newRow("one-time") << false << QStringList{"再次提醒", "看到了并删除", "看到了并保留"};
    QTest::newRow("repeating") << true << QStringList{"看到了"};
}

void TestAlamPopup::looks()
{
    QFETCH(bool, repeating);
    QFETCH(QStringList, buttons);

    TFormShowAlam* popup = show(repeating);
    QCOMPARE(popup->windowTitle(), QStringLiteral("提醒"));
    QCOMPARE(popup->size(), QSize(292, 198));
    const Qt::WindowFlags flags = popup->windowFlags();
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    // With no close, minimize, maximize or system-menu button, the window can only be dismissed
    // through its own buttons.
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)));
    QCOMPARE(popup->palette().color(QPalette::Window), QColor(240, 240, 240));
    QVERIFY(!popup->parentWidget());

    QCOMPARE(popup->mmoTitle->toPlainText(), Title);
    QCOMPARE(popup->mmo1->toPlainText(), Content);
    for (QTextEdit* text : {popup->mmoTitle, popup->mmo1}) {
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->font().pixelSize(), 17);
        QCOMPARE(text->palette().color(QPalette::Text), QColor(Qt::red));
        // Only the horizontal bits of the alignment are compared, so a vertical flag cannot fail
        // the check; the last block is the second line of Content.
        QCOMPARE(int(text->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask),
                 int(Qt::AlignHCenter));
    }
    QCOMPARE(popup->mmoTitle->height(), 24);

    // Left to right along the bottom strip.
    QList<QPushButton*> shown;
    // All three buttons keep the 86 by 25 size whether shown or not; the visible ones are gathered
    // in this fixed order for the position checks.
    for (QPushButton* button : {popup->btnCon, popup->btnOkDel, popup->btnOkSave}) {
        QCOMPARE(button->size(), QSize(86, 25));
        if (button->isVisible())
            shown.append(button);
    }
    QStringList captions;
    for (int i = 0; i < shown.size(); ++i) {
        captions.append(shown[i]->text());
        // Each shown button starts within the bottom 34 pixels: with the height of 198 its top
        // must be at y 164 or lower.
        QVERIFY(shown[i]->mapTo(popup, QPoint()).y() >= popup->height() - 34);
        if (i > 0)
            QVERIFY(shown[i - 1]->mapTo(popup, QPoint()).x() < shown[i]->mapTo(popup, QPoint()).x());
    }
    QCOMPARE(captions, buttons);
    // The save button's right edge, its x plus width 86, must lie within 20 pixels of the right
    // side, past x 272 of 292, in both rows.
    QVERIFY(popup->btnOkSave->mapTo(popup, QPoint()).x() + 86 > popup->width() - 20);
}

void TestAlamPopup::rollsInAtTheCorner()
{
    // The count is read first, so exactly one more play is expected whatever earlier tests played.
    const int chimes = TChime::Instance().PlayCount();
    TFormShowAlam* popup = show(false);
    QVERIFY(popup->isVisible());
    QCOMPARE(TChime::Instance().PlayCount(), chimes + 1);

    // The roll shows the bottom edge first.
    const QRect rolling = popup->mask().boundingRect();
    // While rolling, the mask is a non-empty band from below the top down to the last row, height
    // minus 1 (197), so only the lower part shows.
    QVERIFY(!rolling.isEmpty());
    QVERIFY(rolling.top() > 0);
    QCOMPARE(rolling.bottom(), popup->height() - 1);
    // An empty mask means the roll is done and the whole window shows; QTRY_VERIFY polls until
    // then.
    QTRY_VERIFY(popup->mask().isEmpty());
    QVERIFY(popup->isVisible());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = popup->frameGeometry();
    // The frame sits 2 pixels from the screen's right edge and 27 from its bottom: on a 1920 by
    // 1080 screen a 294 by 230 frame lands at (1624, 823).
    QCOMPARE(frame.topLeft(), QPoint(screen.width() - frame.width() - 2, screen.height() - frame.height() - 27));
}

void TestAlamPopup::choices_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<QString>("choice");
    // choice is the object name of a button or, where no button has it, of a snooze menu action;
    // posted is the log joined by commas.
    QTest::addColumn<QString>("posted");

    QTest::newRow("seen") << false << "btnOkSave"
                          << "seen 7";
    QTest::newRow("delete") << false << "btnOkDel"
                            << "delete 7";
    // Snooze items post the reminder id and the item's index, from 0 for three minutes up to 4 for
    // one hour.
    QTest::newRow("3 minutes") << false << "N31"
                               << "snooze 7 0";
    QTest::newRow("5 minutes") << false << "N51"
                               << "snooze 7 1";
    QTest::newRow("10 minutes") << false << "N101"
                                << "snooze 7 2";
    QTest::newRow("30 minutes") << false << "N301"
                                << "snooze 7 3";
    QTest::newRow("1 hour") << false << "N11"
                            << "snooze 7 4";
    // Acknowledging a repeating reminder posts nothing, so the joined log is empty.
    QTest::newRow("repeating: acknowledged only") << true << "btnOkSave"
                                                  << "";
    // clang-format on
}

void TestAlamPopup::choices()
{
    QFETCH(bool, repeating);
    QFETCH(QString, choice);
    QFETCH(QString, posted);

    // QPointer turns null once the pop-up is deleted, which the last check depends on.
    QPointer<TFormShowAlam> popup = show(repeating);
    if (auto* button = popup->findChild<QPushButton*>(choice)) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        // A snooze item is a QAction in pm1, so btnCon opens the menu and the click lands at the
        // centre of the item's rectangle.
        QTest::mouseClick(popup->btnCon, Qt::LeftButton);
        QTRY_VERIFY(popup->pm1->isVisible());
        auto* item = popup->findChild<QAction*>(choice);
        QVERIFY(item);
        QTest::mouseClick(popup->pm1, Qt::LeftButton, {}, popup->pm1->actionGeometry(item).center());
    }
    QCOMPARE(m_events.take().join(QLatin1Char(',')), posted);
    FlushDeletes();
    // Any choice must also delete the pop-up once deferred deletes have run.
    QVERIFY(!popup);
}

void TestAlamPopup::leavesTheFocusWhereItWas()
{
    // This window and its edit hold activation, focus and typed text before the pop-up appears.
    QWidget window;
    auto* edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));

    TFormShowAlam* popup = show(false);
    QTRY_VERIFY(popup->mask().isEmpty());
    // Showing and rolling in must not take activation or focus from the window.
    QCOMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(QApplication::focusWidget(), edit);
    // The next letter still lands after the three typed before.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("d"));
    QCOMPARE(edit->text(), QStringLiteral("abcd"));

    // One click on the inactive pop-up does it.
    QTest::mouseClick(popup->btnOkSave, Qt::LeftButton);
    QCOMPARE(m_events.take(), QStringList{"seen 7"});
    // The click acts without moving focus to the pop-up.
    QCOMPARE(QApplication::focusWidget(), edit);
}

// Left to right on the screen, in the keyboard's order and in the order
// assistive technology reads them.
void TestAlamPopup::buttonsInScreenOrderForEveryone()
{
    TFormShowAlam* popup = show(false);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    // Sorted by global x, so the order is what a user sees, independent of how the members are
    // listed.
    QList<QPushButton*> onScreen{popup->btnCon, popup->btnOkDel, popup->btnOkSave};
    std::sort(onScreen.begin(), onScreen.end(), [](QPushButton* a, QPushButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList screen;
    for (QPushButton* button : onScreen)
        screen.append(button->text());
    QCOMPARE(screen, (QStringList{"再次提醒", "看到了并删除", "看到了并保留"}));

    QStringList keyboard;
    // Walks the focus chain once round from the pop-up back to itself, keeping only buttons that
    // Tab can reach.
    for (QWidget* widget = popup->nextInFocusChain(); widget != popup; widget = widget->nextInFocusChain()) {
        if (auto* button = qobject_cast<QPushButton*>(widget); button && button->focusPolicy() & Qt::TabFocus)
            keyboard.append(button->text());
    }
    QCOMPARE(keyboard, screen);

    QStringList spoken;
    // std::function lets the lambda call itself; the walk is depth-first pre-order, so buttons are
    // recorded in child-index order at each level.
    const std::function<void(QAccessibleInterface*)> read = [&](QAccessibleInterface* node) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (child->role() == QAccessible::Button)
                spoken.append(child->text(QAccessible::Name));
            read(child);
        }
    };
    read(QAccessible::queryAccessibleInterface(popup));
    QCOMPARE(spoken, screen);
}

KESP_TEST(TestAlamPopup)
#include "testalampopup.moc"

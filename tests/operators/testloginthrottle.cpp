/*
 * Checks how long TLoginThrottle makes a name wait after wrong passwords, on the test clock. Each
 * test freezes time, records failures for one or more names and reads SecondsToWait, advancing the
 * clock to watch a wait run out; cleanup puts the system clock back.
 */
#include "testregistry.h"

#include "common/clock.h"
#include "operators/loginthrottle.h"

#include <QTest>

// The waits after wrong passwords, on the test clock.
class TestLoginThrottle : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void waitsDoubleUpToThirtySeconds();
    void namesWaitApart();
    void clockSetBackWaitsNoLonger();
};

void TestLoginThrottle::cleanup()
{
    Clock::useSystemClock();
}

void TestLoginThrottle::waitsDoubleUpToThirtySeconds()
{
    Clock::setTestNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    TLoginThrottle throttle;
    QList<int> waits;
    // Each failure is followed by running its wait down to zero.
    for (int failure = 1; failure <= 9; ++failure) {
        throttle.Failed(QStringLiteral("王五"));
        const int wait = throttle.SecondsToWait(QStringLiteral("王五"));
        waits.append(wait);
        if (wait > 0) {
            // One second before the end, 1 second is left; at exactly the end, 0.
            Clock::advance(wait - 1);
            QCOMPARE(throttle.SecondsToWait(QStringLiteral("王五")), 1);
            Clock::advance(1);
            QCOMPARE(throttle.SecondsToWait(QStringLiteral("王五")), 0);
        }
    }
    // The first two failures cost nothing; after that the wait doubles from 1 and stops at 30. The
    // eighth failure would wait 32 but waits 30.
    QCOMPARE(waits, (QList<int>{0, 0, 1, 2, 4, 8, 16, 30, 30}));

    // A right password starts the count anew.
    throttle.Succeeded(QStringLiteral("王五"));
    throttle.Failed(QStringLiteral("王五"));
    QCOMPARE(throttle.SecondsToWait(QStringLiteral("王五")), 0);
}

void TestLoginThrottle::namesWaitApart()
{
    Clock::setTestNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    TLoginThrottle throttle;
    for (int failure = 0; failure < 4; ++failure)
        throttle.Failed(QStringLiteral("Admin"));
    QCOMPARE(throttle.SecondsToWait(QStringLiteral("Admin")), 2);
    // Names are kept apart with case: four failures for Admin give 2 seconds, while admin has
    // none.
    QCOMPARE(throttle.SecondsToWait(QStringLiteral("admin")), 0);
    QCOMPARE(throttle.SecondsToWait(QStringLiteral("王五")), 0);
}

void TestLoginThrottle::clockSetBackWaitsNoLonger()
{
    Clock::setTestNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    TLoginThrottle throttle;
    for (int failure = 0; failure < 3; ++failure)
        throttle.Failed(QStringLiteral("王五"));
    // Three failures give a 1-second wait; after the clock moves back an hour, the wait is still 1
    // second, not 3601.
    Clock::advance(-3600);
    QCOMPARE(throttle.SecondsToWait(QStringLiteral("王五")), 1);
}

KESP_TEST(TestLoginThrottle)
#include "testloginthrottle.moc"

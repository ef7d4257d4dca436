/*
 * Counts failed logins per name in a hash kept for the run. Failed sets the wait from the count,
 * SecondsToWait measures that wait from the last failure, and Succeeded forgets the name.
 */
#include "loginthrottle.h"

#include "common/clock.h"

#include <algorithm>

namespace {

constexpr int FreeFailures = 3;
constexpr int LongestWaitSeconds = 30;
constexpr qint64 MsecsPerSecond = 1000;

} // namespace

int TLoginThrottle::SecondsToWait(const QString& name) const
{
    const auto guesses = m_guesses.constFind(name);
    if (guesses == m_guesses.constEnd() || guesses->waitSeconds == 0)
        return 0;
    const qint64 waited = guesses->failedAt.msecsTo(Clock::now());
    // A negative elapsed time counts as zero, so the wait never grows. Example: a wait of 4 s
    // after 2500 ms leaves 1500 ms, which rounds up to 2.
    const qint64 left = guesses->waitSeconds * MsecsPerSecond - std::max<qint64>(waited, 0);
    return left > 0 ? static_cast<int>((left + MsecsPerSecond - 1) / MsecsPerSecond) : 0;
}

void TLoginThrottle::Failed(const QString& name)
{
    TGuesses& guesses = m_guesses[name];
    ++guesses.failures;
    guesses.failedAt = Clock::now();
    const int beyond = guesses.failures - FreeFailures;
    // 1 << 5 already passes the longest wait.
    guesses.waitSeconds = beyond < 0 ? 0 : std::min(1 << std::min(beyond, 5), LongestWaitSeconds);
}

void TLoginThrottle::Succeeded(const QString& name)
{
    m_guesses.remove(name);
}

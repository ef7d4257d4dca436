#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// Slows the guessing of passwords: after the third wrong password for a name
// in one run, each further attempt for that name waits 1, 2, 4, 8 … up to 30
// seconds (on the program's clock) before it is checked.
class TLoginThrottle
{
public:
    // Whole seconds, rounded up, before the next attempt for name is checked.
    int SecondsToWait(const QString& name) const;
    void Failed(const QString& name);
    void Succeeded(const QString& name);

private:
    struct TGuesses
    {
        int failures = 0;
        int waitSeconds = 0;
        QDateTime failedAt;
    };
    QHash<QString, TGuesses> m_guesses;
};

#pragma once

#include <QByteArray>

// Sets the process's time zone for a while: a spreadsheet's dates have none, so
// what they show must not move with it (Shanghai's 1899 offset was +08:05:43).
class TTimeZone
{
public:
    explicit TTimeZone(const char* zone);
    ~TTimeZone();
    TTimeZone(const TTimeZone&) = delete;
    TTimeZone& operator=(const TTimeZone&) = delete;

private:
    QByteArray m_saved;
    bool m_wasSet;
};

// The zones a test of dates runs under: the operators' own, none, and two with summer time.
extern const char* const TimeZones[4];

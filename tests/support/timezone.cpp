/*
 * Switches the process's time zone through TZ for the lifetime of a TTimeZone, and on destruction
 * restores the earlier value or its absence.
 */
#include "timezone.h"

#include <QtGlobal>

#include <ctime>

namespace {

void setZone(const char* zone)
{
    qputenv("TZ", zone);
    // tzset makes the C library read TZ again; otherwise local-time conversions keep the previous
    // zone.
    tzset();
}

} // namespace

const char* const TimeZones[4] = {"Asia/Shanghai", "UTC", "America/New_York", "Europe/Berlin"};

TTimeZone::TTimeZone(const char* zone)
    : m_saved(qgetenv("TZ"))
    , m_wasSet(qEnvironmentVariableIsSet("TZ"))
{
    setZone(zone);
}

TTimeZone::~TTimeZone()
{
    if (m_wasSet) {
        setZone(m_saved.constData());
    } else {
        qunsetenv("TZ");
        tzset();
    }
}

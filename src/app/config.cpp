/*
 * Reads key DB of section Config as TDbMode, defaulting to 1.
 */
#include "config.h"

#include "common/inifile.h"

TConfig* AppConfig = nullptr;

TDbMode TConfig::ReadDbMode() const
{
    return TDbMode(TIniFile(ConfigFileName()).ReadInteger(QStringLiteral("Config"), QStringLiteral("DB"), 1));
}

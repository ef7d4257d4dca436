#pragma once

#include "common/globals.h"

// Reads the database mode from Config.ini.
class TConfig
{
public:
    TDbMode ReadDbMode() const;
};

extern TConfig* AppConfig;

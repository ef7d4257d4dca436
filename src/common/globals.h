#pragma once

#include <QString>

// The database mode, as Config.ini's [Config] DB key gives it.
enum class TDbMode { LocalFile = 1, Server = 2 };

// Set once at start-up and only read afterwards.
extern QString AppPath;    // the application directory (app/appdirectory.h), with a trailing separator
extern QString ConfigPath; // AppPath + "Config/"
extern TDbMode DbMode;

void SetAppPath(const QString& directory);

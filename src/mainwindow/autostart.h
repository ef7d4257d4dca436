#pragma once

#include <QString>

// The program's option to start in the tray (minimised where there is no
// tray), as the session starts it.
extern const QString StartMinimisedOption;

// Starting with the session: an XDG autostart entry for this program in the
// operator's autostart folder (~/.config/autostart, or under XDG_CONFIG_HOME),
// which starts it minimised to the tray.
QString AutostartFileName();
// Whether the entry there starts this program.
bool AutostartEnabled();
// Writes or removes the entry; raises Exception when the folder cannot be written.
void SetAutostart(bool enabled);
// The entry's text for the program at executablePath.
QString AutostartEntry(const QString& executablePath);

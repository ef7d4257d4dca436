#pragma once

#include <QString>

// Makes Qt's own texts (standard buttons, file dialogs, the calendar) Chinese:
// zh_CN becomes the default locale and Qt's zh_CN translations from directory
// are installed on the application. Answers whether they were found; without
// them the program runs on with Qt's English texts.
bool LoadQtTranslations(const QString& directory);
// The same from the folder where Qt keeps its translations on this machine.
bool LoadQtTranslations();

#pragma once

#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVector>

// Independent readers and writers of spreadsheet files are scripts of the
// system python3 (/usr/bin/python3: another python3 on PATH may lack the
// Debian packages xlrd and openpyxl).

// Runs the script with the arguments and answers what it printed; *ok tells
// whether it ran to a good end (a failure is also reported as a warning).
QByteArray RunPythonScript(const char* script, const QStringList& arguments, bool* ok = nullptr);
// The same for a script that prints JSON, parsed.
QJsonDocument RunPythonJson(const char* script, const QStringList& arguments, bool* ok = nullptr);
// Rows of texts from a JSON array of arrays.
QVector<QStringList> JsonRows(const QJsonValue& value);

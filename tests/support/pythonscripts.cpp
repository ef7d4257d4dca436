/*
 * Runs inline Python scripts as child processes and turns what they print into bytes, a JSON
 * document or rows of strings.
 */
#include "pythonscripts.h"

#include <QJsonArray>
#include <QProcess>

QByteArray RunPythonScript(const char* script, const QStringList& arguments, bool* ok)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    python.waitForFinished(120000);
    // Success needs both a normal exit and exit code 0. Any other outcome logs the script's stderr
    // as a warning.
    const bool succeeded = python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
    if (!succeeded)
        qWarning("python3 failed: %s", python.readAllStandardError().constData());
    if (ok)
        *ok = succeeded;
    // Stdout is returned even on failure, so callers must check *ok to tell good output from bad.
    return python.readAllStandardOutput();
}

QJsonDocument RunPythonJson(const char* script, const QStringList& arguments, bool* ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(RunPythonScript(script, arguments, ok), &error);
    // A parse error sets *ok to false even when the script itself succeeded.
    if (error.error != QJsonParseError::NoError) {
        qWarning("python3 printed no JSON: %s", qPrintable(error.errorString()));
        if (ok)
            *ok = false;
    }
    return document;
}

QVector<QStringList> JsonRows(const QJsonValue& value)
{
    QVector<QStringList> rows;
    // A value that is not an array yields no rows. A cell that is not a string becomes an empty
    // text, because toString gives an empty string for it.
    for (const QJsonValue& row : value.toArray()) {
        QStringList texts;
        for (const QJsonValue& cell : row.toArray())
            texts.append(cell.toString());
        rows.append(texts);
    }
    return rows;
}

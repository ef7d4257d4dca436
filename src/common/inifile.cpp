/*
 * Keeps an INI file as its list of text lines and serves reads and writes by scanning them, so
 * comments, blank lines and unknown keys survive a save. The constructor decodes the file once;
 * findSection and findKey locate lines for readRaw and WriteString, and only UpdateFile writes the
 * lines back. A missing or unreadable file starts empty, so reads give defaults.
 */
#include "inifile.h"

#include "common/exceptions.h"
#include "common/gbk.h"
#include "globals.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace {

// Example: "  [ Config ]  " gives "Config"; a line that is not a header gives an empty name.
QString sectionName(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return QString();
}

bool isSectionLine(const QString& line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

} // namespace

TIniFile::TIniFile(const QString& fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // A file saved by an editor that marks its encoding (UTF-8 or UTF-16 with
    // a byte-order mark) is read in that encoding; any other is GBK text.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QString text = marked ? QStringDecoder(*marked).decode(bytes) : FromGbk(bytes);
    // Line ends of any system, mixed as an edited file may have them.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    // Text ending in a line break leaves one empty last piece; dropping it stops UpdateFile, which
    // ends every line with CRLF, from adding a blank line on each save.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

int TIniFile::findSection(const QString& section, int from) const
{
    for (int i = from; i < m_lines.size(); ++i) {
        if (isSectionLine(m_lines[i]) && sectionName(m_lines[i]).compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int TIniFile::findKey(int sectionLine, const QString& key) const
{
    for (int i = sectionLine + 1; i < m_lines.size() && !isSectionLine(m_lines[i]); ++i) {
        const int equals = m_lines[i].indexOf(QLatin1Char('='));
        // equals > 0 skips lines without "=" and lines starting with it, which name no key; the
        // key is compared trimmed, so " Port =80" matches "port".
        if (equals > 0 && m_lines[i].left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A section written twice is read as one: the first of its lines with the key counts.
bool TIniFile::readRaw(const QString& section, const QString& key, QString* value) const
{
    for (int sectionLine = findSection(section); sectionLine >= 0;
         sectionLine = findSection(section, sectionLine + 1)) {
        const int keyLine = findKey(sectionLine, key);
        if (keyLine < 0)
            continue;
        const QString& line = m_lines[keyLine];
        *value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        return true;
    }
    return false;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    QString value;
    return readRaw(section, key, &value) ? value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    QString value;
    if (!readRaw(section, key, &value))
        return defaultValue;
    bool ok = false;
    const int number = value.toInt(&ok);
    // A non-number such as "1.5" gives the default, as a missing key does.
    return ok ? number : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + QLatin1Char('=') + value;
    int sectionLine = findSection(section);
    // A missing section is appended at the end of the file with the new key under it.
    if (sectionLine < 0) {
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(line);
        return;
    }
    const int keyLine = findKey(sectionLine, key);
    if (keyLine >= 0) {
        // Text left of "=" is kept as written: "  Port = 80" set to 81 becomes "  Port =81".
        m_lines[keyLine] = m_lines[keyLine].left(m_lines[keyLine].indexOf(QLatin1Char('='))) + QLatin1Char('=') + value;
        return;
    }
    // A new key goes after the section's last non-blank line.
    int insertAt = sectionLine + 1;
    for (int i = sectionLine + 1; i < m_lines.size() && !isSectionLine(m_lines[i]); ++i) {
        if (!m_lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    }
    m_lines.insert(insertAt, line);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::UpdateFile() const
{
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly)) {
        // Every line, the last included, ends in CRLF, and the text is always written as GB18030
        // whatever encoding it was read in.
        file.write(ToGbk(m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        if (file.commit())
            return;
    }
    // A failed open or commit leaves the old file untouched, since QSaveFile only replaces it on a
    // successful commit.
    throw Exception(file.errorString());
}

QString ConfigFileName()
{
    // Name filters match without regard to case unless told otherwise.
    const QDir directory(AppPath);
    const QStringList matches = directory.entryList({QStringLiteral("Config.ini")}, QDir::Files);
    // With no match the plain name is returned; of several matches the first listed wins.
    return directory.filePath(matches.isEmpty() ? QStringLiteral("Config.ini") : matches.first());
}

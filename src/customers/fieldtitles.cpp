/*
 * Keeps the titles of the fourteen customer fields, read from the DIY table, and converts between
 * field indexes, field numbers, column names and window controls. LoadFieldTitles refills both
 * shared lists from the table. ApplyFieldTitles reloads them and then finds each control's entry
 * through the six characters that end its object name, so a control gets a title only when its
 * name follows that convention.
 */
#include "fieldtitles.h"

#include "data/dbaccess.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

QStringList FieldTitles;
QStringList UsedFieldTitles;

namespace {

const QLatin1Char EntrySeparator('=');

} // namespace

QString FieldNumberText(int field)
{
    // Field 3 gives 200003.
    return QString::number(FieldNumberBase + field);
}

QString FieldColumnName(int field)
{
    return QStringLiteral("Kesp") + FieldNumberText(field);
}

QString FieldNumberOf(const QObject* control)
{
    // For a control named Lab200007 this gives 200007; a name shorter than six characters comes
    // back whole.
    return control->objectName().right(6);
}

QString EntryNumber(const QString& entry)
{
    return entry.section(EntrySeparator, 0, 0);
}

int EntryField(const QString& entry)
{
    // An entry starting 200005= gives 200005 - 200000 = 5.
    return EntryNumber(entry).toInt() - FieldNumberBase;
}

QString EntryTitle(const QString& entry)
{
    // Taking every section from 1 onward keeps any further '=' in the title, so 200004=a=b gives
    // a=b.
    return entry.section(EntrySeparator, 1);
}

int IndexOfFieldNumber(const QStringList& titles, const QString& number)
{
    for (int i = 0; i < titles.size(); ++i) {
        if (EntryNumber(titles.at(i)) == number)
            return i;
    }
    return -1;
}

void LoadFieldTitles()
{
    FieldTitles.clear();
    UsedFieldTitles.clear();
    DbAccess->OpenQuery(QStringLiteral("select DIYID,DIYName from DIY"));
    for (TResultSet& data = DbAccess->QueryData; !data.Eof(); data.Next()) {
        const QString title = data.Fields(1).AsString();
        const QString entry = data.Fields(0).AsString() + EntrySeparator + title;
        FieldTitles.append(entry);
        if (!title.isEmpty())
            UsedFieldTitles.append(entry);
    }
    // Sorts the entries as text, which matches numeric order only while every number has the same
    // count of digits.
    FieldTitles.sort();
    UsedFieldTitles.sort();
}

void ApplyFieldTitles(QWidget* window, bool editBoxes)
{
    LoadFieldTitles();
    for (QObject* component : window->findChildren<QObject*>()) {
        auto* label = qobject_cast<QLabel*>(component);
        auto* edit = editBoxes ? qobject_cast<QLineEdit*>(component) : nullptr;
        if (!label && !edit)
            continue;
        const int index = IndexOfFieldNumber(FieldTitles, FieldNumberOf(component));
        if (index < 0)
            continue;
        const QString title = EntryTitle(FieldTitles.at(index));
        if (label)
            label->setText(title);
        else
            edit->setText(title);
    }
}

#pragma once

#include <QString>
#include <QStringList>

// A text value ready to go between single quotes in a statement.
QString SqlEscape(const QString& value);
// A text value as a quoted literal of a statement.
QString SqlQuoted(const QString& value);

// The pieces of text between occurrences of separator, empty pieces included.
QStringList SplitString(const QString& text, const QString& separator);
// Splits a statement batch at "@#@" outside quoted text only, so a value
// holding "@#@" stays whole.
QStringList SplitBatch(const QString& batch);
// The tables a batch's inserts, updates and deletes write, in lower case, each once.
QStringList ChangedTables(const QString& batch);

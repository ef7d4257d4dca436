#pragma once

#include <QString>
#include <QStringList>

// Value lists: preset values kept per key (a field's column name, or "Alam").
void LoadValueList(const QString& key, QStringList& values);
// Replaces the key's list by the non-blank lines, in one transaction.
void SaveValueList(const QString& key, const QStringList& lines);

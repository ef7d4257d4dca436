/*
 * Helpers for building and taking apart statement texts. They quote a value by doubling its single
 * quotes, split text at a separator, and split a batch at @#@ only outside quoted text.
 * ChangedTables uses the batch split, then matches each piece's leading insert, update or delete
 * to collect the tables the batch writes.
 */
#include "sqltext.h"

#include <QRegularExpression>

namespace {

const QString Separator = QStringLiteral("@#@");

} // namespace

QString SqlEscape(const QString& value)
{
    QString escaped = value;
    // For example, it's becomes it''s. The work is done on a copy, so value is left untouched.
    return escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString SqlQuoted(const QString& value)
{
    return QLatin1Char('\'') + SqlEscape(value) + QLatin1Char('\'');
}

QStringList SplitString(const QString& text, const QString& separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

QStringList SplitBatch(const QString& batch)
{
    QStringList pieces;
    qsizetype start = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const QChar c = batch.at(i);
        if (c == QLatin1Char('\'')) {
            quoted = !quoted; // a doubled quote toggles twice and stays inside
        } else if (!quoted && QStringView(batch).sliced(i).startsWith(Separator)) {
            pieces.append(batch.mid(start, i - start));
            // Moves i onto the separator's last character, so start begins right after it. For
            // example, a@#@b gives a and b.
            i += Separator.size() - 1;
            start = i + 1;
        }
    }
    // The tail after the last separator is always added, so a batch ending in @#@ yields a final
    // empty piece and an empty batch yields one empty piece.
    pieces.append(batch.mid(start));
    return pieces;
}

QStringList ChangedTables(const QString& batch)
{
    static const QRegularExpression target(
        QStringLiteral("^\\s*(?:insert\\s+into|update|delete\\s+from)\\s+([A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString& statement : SplitBatch(batch)) {
        const QRegularExpressionMatch match = target.match(statement);
        // Lower-casing makes Customer and CUSTOMER count once. A statement that starts with none
        // of the three verbs adds nothing.
        const QString table = match.captured(1).toLower();
        if (match.hasMatch() && !tables.contains(table))
            tables.append(table);
    }
    return tables;
}

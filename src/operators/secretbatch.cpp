/*
 * Quotes the secrets, builds the batch and runs it checked. On a database failure, it raises a new
 * EDBException whose message has the raw secrets masked, with the batch rebuilt around masked
 * literals.
 */
#include "secretbatch.h"

#include "common/exceptions.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"

namespace {

const QString Mask = QStringLiteral("******");

} // namespace

bool ExecuteHidingSecrets(const QStringList& secrets, const std::function<QString(const QStringList&)>& build,
                          const std::function<bool()>& check)
{
    QStringList literals;
    for (const QString& secret : secrets)
        literals.append(SqlQuoted(secret));
    try {
        return DbExecuteChecked(build(literals), check);
    } catch (const EDBException& failure) {
        QString message = failure.Message;
        for (const QString& secret : secrets) {
            // Empty secrets are skipped: replacing an empty string would insert the mask at every
            // position.
            if (!secret.isEmpty())
                message.replace(secret, Mask);
        }
        throw EDBException(message, failure.Summary, build(QStringList(secrets.size(), SqlQuoted(Mask))));
    }
}

#include "secretbatch.h"

#include "common/exceptions.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"

namespace {

const QString Mask = QStringLiteral("******");

} // namespace

void ExecuteHidingSecrets(const QStringList& secrets, const std::function<QString(const QStringList&)>& build)
{
    QStringList literals;
    for (const QString& secret : secrets)
        literals.append(SqlQuoted(secret));
    try {
        DbExecute(build(literals));
    } catch (const EDBException& failure) {
        QString message = failure.Message;
        for (const QString& secret : secrets) {
            if (!secret.isEmpty())
                message.replace(secret, Mask);
        }
        throw EDBException(message, failure.Summary, build(QStringList(secrets.size(), SqlQuoted(Mask))));
    }
}

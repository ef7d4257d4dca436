/*
 * Reads, writes and deletes one keyring entry through QtKeychain jobs. finished() runs each job
 * synchronously by spinning a local event loop until the job signals or KeyringTimeoutMsecs
 * passes. Every job is filed under Service, with the key from entryKey(), and a read hands out its
 * text only after the job succeeds.
 */
#include "serverpasswordstore.h"

#include "common/globals.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <functional>

const int KeyringTimeoutMsecs = 3000;

namespace {

const QString Service = QStringLiteral("Kesp");

QString entryKey()
{
    // cleanPath of the absolute path makes two spellings of one directory, such as one with a
    // trailing slash, give the same key.
    return QStringLiteral("Database@") + QDir::cleanPath(QDir(AppPath).absolutePath());
}

// Runs the job to its end or to the time-out. A job still running then is
// left to finish, and delete itself, on its own.
bool finished(QKeychain::Job* job, const std::function<void()>& takeResult = {})
{
    // With auto-delete off, the job is still alive after it signals, so error() and the result can
    // be read. It is deleted below, or by deleteLater after a time-out.
    job->setAutoDelete(false);
    bool done = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&done, &loop] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(KeyringTimeoutMsecs, &loop, &QEventLoop::quit);
    job->setKey(entryKey());
    job->start();
    // User input events are held back while the program waits on the keyring.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        return false;
    }
    const bool succeeded = job->error() == QKeychain::NoError;
    if (succeeded && takeResult)
        takeResult();
    delete job;
    return succeeded;
}

} // namespace

bool ReadServerPassword(QString* password)
{
    auto* job = new QKeychain::ReadPasswordJob(Service);
    return finished(job, [job, password] { *password = job->textData(); });
}

bool StoreServerPassword(const QString& password)
{
    auto* job = new QKeychain::WritePasswordJob(Service);
    job->setTextData(password);
    return finished(job);
}

void ForgetServerPassword()
{
    finished(new QKeychain::DeletePasswordJob(Service));
}

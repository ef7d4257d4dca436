#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {

const QString LockFileName = QStringLiteral("kesp.lock");
const QByteArray ShowRequest = QByteArrayLiteral("show\n");
// The running program may be between taking the lock and listening.
const int ConnectTries = 20;
const int ConnectWaitMilliseconds = 100;
const int WriteWaitMilliseconds = 1000;

// Socket names are short and shared by the machine: one per directory.
QString serverNameFor(const QString& appDirectory)
{
    const QString canonical = QFileInfo(appDirectory).canonicalFilePath();
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("kesp-") + QString::fromLatin1(hash);
}

} // namespace

TSingleInstance::TSingleInstance(const QString& appDirectory, QObject* parent)
    : QObject(parent)
    , m_serverName(serverNameFor(appDirectory))
    , m_lock(QDir(appDirectory).filePath(LockFileName))
{
    // The lock of a running program never turns stale by age, however long it
    // runs; a crashed run's lock is recognised by its process being gone.
    m_lock.setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance()
{
    if (m_server)
        m_server->close();
}

bool TSingleInstance::Claim()
{
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError) {
            askRunningProgram();
            return false;
        }
        // A folder the lock cannot be written in (read-only media) guards nothing: run.
        return true;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a crashed run is ours to replace now that we hold the lock.
    QLocalServer::removeServer(m_serverName);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &TSingleInstance::readRequests);
    return true;
}

void TSingleInstance::askRunningProgram() const
{
    QLocalSocket socket;
    for (int attempt = 0; attempt < ConnectTries; ++attempt) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(ConnectWaitMilliseconds))
            break;
        QThread::msleep(ConnectWaitMilliseconds);
    }
    if (socket.state() != QLocalSocket::ConnectedState)
        return;
    socket.write(ShowRequest);
    socket.waitForBytesWritten(WriteWaitMilliseconds);
    socket.disconnectFromServer();
}

void TSingleInstance::readRequests()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const auto readLines = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == ShowRequest)
                    emit ActivationRequested();
            }
        };
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, readLines);
        readLines();
    }
}

#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QLocalServer;

// One program per application directory: the first start holds a lock file
// there and listens on a local socket named after the directory; a second
// start for the same directory finds the lock taken, asks the running program
// to come to the front and ends. The lock of a run that crashed is stale and
// taken over. Different application directories run side by side.
class TSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TSingleInstance(const QString& appDirectory, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when this is the first program on the directory, now holding it;
    // false when another one runs there and was asked to show itself.
    bool Claim();

signals:
    // A second start asked this program to show its window.
    void ActivationRequested();

private:
    void askRunningProgram() const;
    void readRequests();

    QString m_serverName;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};

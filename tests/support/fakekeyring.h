#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QHash>
#include <QObject>

// A desktop keyring for tests, on a private session bus: KWallet's D-Bus
// interface (org.kde.kwalletd5), which QtKeychain speaks itself on a KDE
// desktop (XDG_CURRENT_DESKTOP=KDE, KDE_SESSION_VERSION=5). It keeps its
// entries in memory. A refusing keyring denies every wallet; a silent one
// never answers the opening of its wallet, as one waiting for its unlock
// prompt.
class TFakeKeyring : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWallet")
public:
    enum Behaviour { Answers, Refuses, Silent };

    // Registers on the bus at address under its own connection; false when that failed.
    bool Start(const QString& address, Behaviour behaviour);
    // "folder/key" → value.
    QHash<QString, QString> Entries;

public slots:
    QString networkWallet();
    int open(const QString& wallet, qlonglong windowId, const QString& appId);
    int entryType(int handle, const QString& folder, const QString& key, const QString& appId);
    QString readPassword(int handle, const QString& folder, const QString& key, const QString& appId);
    int writePassword(int handle, const QString& folder, const QString& key, const QString& value,
                      const QString& appId);
    int removeEntry(int handle, const QString& folder, const QString& key, const QString& appId);

private:
    Behaviour m_behaviour = Answers;
};

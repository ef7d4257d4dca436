/*
 * Answers KWallet's D-Bus calls from an in-memory map keyed "folder/key", ignoring the handle and
 * application arguments. Start chooses the behaviour and exports the slots and the service on its
 * own named connection. open then returns a fixed handle, -1 for a refusing keyring, or no reply
 * at all for a silent one.
 */
#include "fakekeyring.h"

namespace {

const int WalletHandle = 7;
// KWallet's entry types.
const int EntryUnknown = 0;
const int EntryPassword = 1;

QString entryName(const QString& folder, const QString& key)
{
    return folder + QLatin1Char('/') + key;
}

} // namespace

bool TFakeKeyring::Start(const QString& address, Behaviour behaviour)
{
    m_behaviour = behaviour;
    // A named connection of its own, so the fake registers on the given bus apart from any other
    // connection of the process.
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("kesp-fake-keyring"));
    return bus.isConnected()
        && bus.registerObject(QStringLiteral("/modules/kwalletd5"), this, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.kde.kwalletd5"));
}

QString TFakeKeyring::networkWallet()
{
    return QStringLiteral("kdewallet");
}

int TFakeKeyring::open(const QString&, qlonglong, const QString&)
{
    // A delayed reply is never sent, so the caller waits as for an unlock prompt; the value
    // returned below is then dropped.
    if (m_behaviour == Silent)
        setDelayedReply(true);
    return m_behaviour == Refuses ? -1 : WalletHandle;
}

int TFakeKeyring::entryType(int, const QString& folder, const QString& key, const QString&)
{
    return Entries.contains(entryName(folder, key)) ? EntryPassword : EntryUnknown;
}

QString TFakeKeyring::readPassword(int, const QString& folder, const QString& key, const QString&)
{
    return Entries.value(entryName(folder, key));
}

int TFakeKeyring::writePassword(int, const QString& folder, const QString& key, const QString& value, const QString&)
{
    Entries.insert(entryName(folder, key), value);
    return 0;
}

int TFakeKeyring::removeEntry(int, const QString& folder, const QString& key, const QString&)
{
    // 0 when an entry was removed, -1 when there was none.
    return Entries.remove(entryName(folder, key)) > 0 ? 0 : -1;
}

// Here rather than in the folder's shared moc file, so a program linking the
// workers does not drag in every fixture of this folder.
#include "moc_fakekeyring.cpp"

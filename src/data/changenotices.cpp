/*
 * Turns PostgreSQL notices on the kesp channel into one Qt signal per kind of record. A readable
 * socket and the access's report that it used the session both lead to takeNotices, which gathers
 * into m_pending the table names sent by other sessions. schedule and deliver then emit for those
 * names in rounds at least DeliveryInterval apart, waiting while the access is Busy.
 */
#include "changenotices.h"

#include "dbaccess.h"

#include <QSocketNotifier>

#include <libpq-fe.h>

namespace {

const int DeliveryInterval = 1000;
// While a transaction runs, the pages wait with their refills.
const int BusyRetryInterval = 100;
// The refills after a reconnect: everything.
const QString Everything = QStringLiteral("*");

} // namespace

TChangeNotices::TChangeNotices(TDbAccess* access, QObject* parent)
    : QObject(parent)
    , m_access(access)
{
    m_delivery.setSingleShot(true);
    connect(&m_delivery, &QTimer::timeout, this, &TChangeNotices::deliver);
    m_access->WatchSessions(
        [this] {
            listen();
            m_pending.insert(Everything);
            schedule();
        },
        [this] { takeNotices(); });
    listen();
}

TChangeNotices::~TChangeNotices()
{
    m_access->WatchSessions({}, {});
}

void TChangeNotices::listen()
{
    delete m_socket;
    m_socket = nullptr;
    PGconn* session = m_access->ServerSession();
    if (!session)
        return;
    PQclear(PQexec(session, "LISTEN kesp"));
    m_socket = new QSocketNotifier(PQsocket(session), QSocketNotifier::Read, this);
    connect(m_socket, &QSocketNotifier::activated, this, &TChangeNotices::socketReadable);
}

void TChangeNotices::socketReadable()
{
    PGconn* session = m_access->ServerSession();
    // A lost session: the keep-alive's reconnect listens anew.
    if (!session || PQsocket(session) != m_socket->socket() || !PQconsumeInput(session)) {
        m_socket->deleteLater();
        m_socket = nullptr;
        return;
    }
    takeNotices();
}

void TChangeNotices::takeNotices()
{
    PGconn* session = m_access->ServerSession();
    if (!session)
        return;
    // This session's own NOTIFY comes back to it as well; such notices are told apart by the
    // server process id and dropped.
    const int ownProcess = PQbackendPID(session);
    bool others = false;
    while (PGnotify* notice = PQnotifies(session)) {
        if (notice->be_pid != ownProcess) {
            m_pending.insert(QString::fromUtf8(notice->extra));
            others = true;
        }
        PQfreemem(notice);
    }
    if (others)
        schedule();
}

// The first notice after a quiet second is delivered at once, later ones
// when the second has passed.
void TChangeNotices::schedule()
{
    if (m_delivery.isActive())
        return;
    // For example, 300 ms after the last delivery the timer waits 700 ms; with no delivery yet, it
    // fires at once.
    const qint64 since = m_lastDelivery.isValid() ? m_lastDelivery.elapsed() : DeliveryInterval;
    m_delivery.start(int(qMax<qint64>(0, DeliveryInterval - since)));
}

void TChangeNotices::deliver()
{
    if (m_pending.isEmpty())
        return;
    if (m_access->Busy) {
        m_delivery.start(BusyRetryInterval);
        return;
    }
    // The set is emptied before any signal is emitted, so notices that arrive during the slots go
    // into the next round.
    const QSet<QString> tables = std::exchange(m_pending, {});
    m_lastDelivery.start();
    const auto changed = [&tables](const char* table) {
        return tables.contains(Everything) || tables.contains(QLatin1String(table));
    };
    if (changed("usertype"))
        emit CategoriesChanged();
    if (changed("diy"))
        emit FieldTitlesChanged();
    if (changed("customer"))
        emit CustomersChanged();
    if (changed("diyremark"))
        emit ValueListsChanged();
    if (changed("alam"))
        emit AlamsChanged();
    if (changed("oper") || changed("authority"))
        emit AccountsChanged();
}

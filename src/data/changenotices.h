#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

class QSocketNotifier;
class TDbAccess;

// What the other workstations on the server database change: the tables
// their transactions wrote, as their NOTIFY kesp tells it. One signal per kind
// of record, at most once a second, the notices of that second taken
// together; this workstation's own changes are left out, since it shows them
// already. After a reconnect every signal comes once: whatever changed while
// the connection was lost is shown. The local file has no notices: nothing
// comes. Lives no longer than its access.
class TChangeNotices : public QObject
{
    Q_OBJECT
public:
    explicit TChangeNotices(TDbAccess* access, QObject* parent = nullptr);
    ~TChangeNotices() override;

signals:
    void CustomersChanged();
    void CategoriesChanged();
    void FieldTitlesChanged();
    void ValueListsChanged();
    void AlamsChanged();
    void AccountsChanged();

private:
    // LISTEN on the current session and watch its socket.
    void listen();
    void socketReadable();
    // Takes the notices the session holds.
    void takeNotices();
    void schedule();
    void deliver();

    TDbAccess* m_access;
    QSocketNotifier* m_socket = nullptr;
    QSet<QString> m_pending;
    QTimer m_delivery;
    QElapsedTimer m_lastDelivery;
};

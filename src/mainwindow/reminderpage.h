#pragma once

#include <QWidget>

class QMenu;
class TChangeNotices;
class TAlamListView;
class TRadioGroup;

// The main window's page "回访提醒": the reminders the operator may see,
// filtered by a row of choices and coloured by repeat kind, with new,
// modify, delete and refresh in the list's pop-up menu. Reminders made here
// belong to no customer. No right governs these commands.
class TReminderPage : public QWidget
{
    Q_OBJECT
public:
    explicit TReminderPage(QWidget* parent = nullptr);

    // The first fill after login: every reminder, as "全部提醒" lists them.
    void Load();
    // Refills the list under the chosen filter.
    void Fill();
    // The list changes a reminder message makes without a refill.
    void RemoveAlam(const QString& id);
    void MarkSeen(const QString& id);
    // "新建提醒": the editor, then a refill when a reminder was stored.
    void NAddAlamClick();
    // Refills the list when other workstations change reminders, the
    // selected reminder and the scroll position kept.
    void FollowChanges(TChangeNotices* notices);

signals:
    // Reminders were added, changed or deleted from here, or the list refilled.
    void AlamsChanged();

private:
    void createMenu();
    void refresh();

    void rdAlamClick();
    void NModAlamClick();
    void NDelAlamClick();
    void N2Click();

    TAlamListView* lv1;
    TRadioGroup* rdAlam;
    QMenu* NAlam;
};

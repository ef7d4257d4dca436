#pragma once

#include <QMainWindow>
#include <QSystemTrayIcon>

class QLabel;
class QMenu;
class QStatusBar;
class QTabWidget;
class QTimer;
class TCustomerPage;
class TAlamFiring;
class TChangeNotices;
class TReminderPage;
class TTrayIcon;

// The program's main window: login, the two pages, the status bar with the
// operator, the record count and the clock, the system menu and the timers.
// Where the desktop offers a tray, the window lives on in it when closed (as
// the operator chooses), the timers and pop-ups going on.
class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFormMain(bool offerTray = QSystemTrayIcon::isSystemTrayAvailable());
    ~TFormMain() override;

    // Runs the login and loads the window before it is first shown; false
    // when the login was cancelled and the program is to end.
    bool FormShow();
    // After FormShow: shows the window, or when started minimised keeps it in
    // the tray (minimised where there is none).
    void ShowAtStart(bool minimised);
    // Brings the program to the front: the dialog waiting for the operator
    // (the login, an editor) or else this window, from the tray if need be.
    void ShowAndRaise();

    // Ends the program without the exit question.
    void Terminate();

    // Writes the number of customers in the grid into the status bar.
    void ShowCustomerCount();

signals:
    // The window closed for good: the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The reminder pop-ups' choices, posted to this window.
    void customEvent(QEvent* event) override;

private:
    // The panels of the status bar, left to right.
    enum StatusPanel { OperatorPanel, CountPanel, TimePanel, StatusPanelCount };

    void createStatusBar();
    void createSystemMenu();
    void createTimers();
    void createTray();
    // On the server: the pages follow the other workstations' changes.
    void followOtherWorkstations();
    bool closesToTray() const;
    // Shows each of the frame's own commands only to an operator holding its right.
    void applyRights();

    void btnSystemClick();
    void NOperClick();
    void NDataClick();
    void NOpenWWW1Click();
    void NCloseToTrayClick(bool checked);
    void NAutoStartClick(bool checked);
    void toggleWindow();
    void quitFromTray();
    void updateTrayToolTip();
    void showMissedAlams();
    void tmrHintTimer();
    void tmrTimeTimer();
    void TimerDBTimer();
    void tmr1Timer();
    void WMAlamDelete(const QString& id);
    void WMAlamSeen(const QString& id);
    void WMAlamSnooze(const QString& id, int kind);

    QTabWidget* pgcntrl1;
    TCustomerPage* ts1;
    TReminderPage* ts2;
    QStatusBar* stat1;
    QLabel* statPanels[StatusPanelCount];
    QMenu* pmSystem;
    QAction* NOper;
    QAction* NData;
    QAction* NOpenWWW1;
    QAction* NCloseToTray = nullptr;
    QAction* NAutoStart;
    QTimer* tmrHint;
    QTimer* tmrTime;
    QTimer* TimerDB;
    QTimer* tmr1;
    TAlamFiring* m_firing;
    TChangeNotices* m_notices = nullptr;
    TTrayIcon* m_tray = nullptr;

    int m_hintBytes = 0;
    bool m_terminating = false;
    bool m_loggedIn = false;
    // 退出 from the tray asks and ends the program even when closing hides it.
    bool m_quitting = false;
};

extern TFormMain* FormMain;

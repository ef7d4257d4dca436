/*
 * Builds the main window around two tabbed pages, the status bar, the system menu, an optional
 * tray icon and several timers, and drives the session after login. FormShow runs the login, loads
 * both pages and the operator's rights, then subscribes the pages and the reminder firing to other
 * workstations' changes when a server database is used. Closing either hides the window to the
 * tray or asks for confirmation, unless quitting from the tray or terminating. Reminder choices
 * made in notifications arrive as custom events and update both the stored reminder and the
 * reminder page.
 */
#include "mainwindow.h"

#include "autostart.h"
#include "customerpage.h"
#include "reminderpage.h"
#include "trayicon.h"

#include "common/clock.h"
#include "common/exceptionhandler.h"
#include "common/exceptions.h"
#include "common/gbk.h"
#include "common/inifile.h"
#include "common/messages.h"
#include "common/namedcontrols.h"
#include "common/scramble.h"
#include "common/waitingpanel.h"
#include "customers/fieldtitles.h"
#include "data/changenotices.h"
#include "data/datamaintenancewindow.h"
#include "data/dbaccess.h"
#include "operators/loginoper.h"
#include "operators/loginwindow.h"
#include "operators/opermanagerwindow.h"
#include "reminders/alam.h"
#include "reminders/alamevents.h"
#include "reminders/alamfiring.h"
#include "reminders/desktopnotifications.h"
#include "reminders/missedwindow.h"
#include "reminders/nextalam.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

TFormMain* FormMain = nullptr;

namespace {

// The caption and the home page address are kept scrambled in the program.
const QString TextKey = QStringLiteral("kesp");
const QString ScrambledCaption = QStringLiteral("4AE937D54DD720F77B889462EDC0B61AAE0D8A2FCAECA600823FCCF2C9");
const QString ScrambledHomePage = QStringLiteral("6E88DF20E432F8FB11B75FBB5BFE5BB857C848D377EE14011AE13B92B357BD4E08");

const QString PanelOperator = QStringLiteral("登录账号：");
const QString PanelCount = QStringLiteral("当前客户记录数:");
const QString PanelTime = QStringLiteral("当前时间：");
const QString CloseToTrayKey = QStringLiteral("CloseToTray");

// The hint under the category tree runs on by one byte a step.
const int HintStepMilliseconds = 200;
const int SecondMilliseconds = 1000;

} // namespace

TFormMain::TFormMain(bool offerTray)
{
    setObjectName(QStringLiteral("FormMain"));
    resize(800, 520);

    pgcntrl1 = named(new QTabWidget(this), "pgcntrl1");
    ts1 = named(new TCustomerPage, "ts1");
    connect(ts1, &TCustomerPage::systemMenuRequested, this, &TFormMain::btnSystemClick);
    connect(ts1, &TCustomerPage::customerListChanged, this, &TFormMain::ShowCustomerCount);
    ts2 = named(new TReminderPage, "ts2");
    connect(ts2, &TReminderPage::AlamsChanged, this, &TFormMain::updateTrayToolTip);
    pgcntrl1->addTab(ts1, QStringLiteral("客户信息"));
    pgcntrl1->addTab(ts2, QStringLiteral("回访提醒"));
    setCentralWidget(pgcntrl1);

    createStatusBar();
    if (offerTray)
        createTray();
    createSystemMenu();
    createTimers();

    FormWaiting = new TFormWaiting;
}

TFormMain::~TFormMain()
{
    delete FormWaiting;
    FormWaiting = nullptr;
}

void TFormMain::createStatusBar()
{
    stat1 = named(new QStatusBar(this), "stat1");
    // Both arrays need StatusPanelCount entries; the panels are later reached through
    // OperatorPanel, CountPanel and TimePanel.
    const QString texts[StatusPanelCount] = {PanelOperator, PanelCount, PanelTime};
    const int widths[StatusPanelCount] = {120, 180, 150};
    for (int i = 0; i < StatusPanelCount; ++i) {
        statPanels[i] = named(new QLabel(texts[i]), QStringLiteral("statPanel%1").arg(i));
        statPanels[i]->setMinimumWidth(widths[i]);
        stat1->addWidget(statPanels[i]);
    }
    setStatusBar(stat1);
}

void TFormMain::createSystemMenu()
{
    pmSystem = named(new QMenu(this), "pmSystem");
    NOper = commandItem(pmSystem, QStringLiteral("登录账号管理"), "NOper", this, &TFormMain::NOperClick);
    pmSystem->addSeparator();
    NData = commandItem(pmSystem, QStringLiteral("数据维护"), "NData", this, &TFormMain::NDataClick);
    pmSystem->addSeparator();
    NOpenWWW1 = commandItem(pmSystem, QStringLiteral("软件主页"), "NOpenWWW1", this, &TFormMain::NOpenWWW1Click);
    pmSystem->addSeparator();
    // The constructor calls createTray before this, so m_tray is set only when the tray was
    // offered; without it NCloseToTray is never created and closesToTray treats it as unchecked.
    if (m_tray) {
        NCloseToTray = commandItem(pmSystem, QStringLiteral("关闭时最小化到托盘"), "NCloseToTray", this,
                                   &TFormMain::NCloseToTrayClick);
        NCloseToTray->setCheckable(true);
        // With no stored setting, closing hides the window to the tray.
        NCloseToTray->setChecked(TIniFile(ConfigFileName()).ReadBool(QStringLiteral("Config"), CloseToTrayKey, true));
    }
    NAutoStart = commandItem(pmSystem, QStringLiteral("开机自动启动"), "NAutoStart", this, &TFormMain::NAutoStartClick);
    NAutoStart->setCheckable(true);
    NAutoStart->setChecked(AutostartEnabled());
}

void TFormMain::createTray()
{
    m_tray = named(new TTrayIcon(this), "trayIcon");
    connect(m_tray, &TTrayIcon::ToggleWindowRequested, this, &TFormMain::toggleWindow);
    connect(m_tray, &TTrayIcon::ShowWindowRequested, this, &TFormMain::ShowAndRaise);
    connect(m_tray, &TTrayIcon::NewAlamRequested, ts2, &TReminderPage::NAddAlamClick);
    connect(m_tray, &TTrayIcon::QuitRequested, this, &TFormMain::quitFromTray);
    m_tray->Show();
}

void TFormMain::createTimers()
{
    const auto timer = [this](const char* name, int interval, void (TFormMain::*handler)()) {
        auto* t = named(new QTimer(this), name);
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, handler);
        t->start();
        return t;
    };
    tmrHint = timer("tmrHint", HintStepMilliseconds, &TFormMain::tmrHintTimer);
    tmrTime = timer("tmrTime", SecondMilliseconds, &TFormMain::tmrTimeTimer);
    TimerDB = timer("TimerDB", SecondMilliseconds, &TFormMain::TimerDBTimer);
    // The reminder check runs from the window's creation on, during the login too.
    m_firing = new TAlamFiring(this, new TDesktopNotifications(QDBusConnection::sessionBus(), this), this);
    connect(m_firing, &TAlamFiring::Checked, this, &TFormMain::updateTrayToolTip);
    tmr1 = timer("tmr1", SecondMilliseconds, &TFormMain::tmr1Timer);
}

bool TFormMain::FormShow()
{
    // A cancelled or failed login returns false and leaves the window unloaded.
    if (ShowLogin() != TFormDialog::ResultOK)
        return false;
    // A failing load step stops the loading; the window still opens with what
    // was loaded before the failure.
    try {
        statPanels[OperatorPanel]->setText(PanelOperator + LoginOper->OperName);
        setWindowTitle(DecryptText(ScrambledCaption, TextKey));
        LoadFieldTitles();
        // The page's fill reports the count.
        ts1->Load();
        ts1->ApplyRights();
        applyRights();
        ts2->Load();
    } catch (const std::exception& failure) {
        ExceptionHandler->ReportException(failure);
    }
    // Set even after a failed load, so the tray can still show the window.
    m_loggedIn = true;
    followOtherWorkstations();
    // Once the window is up, or in the tray.
    QTimer::singleShot(0, this, &TFormMain::showMissedAlams);
    return true;
}

void TFormMain::followOtherWorkstations()
{
    // With a local database file there are no other workstations to follow, so m_notices stays
    // unset.
    if (!IsServerDatabase())
        return;
    m_notices = new TChangeNotices(DbAccess, this);
    ts1->FollowChanges(m_notices);
    ts2->FollowChanges(m_notices);
    m_firing->FollowChanges(m_notices);
}

void TFormMain::ShowAtStart(bool minimised)
{
    // Starting minimised with a tray shows nothing, leaving only the tray icon; without a tray the
    // window opens minimised.
    if (!minimised)
        show();
    else if (!m_tray)
        showMinimized();
}

void TFormMain::ShowAndRaise()
{
    // While a modal dialog such as the login is open, that dialog is brought forward instead of
    // the window.
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
        return;
    }
    if (!m_loggedIn)
        return;
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void TFormMain::toggleWindow()
{
    // The window is hidden only when it is fully shown and no modal dialog is open; in every other
    // state the click shows it.
    if (isVisible() && !isMinimized() && !QApplication::activeModalWidget())
        hide();
    else
        ShowAndRaise();
}

void TFormMain::quitFromTray()
{
    // The flag makes closesToTray false for this one close; resetting it afterwards means that, if
    // the operator declines the exit question, later closes go to the tray again.
    m_quitting = true;
    close();
    m_quitting = false;
}

// A failing database is reported by the minute check; the tooltip keeps its last text.
void TFormMain::updateTrayToolTip()
{
    if (!m_tray)
        return;
    try {
        // Any exception is swallowed here, so a tray refresh never interrupts the caller.
        m_tray->ShowNextAlam(NextAlamToday());
    } catch (const std::exception&) {
    }
}

// The reminders that came due while the program was not running, listed once after login.
void TFormMain::showMissedAlams()
{
    const QList<TMissedAlam> missed = MissedAlams(m_firing->MissedSinceLastRun());
    // The reminder page is refilled only when the missed-reminders dialog returns OK.
    if (!missed.isEmpty() && ShowMissedAlams(missed) == TFormDialog::ResultOK)
        ts2->Fill();
}

// Rights are applied once, after login: a change in account management shows at the next start.
void TFormMain::applyRights()
{
    NOper->setVisible(LoginOper->HasRight(QStringLiteral("登录账号管理")));
    NData->setVisible(LoginOper->HasRight(QStringLiteral("数据维护")));
}

void TFormMain::ShowCustomerCount()
{
    statPanels[CountPanel]->setText(PanelCount + QString::number(ts1->CustomerCount()));
}

void TFormMain::Terminate()
{
    // With this flag set, a close neither hides to the tray nor asks for confirmation.
    m_terminating = true;
    QCoreApplication::exit(0);
}

bool TFormMain::closesToTray() const
{
    return NCloseToTray && NCloseToTray->isChecked() && !m_quitting && !m_terminating;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (closesToTray()) {
        event->ignore();
        hide();
        return;
    }
    if (!m_terminating && !AskYesNo(QStringLiteral("确认退出程序吗?"))) {
        event->ignore();
        return;
    }
    delete FormWaiting;
    FormWaiting = nullptr;
    event->accept();
    emit Closed();
}

void TFormMain::btnSystemClick()
{
    pmSystem->popup(QCursor::pos());
}

void TFormMain::NOperClick()
{
    ShowOperManager();
}

void TFormMain::NDataClick()
{
    // A true result from the maintenance window ends the program.
    if (ShowDataMaintenance())
        Terminate();
}

void TFormMain::NOpenWWW1Click()
{
    OpenDocument(this, DecryptText(ScrambledHomePage, TextKey));
}

void TFormMain::NCloseToTrayClick(bool checked)
{
    TIniFile config(ConfigFileName());
    config.WriteBool(QStringLiteral("Config"), CloseToTrayKey, checked);
    // UpdateFile writes the setting to disk at once, so the choice outlasts the session.
    config.UpdateFile();
}

// A failed write leaves the item showing what the autostart folder holds.
void TFormMain::NAutoStartClick(bool checked)
{
    try {
        SetAutostart(checked);
    } catch (const Exception&) {
        NAutoStart->setChecked(AutostartEnabled());
        // The exception is passed on after the check mark is reset.
        throw;
    }
}

void TFormMain::tmrHintTimer()
{
    // The hint's length in GBK bytes is computed once, on the first tick.
    static const int hintBytes = ToGbk(CategoryTreeHint).size();
    // The shown prefix grows one byte a tick and wraps: for a 10-byte hint the counts run 0, 1, …,
    // 10, then 0 again.
    m_hintBytes = m_hintBytes == hintBytes ? 0 : m_hintBytes + 1;
    ts1->ShowHint(GbkPrefix(CategoryTreeHint, m_hintBytes));
}

void TFormMain::tmrTimeTimer()
{
    statPanels[TimePanel]->setText(PanelTime + Clock::now().toString(QStringLiteral("yyyy-MM-dd日 hh:mm:ss")));
}

void TFormMain::TimerDBTimer()
{
    // Stopping first keeps the timer from firing again while KeepAlive is still running.
    TimerDB->stop();
    // Only a server connection is kept alive; for the local file the timer stays stopped.
    if (!IsServerDatabase())
        return;
    // The guard restarts the timer when the function leaves, even when KeepAlive throws.
    struct Restart
    {
        QTimer* timer;
        ~Restart() { timer->start(); }
    } restart{TimerDB};
    DbAccess->KeepAlive();
}

void TFormMain::tmr1Timer()
{
    m_firing->Tick();
}

void TFormMain::customEvent(QEvent* event)
{
    const QEvent::Type type = event->type();
    // The three reminder event types carry a TAlamEvent, which makes the cast below valid; every
    // other type goes to the base class.
    if (type != WM_ALAMDELETE && type != WM_ALAMSEEN && type != WM_ALAMSNOOZE)
        return QMainWindow::customEvent(event);
    const auto* choice = static_cast<const TAlamEvent*>(event);
    const QString id = QString::number(choice->Id);
    if (type == WM_ALAMDELETE)
        WMAlamDelete(id);
    else if (type == WM_ALAMSEEN)
        WMAlamSeen(id);
    else
        WMAlamSnooze(id, choice->SnoozeKind);
}

// A failing statement raises before the list is touched, so the list stays as it was.
void TFormMain::WMAlamDelete(const QString& id)
{
    Alam->Delete(id);
    ts2->RemoveAlam(id);
    updateTrayToolTip();
}

void TFormMain::WMAlamSeen(const QString& id)
{
    // Unlike delete, marking as seen does not refresh the tray tooltip.
    Alam->MarkSeen(id);
    ts2->MarkSeen(id);
}

void TFormMain::WMAlamSnooze(const QString& id, int kind)
{
    Alam->Snooze(id, kind);
    // A snooze changes when the reminder is due, so the whole list is refilled rather than one row
    // changed.
    ts2->Fill();
}

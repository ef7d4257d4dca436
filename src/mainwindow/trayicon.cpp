/*
 * Wraps a QSystemTrayIcon with a context menu. Every menu action and a plain click only emit
 * signals, and the window that listens does the work. The constructor sets a tooltip at once from
 * an empty TNextAlam, so the icon has one before Show is called.
 */
#include "trayicon.h"

#include "reminders/nextalam.h"

#include <QMenu>
#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QWidget* window)
    : QObject(window)
    , Icon(new QSystemTrayIcon(QIcon(QStringLiteral(":/kesp.png")), this))
    , pmTray(new QMenu(window))
{
    pmTray->setObjectName(QStringLiteral("pmTray"));
    NShowMain = pmTray->addAction(QStringLiteral("显示主窗口"));
    NShowMain->setObjectName(QStringLiteral("NShowMain"));
    NNewAlam = pmTray->addAction(QStringLiteral("新建提醒"));
    NNewAlam->setObjectName(QStringLiteral("NNewAlam"));
    pmTray->addSeparator();
    NQuit = pmTray->addAction(QStringLiteral("退出"));
    NQuit->setObjectName(QStringLiteral("NQuit"));
    connect(NShowMain, &QAction::triggered, this, &TTrayIcon::ShowWindowRequested);
    connect(NNewAlam, &QAction::triggered, this, &TTrayIcon::NewAlamRequested);
    connect(NQuit, &QAction::triggered, this, &TTrayIcon::QuitRequested);
    Icon->setContextMenu(pmTray);
    // Only Trigger, a single click, toggles the window. Other activation reasons are ignored, and
    // the menu opens through setContextMenu.
    connect(Icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            emit ToggleWindowRequested();
    });
    ShowNextAlam({});
}

void TTrayIcon::Show()
{
    Icon->show();
}

void TTrayIcon::ShowNextAlam(const TNextAlam& next)
{
    // Due is written as 24-hour HH:mm: a reminder at 14:05 titled "回访" gives "下一个提醒：14:05 回访".
    Icon->setToolTip(
        next.IsValid() ? QStringLiteral("下一个提醒：%1 %2").arg(next.Due.toString(QStringLiteral("HH:mm")), next.Title)
                       : QStringLiteral("今天没有提醒了"));
}

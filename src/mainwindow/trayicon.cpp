#include "trayicon.h"

#include "common/namedcontrols.h"
#include "reminders/nextalam.h"

#include <QMenu>
#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QWidget* window)
    : QObject(window)
    , Icon(new QSystemTrayIcon(QIcon(QStringLiteral(":/kesp.png")), this))
    , pmTray(new QMenu(window))
{
    named(pmTray, "pmTray");
    NShowMain = commandItem(pmTray, QStringLiteral("显示主窗口"), "NShowMain", this, &TTrayIcon::ShowWindowRequested);
    NNewAlam = commandItem(pmTray, QStringLiteral("新建提醒"), "NNewAlam", this, &TTrayIcon::NewAlamRequested);
    pmTray->addSeparator();
    NQuit = commandItem(pmTray, QStringLiteral("退出"), "NQuit", this, &TTrayIcon::QuitRequested);
    Icon->setContextMenu(pmTray);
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
    Icon->setToolTip(
        next.IsValid() ? QStringLiteral("下一个提醒：%1 %2").arg(next.Due.toString(QStringLiteral("HH:mm")), next.Title)
                       : QStringLiteral("今天没有提醒了"));
}

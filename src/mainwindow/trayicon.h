#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;
struct TNextAlam;

// The program's icon in the desktop's tray: its tooltip names the reminder
// due next today, a click shows or hides the main window, and its menu offers
// 显示主窗口, 新建提醒 and 退出. The frame carries the commands out.
class TTrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TTrayIcon(QWidget* window);

    void Show();
    // "下一个提醒：HH:MM 标题", or "今天没有提醒了".
    void ShowNextAlam(const TNextAlam& next);

    QSystemTrayIcon* Icon;
    QMenu* pmTray;
    QAction* NShowMain;
    QAction* NNewAlam;
    QAction* NQuit;

signals:
    void ToggleWindowRequested();
    void ShowWindowRequested();
    void NewAlamRequested();
    void QuitRequested();
};

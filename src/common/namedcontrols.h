#pragma once

#include <QAction>
#include <QPushButton>
#include <QSize>
#include <QString>

class QLabel;
class QMenu;
class QWidget;

// Gives a control, a menu item or a timer its object name, by which code and tests find it.
template <typename Object>
Object* named(Object* object, const QString& name)
{
    object->setObjectName(name);
    return object;
}

template <typename Object>
Object* named(Object* object, const char* name)
{
    return named(object, QString(QLatin1String(name)));
}

// Captions in a column before their inputs line up at the right.
constexpr Qt::Alignment RightAlignedCaption = Qt::AlignRight | Qt::AlignVCenter;

// A caption that names its input for the keyboard and for assistive technology.
QLabel* buddyLabel(const QString& text, QWidget* buddy, const QString& name,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The usual size of a command button.
constexpr QSize CommandButtonSize(75, 25);

// The buttons and menu items that run a window's commands. The window gives
// them their size and place; a receiver and a command connect the click.
QPushButton* commandButton(const QString& caption, const char* name);
QAction* commandItem(QMenu* menu, const QString& caption, const char* name);

template <typename Receiver, typename Command>
QPushButton* commandButton(const QString& caption, const char* name, Receiver* receiver, Command command)
{
    QPushButton* button = commandButton(caption, name);
    QObject::connect(button, &QPushButton::clicked, receiver, command);
    return button;
}

template <typename Receiver, typename Command>
QAction* commandItem(QMenu* menu, const QString& caption, const char* name, Receiver* receiver, Command command)
{
    QAction* item = commandItem(menu, caption, name);
    QObject::connect(item, &QAction::triggered, receiver, command);
    return item;
}

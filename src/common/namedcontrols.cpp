/*
 * Builds labels, push buttons and menu actions and names each one through named, so code and tests
 * can find them by object name.
 */
#include "namedcontrols.h"

#include <QLabel>
#include <QMenu>

QLabel* buddyLabel(const QString& text, QWidget* buddy, const QString& name, Qt::Alignment alignment)
{
    auto* label = named(new QLabel(text), name);
    label->setAlignment(alignment);
    label->setBuddy(buddy);
    return label;
}

QPushButton* commandButton(const QString& caption, const char* name)
{
    return named(new QPushButton(caption), name);
}

QAction* commandItem(QMenu* menu, const QString& caption, const char* name)
{
    // The menu creates the action and becomes its parent.
    return named(menu->addAction(caption), name);
}

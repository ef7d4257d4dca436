#pragma once

#include "common/messages.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;

// Runs action on the next modal window as soon as it is shown, so a test can
// drive a dialog that a call opens with exec().
void OnNextModal(std::function<void(QWidget*)> action);

// Whether action opens a modal dialog; one that opens is cancelled at once.
bool OpensModal(const std::function<void()>& action);

// Pops up the menu holding item in the middle of the menu's window and clicks item.
void ChooseFromMenu(QAction* item);

// Clicks the radio button with this caption among the group's children.
void ClickRadio(QWidget* group, const QString& caption);

// The boxes that MessageTesting::takeShown() gives, comparable in QCOMPARE.
using Shown = QList<MessageTesting::ShownMessage>;

// The object names of the controls that Tab visits from the focused one, once
// round. Buttons of one radio group count as one stop, named by the part of
// their name before "_", and so do a date box's sections.
QStringList TabOrder(QWidget* window);

// The texts of a drop-down box's items.
QStringList ItemTexts(const QComboBox* box);

// The child of window with this object name, or null.
template <typename T>
T* Child(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
}

namespace QTest {
// A box as "caption:text" in a failed comparison.
template <>
inline char* toString(const MessageTesting::ShownMessage& shown)
{
    return toString(shown.caption + QLatin1Char(':') + shown.text);
}
} // namespace QTest

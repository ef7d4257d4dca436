/*
 * Helpers that drive Qt widgets from a test. OnNextModal and OpensModal act through timers,
 * because exec() blocks the caller until the dialog ends. The others click menu items and radio
 * buttons and read the focus order or the items of a combo box.
 */
#include "guitest.h"

#include "common/messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

void OnNextModal(std::function<void(QWidget*)> action)
{
    // The modal already up at call time is remembered, so the timer waits for a newer one. The
    // QPointer turns null if that modal is destroyed meanwhile.
    QPointer<QWidget> previous = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, previous, action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == previous || !modal->isVisible())
            return;
        // Stopped before action runs, so action runs only once even if it spins an event loop of
        // its own.
        timer->stop();
        timer->deleteLater();
        // Guarded, because action may close and delete the window.
        QPointer<QWidget> window = modal;
        action(modal);
        // A failed check inside action must not leave the test waiting on the dialog.
        if (QTest::currentTestFailed() && window && window->isVisible()) {
            if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                dialog->reject();
        }
    });
    timer->start();
}

bool OpensModal(const std::function<void()>& action)
{
    auto opened = std::make_shared<bool>(false);
    // A zero-delay timer fires inside the nested loop of exec() if action opens one. done(2) ends
    // that loop with a result that is neither Accepted nor Rejected.
    QTimer::singleShot(0, [opened] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            *opened = true;
            dialog->done(2);
        }
    });
    action();
    // When action opened no dialog, this runs the timer now, so it cannot fire later inside
    // another step.
    QCoreApplication::processEvents();
    return *opened;
}

void ChooseFromMenu(QAction* item)
{
    auto* menu = qobject_cast<QMenu*>(item->associatedObjects().value(0));
    QVERIFY2(menu, qPrintable(item->objectName()));
    menu->popup(menu->parentWidget()->window()->geometry().center());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

void ClickRadio(QWidget* group, const QString& caption)
{
    for (QRadioButton* button : group->findChildren<QRadioButton*>()) {
        if (button->text() == caption) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    QFAIL(qPrintable(caption));
}

QStringList TabOrder(QWidget* window)
{
    const QWidget* first = window->focusWidget();
    QStringList names;
    do {
        // A name is added only when it differs from the last one. For example, rbKind_1 then
        // rbKind_2 give a single "rbKind".
        const QString name = window->focusWidget()->objectName().section(QLatin1Char('_'), 0, 0);
        if (names.isEmpty() || names.last() != name)
            names.append(name);
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    } while (window->focusWidget() != first && names.size() < 30);
    return names;
}

QStringList ItemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

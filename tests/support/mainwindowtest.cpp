/*
 * Sets up a logged-in main window for GUI tests. AddOperator writes an account and its rights
 * straight into the database, and OpenMainWindow answers the modal login dialog that FormShow
 * opens.
 */
#include "mainwindowtest.h"

#include "guitest.h"

#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "mainwindow/mainwindow.h"

#include <QComboBox>
#include <QTest>

void AddOperator(const QString& name, const QStringList& rights)
{
    // The name and each right pass through SqlEscape before they are placed inside quoted
    // literals.
    const QString escapedName = SqlEscape(name);
    QStringList batch{
        QStringLiteral("insert into Oper(OperName,OperPass,Remark) values ('%1','','')").arg(escapedName)};
    for (const QString& right : rights)
        batch.append(QStringLiteral("insert into authority(OperName,Rules) values ('%1','%2')")
                         .arg(escapedName, SqlEscape(right)));
    DbExecute(batch.join(QStringLiteral("@#@")));
}

void OpenMainWindow(std::unique_ptr<TFormMain>& window, const QString& oper, bool offerTray)
{
    window = std::make_unique<TFormMain>(offerTray);
    // Scheduled before FormShow, because FormShow blocks in the login dialog until this handler
    // presses Return.
    OnNextModal([oper](QWidget* login) {
        Child<QComboBox>(login, "cbbUserID")->setCurrentText(oper);
        QTest::keyClick(login, Qt::Key_Return);
    });
    QVERIFY(window->FormShow());
    QCOMPARE(LoginOper->OperName, oper);
    window->show();
    window->activateWindow();
    // Focus-dependent key clicks in later steps need the window to be active, so the test waits
    // for that.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

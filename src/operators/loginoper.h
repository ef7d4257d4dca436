#pragma once

#include "loginthrottle.h"

#include <QString>
#include <QStringList>

class QTreeWidget;

// The account that holds every right without stored rows and cannot be deleted.
extern const QString AdminName;
// The right to see the customers and reminders that other accounts made.
extern const QString SeeOthersRight;

// The logged-in operator: lists the accounts, checks a name and password and
// then answers which rights the operator holds. "Admin" holds every right.
class TLoginOper
{
public:
    // Both by account name, the table's key, so an edited account keeps its
    // place on PostgreSQL as on SQLite.
    void ListNames(QStringList& names);
    void ListOpers(QTreeWidget* listView);
    bool HasRight(const QString& right) const;
    // Checks the password against the stored value in the program (never in
    // SQL); a plain value of an older database, or a hash of weaker limits,
    // is replaced by a new hash. While Guesses asks for a wait, the name is
    // refused unchecked.
    bool Login(const QString& name, const QString& password);
    void DeleteOper(const QString& name);

    QString OperName;
    // The logged-in account has no password.
    bool PasswordEmpty = false;
    QStringList Rights;
    TLoginThrottle Guesses;

private:
    void upgradeStoredPassword(const QString& name, const QString& stored, const QString& password);
};

extern TLoginOper* LoginOper;

// The names of the rights stored for an account, in the order they were stored.
QStringList StoredRights(const QString& name);
// The select StoredRights reads.
QString RightsSelect(const QString& name);

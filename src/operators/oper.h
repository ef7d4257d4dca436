#pragma once

#include "data/loadedrecord.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

class TKespCheckTreeView;

// The Rules row behind one node of the rights tree.
struct TNodeData
{
    int SelfIndex = 0;
    int ParentIndex = 0;
    QString TypeName;
};
Q_DECLARE_METATYPE(TNodeData)

// One account being created or edited in an account window. Bound to the
// window's rights tree: the checked leaves of the tree are the rights saved.
class TOper
{
public:
    // Keeps the tree (not owned) and empties it; the window fills it.
    explicit TOper(TKespCheckTreeView* rightsTree);

    // Loads name and remark and the rights; the stored password stays in the
    // database (OperPass is left empty). Loaded then holds the account as read,
    // its rights included, for the checked Update.
    void Load(const QString& name);
    bool NameExists(const QString& name);
    // Raises "该操作员名已经存在！" for a taken name and writes nothing then.
    // An empty OperPass stores an account without a password.
    void Insert();
    // Replaces remark and rights, and the password when OperPass is not
    // empty; "Admin" keeps no stored rights.
    void Update();
    // The same, only when the account is stored as loaded; otherwise it
    // changes nothing and tells how it found the account.
    TStoredState Update(TLoadedRecord& loaded);

    QString OperName;
    // The password typed in plain text; only its hash is stored.
    QString OperPass;
    QString Remark;
    QStringList Rights;
    TLoadedRecord Loaded;

private:
    // Runs the update after check, when given; false when the check failed.
    bool update(const std::function<bool()>& check);
    // "@#@ insert into authority …" for every checked or partly checked leaf, in display order.
    QString rightsStatements() const;

    TKespCheckTreeView* RightsTree;
};

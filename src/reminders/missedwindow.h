#pragma once

#include "common/basedialog.h"
#include "missedreminders.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// "离开期间到期的提醒": the reminders that came due while the program was not
// running, the newest first. The operator opens one in the modify window or
// closes the list.
class TFormMissedAlam : public TFormDialog
{
    Q_OBJECT
public:
    explicit TFormMissedAlam(const QList<TMissedAlam>& missed, QWidget* parent = nullptr);

    // Whether a reminder was changed from here.
    bool Changed = false;

private:
    void FormShow() override;
    void btnModClick();

    QLabel* LabMissed;
    QTreeWidget* lvMissed;
    QPushButton* btnMod;
    QPushButton* btnClose;
};

// Shows the list modally; 1 when a reminder was changed from it, else 2.
int ShowMissedAlams(const QList<TMissedAlam>& missed);

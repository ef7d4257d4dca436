#pragma once

#include "common/basedialog.h"

class QLabel;
class QPushButton;
class QTabWidget;

// Backs the local database file up, restores it from a backup, and clears the
// business data so the system starts afresh.
class TFormDataMgr : public TFormDialog
{
    Q_OBJECT
public:
    explicit TFormDataMgr(QWidget* parent = nullptr);

    // The business data was cleared: the program is to end and start afresh.
    bool DataCleared() const { return m_cleared; }

private:
    void btnSaveClick();
    void btnAddClick();
    void Button1Click();

    QTabWidget* pgc1;
    QWidget* ts1;
    QWidget* ts2;
    QWidget* ts3;
    QPushButton* btnSave;
    QPushButton* btnAdd;
    QLabel* Label1;
    QPushButton* Button1;
    bool m_cleared = false;
};

// True when the data was cleared: the program must then end and be started afresh.
bool ShowDataMaintenance();

// The copy of the database that restoring and clearing make first.
QString SafetyCopyFileName();

// The statement batch that clears the business data: every customer,
// category, reminder and value list, every account but "Admin" with its
// rights, and every password.
extern const QString ClearDataBatch;

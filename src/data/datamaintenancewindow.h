#pragma once

#include "common/basedialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// Backs the local database file up, restores it from an automatic backup or
// from a file, switches the automatic backups, and clears the business data
// so the system starts afresh.
class TFormDataMgr : public TFormDialog
{
    Q_OBJECT
public:
    explicit TFormDataMgr(QWidget* parent = nullptr);

    // The business data was cleared: the program is to end and start afresh.
    bool DataCleared() const { return m_cleared; }

protected:
    void FormShow() override;

private:
    QWidget* createBackupPage();
    QWidget* createRestorePage();
    QWidget* createClearPage();
    void btnSaveClick();
    void chkAutoBackupClick(bool checked);
    void btnAddClick();
    void btnRestoreBackupClick();
    void restoreFrom(const QString& fileName);
    void Button1Click();
    // Lists the automatic backups when their page is first shown: reading
    // each file takes a moment.
    void pageChanged();
    void fillBackupList();

    QTabWidget* pgc1;
    QWidget* ts1;
    QWidget* ts2;
    QWidget* ts3;
    QPushButton* btnSave;
    QCheckBox* chkAutoBackup;
    QLineEdit* edtBackupDir;
    QTreeWidget* lvBackups;
    QPushButton* btnRestoreBackup;
    QPushButton* btnAdd;
    QLabel* Label1;
    QPushButton* Button1;
    bool m_cleared = false;
    bool m_backupsListed = false;
};

// True when the data was cleared: the program must then end and be started afresh.
bool ShowDataMaintenance();

// The copy of the database that restoring and clearing make first.
QString SafetyCopyFileName();

// The statement batch that clears the business data: every customer,
// category, reminder and value list, every account but "Admin" with its
// rights, and every password.
extern const QString ClearDataBatch;

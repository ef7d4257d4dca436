/*
 * A fixed-size dialog with three tabs: backup, restore and clear. In server mode the first two are
 * hidden and the clear tab is shown. The restore tab lists the automatic backups the first time it
 * is opened. Both ways of restoring go through restoreFrom, which first makes a safety copy, then
 * restores and closes the dialog. Clearing makes the same safety copy, runs ClearDataBatch and
 * sets m_cleared, which ShowDataMaintenance returns after the modal run.
 */
#include "datamaintenancewindow.h"

#include "autobackup.h"
#include "common/applog.h"
#include "common/exceptions.h"
#include "common/globals.h"
#include "common/messages.h"
#include "common/namedcontrols.h"
#include "databasefile.h"
#include "dbaccess.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString DataFileFilter = QStringLiteral("数据文件 (*.dat)");
const QSize ClientSize(392, 266);
const int PageSpacing = 16;
const QString RestoreQuestion = QStringLiteral("你确定要恢复数据吗？你做的操作可能会覆盖最新的数据！");
// The time column's item also holds the backup's full file name under Qt::UserRole; the other
// three columns are right-aligned.
enum BackupColumn { TimeColumn, SizeColumn, CustomersColumn, RemindersColumn };

// A count read from a backup, or a dash where the file could not be read.
QString countText(int count)
{
    // CountBackupRows reports -1 for a count it could not read.
    return count < 0 ? QStringLiteral("-") : QString::number(count);
}

// Controls side by side, as one control of a page.
QWidget* row(const QList<QWidget*>& controls)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    // With no margins, a row lines up with the single controls above and below it on the page.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : controls)
        layout->addWidget(control);
    return widget;
}

// A page with its controls centred one above the other.
QWidget* page(const char* name, const QList<QWidget*>& controls)
{
    auto* widget = named(new QWidget, name);
    auto* layout = new QVBoxLayout(widget);
    layout->setSpacing(PageSpacing);
    // The equal stretches above and below the controls keep them centred vertically.
    layout->addStretch(1);
    for (QWidget* control : controls)
        layout->addWidget(control, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return widget;
}

} // namespace

// The rights of the removed accounts go too, so a new account of an old
// name starts with only the rights it is given.
const QString ClearDataBatch = QStringLiteral("delete from customer"
                                              "@#@delete from UserType"
                                              "@#@delete from Alam"
                                              "@#@delete from DiyRemark"
                                              "@#@delete from Oper where OperName<>'Admin' "
                                              "@#@delete from authority where OperName<>'Admin' "
                                              "@#@update Oper set operPass='' ");

QString SafetyCopyFileName()
{
    // Every restore and every clear writes over this one file, so only the latest safety copy is
    // kept.
    return AppPath + QStringLiteral("tmpData.dat");
}

TFormDataMgr::TFormDataMgr(QWidget* parent)
    : TFormDialog(parent)
{
    setObjectName(QStringLiteral("FormDataMgr"));
    setWindowTitle(QStringLiteral("数据维护"));
    setFixedSize(ClientSize);

    // Made page by page: tabbing follows the order of making.
    ts1 = createBackupPage();
    ts2 = createRestorePage();
    ts3 = createClearPage();
    pgc1 = named(new QTabWidget, "pgc1");
    pgc1->addTab(ts1, QStringLiteral("数据备份"));
    pgc1->addTab(ts2, QStringLiteral("数据恢复"));
    pgc1->addTab(ts3, QStringLiteral("数据清除"));
    // Backup and restore copy the local database file; a server has none.
    const bool localFile = !IsServerDatabase();
    // Hiding a tab does not change the current page, so a server setup selects the clear page
    // explicitly.
    pgc1->setTabVisible(pgc1->indexOf(ts1), localFile);
    pgc1->setTabVisible(pgc1->indexOf(ts2), localFile);
    if (!localFile)
        pgc1->setCurrentWidget(ts3);
    // This is connected after the pages are set up, so selecting the clear page above does not
    // reach pageChanged.
    connect(pgc1, &QTabWidget::currentChanged, this, &TFormDataMgr::pageChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc1);
}

QWidget* TFormDataMgr::createBackupPage()
{
    btnSave = commandButton(QStringLiteral("备份"), "btnSave", this, &TFormDataMgr::btnSaveClick);
    btnSave->setFixedSize(CommandButtonSize);
    const TAutoBackupSettings backups = ReadAutoBackupSettings();
    chkAutoBackup = named(new QCheckBox(QStringLiteral("自动备份")), "chkAutoBackup");
    chkAutoBackup->setChecked(backups.Enabled);
    connect(chkAutoBackup, &QCheckBox::clicked, this, &TFormDataMgr::chkAutoBackupClick);
    edtBackupDir = named(new QLineEdit(QDir::toNativeSeparators(backups.Folder)), "edtBackupDir");
    edtBackupDir->setReadOnly(true);
    QWidget* backupDir = row({buddyLabel(QStringLiteral("备份位置："), edtBackupDir, "lblBackupDir"), edtBackupDir});
    // The row is the client width less one PageSpacing on each side: 392 - 2 × 16 = 360.
    backupDir->setFixedWidth(ClientSize.width() - 2 * PageSpacing);
    return page("ts1", {btnSave, chkAutoBackup, backupDir});
}

QWidget* TFormDataMgr::createRestorePage()
{
    lvBackups = named(new QTreeWidget, "lvBackups");
    lvBackups->setRootIsDecorated(false);
    lvBackups->setHeaderLabels(
        {QStringLiteral("备份时间"), QStringLiteral("大小"), QStringLiteral("客户数"), QStringLiteral("提醒数")});
    lvBackups->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    btnRestoreBackup =
        commandButton(QStringLiteral("恢复所选备份"), "btnRestoreBackup", this, &TFormDataMgr::btnRestoreBackupClick);
    // Enabled only while an item is current. The list stays empty until the page is first shown.
    btnRestoreBackup->setEnabled(false);
    connect(lvBackups, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { btnRestoreBackup->setEnabled(current != nullptr); });
    // Activating an item (double-click or Enter) restores the current item, the same as the button
    // does.
    connect(lvBackups, &QTreeWidget::itemActivated, this, &TFormDataMgr::btnRestoreBackupClick);
    btnAdd = commandButton(QStringLiteral("恢复"), "btnAdd", this, &TFormDataMgr::btnAddClick);
    btnAdd->setFixedSize(CommandButtonSize);

    auto* restorePage = named(new QWidget, "ts2");
    auto* layout = new QVBoxLayout(restorePage);
    layout->addWidget(buddyLabel(QStringLiteral("自动备份(最新的在前)："), lvBackups, "lblBackups"));
    layout->addWidget(lvBackups, 1);
    layout->addWidget(
        row({btnRestoreBackup,
             buddyLabel(QStringLiteral("其他备份文件："), btnAdd, "lblOtherFile", RightAlignedCaption), btnAdd}));
    return restorePage;
}

QWidget* TFormDataMgr::createClearPage()
{
    Label1 = named(new QLabel(QStringLiteral("此操作将清除系统所有数据,慎用!")), "Label1");
    Button1 = commandButton(QStringLiteral("清除"), "Button1", this, &TFormDataMgr::Button1Click);
    Button1->setFixedSize(CommandButtonSize);
    return page("ts3", {Label1, Button1});
}

// The keyboard starts on the page's command rather than in the folder's text.
void TFormDataMgr::FormShow()
{
    (pgc1->currentWidget() == ts3 ? Button1 : btnSave)->setFocus();
}

void TFormDataMgr::btnSaveClick()
{
    const QString fileName = SelectSaveFile(this, DataFileFilter);
    if (fileName.isEmpty())
        return;
    // DbBackup raises EDBException on failure, so the success message appears only after the
    // backup has completed.
    DbBackup(fileName + QStringLiteral(".dat"));
    ShowInfo(QStringLiteral("备份成功!"));
}

// A failed write leaves the box showing what Config.ini holds.
void TFormDataMgr::chkAutoBackupClick(bool checked)
{
    try {
        WriteAutoBackupEnabled(checked);
    } catch (const Exception&) {
        chkAutoBackup->setChecked(ReadAutoBackupSettings().Enabled);
        // The exception is rethrown after the box is reset, so the failure is still reported.
        throw;
    }
}

void TFormDataMgr::pageChanged()
{
    // std::exchange returns the old flag and sets it, so the list is filled only on the first
    // visit; later visits keep that first listing.
    if (pgc1->currentWidget() == ts2 && !std::exchange(m_backupsListed, true))
        fillBackupList();
}

void TFormDataMgr::fillBackupList()
{
    const QLocale locale;
    for (const TAutoBackupFile& backup : ListAutoBackups(ReadAutoBackupSettings().Folder)) {
        // Each backup file is opened read-only to count its rows, which is why the list is filled
        // only on demand.
        const TBackupCounts counts = CountBackupRows(backup.FileName);
        auto* item = new QTreeWidgetItem(lvBackups,
                                         {backup.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                          locale.formattedDataSize(backup.Size), countText(counts.Customers),
                                          countText(counts.Reminders)});
        item->setData(TimeColumn, Qt::UserRole, backup.FileName);
        for (int column : {SizeColumn, CustomersColumn, RemindersColumn})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // When there are no backups, topLevelItem(0) is null, so no item is current and the restore
    // button stays disabled.
    lvBackups->setCurrentItem(lvBackups->topLevelItem(0));
}

void TFormDataMgr::btnAddClick()
{
    // The confirmation comes before the file dialog; cancelling either one changes nothing.
    if (!AskYesNo(RestoreQuestion))
        return;
    const QString fileName = SelectOpenFile(this, DataFileFilter);
    if (!fileName.isEmpty())
        restoreFrom(fileName);
}

void TFormDataMgr::btnRestoreBackupClick()
{
    const QTreeWidgetItem* chosen = lvBackups->currentItem();
    if (chosen && AskYesNo(RestoreQuestion))
        restoreFrom(chosen->data(TimeColumn, Qt::UserRole).toString());
}

// Restores from a chosen file after a safety copy of the current database.
void TFormDataMgr::restoreFrom(const QString& fileName)
{
    // Restoring from the safety copy itself: set it aside first, or the new
    // safety copy would replace the very file to restore.
    QTemporaryDir aside;
    QString source = fileName;
    // Canonical paths compare the actual files, so a link or another spelling of the safety copy's
    // name is also recognised. The temporary directory and its copy are removed when the method
    // returns, after the restore.
    if (QFileInfo(fileName).canonicalFilePath() == QFileInfo(SafetyCopyFileName()).canonicalFilePath()) {
        source = aside.filePath(QStringLiteral("restore.dat"));
        if (!QFile::copy(fileName, source))
            throw EDBException(QStringLiteral("%1：无法读取").arg(QDir::toNativeSeparators(fileName)), RestoreSummary,
                               QString());
    }
    // If the safety copy fails it throws, and nothing has been restored.
    DbBackup(SafetyCopyFileName());
    // Restore checks the source before closing the connection, so a refused file leaves the
    // current database open and unchanged.
    DbRestore(source);
    WriteAppLog(QStringLiteral("数据恢复！"));
    ShowInfo(QStringLiteral("数据恢复成功!"));
    // The dialog closes only on success; a raised failure leaves it open.
    close();
}

void TFormDataMgr::Button1Click()
{
    if (!AskYesNo(QStringLiteral("你确定要清除数据吗？你做的操作将无法还原！")))
        return;
    // In server mode DbBackup returns without writing anything, so only a local database gets this
    // safety copy.
    DbBackup(SafetyCopyFileName());
    // The whole batch runs as one transaction: either every statement applies or none does.
    DbExecute(ClearDataBatch);
    WriteAppLog(QStringLiteral("系统初始化！"));
    ShowInfo(QStringLiteral("清除成功,请重启软件!"));
    // m_cleared is read through DataCleared after exec returns.
    m_cleared = true;
    close();
}

bool ShowDataMaintenance()
{
    TFormDataMgr form;
    form.exec();
    return form.DataCleared();
}

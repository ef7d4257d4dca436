#include "datamaintenancewindow.h"

#include "common/applog.h"
#include "common/exceptions.h"
#include "common/globals.h"
#include "common/messages.h"
#include "common/namedcontrols.h"
#include "dbaccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

const QString DataFileFilter = QStringLiteral("数据文件 (*.dat)");
const QSize ClientSize(392, 266);
const int PageSpacing = 16;

// A page with its controls centred one above the other.
QWidget* page(const char* name, const QList<QWidget*>& controls)
{
    auto* widget = named(new QWidget, name);
    auto* layout = new QVBoxLayout(widget);
    layout->setSpacing(PageSpacing);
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
    return AppPath + QStringLiteral("tmpData.dat");
}

TFormDataMgr::TFormDataMgr(QWidget* parent)
    : TFormDialog(parent)
{
    setObjectName(QStringLiteral("FormDataMgr"));
    setWindowTitle(QStringLiteral("数据维护"));
    setFixedSize(ClientSize);

    btnSave = commandButton(QStringLiteral("备份"), "btnSave", this, &TFormDataMgr::btnSaveClick);
    btnAdd = commandButton(QStringLiteral("恢复"), "btnAdd", this, &TFormDataMgr::btnAddClick);
    Button1 = commandButton(QStringLiteral("清除"), "Button1", this, &TFormDataMgr::Button1Click);
    for (QPushButton* button : {btnSave, btnAdd, Button1})
        button->setFixedSize(CommandButtonSize);
    Label1 = named(new QLabel(QStringLiteral("此操作将清除系统所有数据,慎用!")), "Label1");

    ts1 = page("ts1", {btnSave});
    ts2 = page("ts2", {btnAdd});
    ts3 = page("ts3", {Label1, Button1});
    pgc1 = named(new QTabWidget, "pgc1");
    pgc1->addTab(ts1, QStringLiteral("数据备份"));
    pgc1->addTab(ts2, QStringLiteral("数据恢复"));
    pgc1->addTab(ts3, QStringLiteral("数据清除"));
    // Backup and restore copy the local database file; a server has none.
    const bool localFile = !IsServerDatabase();
    pgc1->setTabVisible(pgc1->indexOf(ts1), localFile);
    pgc1->setTabVisible(pgc1->indexOf(ts2), localFile);
    if (!localFile)
        pgc1->setCurrentWidget(ts3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pgc1);
}

void TFormDataMgr::btnSaveClick()
{
    const QString fileName = SelectSaveFile(this, DataFileFilter);
    if (fileName.isEmpty())
        return;
    DbBackup(fileName + QStringLiteral(".dat"));
    ShowInfo(QStringLiteral("备份成功!"));
}

void TFormDataMgr::btnAddClick()
{
    if (!AskYesNo(QStringLiteral("你确定要恢复数据吗？你做的操作可能会覆盖最新的数据！")))
        return;
    const QString fileName = SelectOpenFile(this, DataFileFilter);
    if (fileName.isEmpty())
        return;
    // Restoring from the safety copy itself: set it aside first, or the new
    // safety copy would replace the very file to restore.
    QTemporaryDir aside;
    QString source = fileName;
    if (QFileInfo(fileName).canonicalFilePath() == QFileInfo(SafetyCopyFileName()).canonicalFilePath()) {
        source = aside.filePath(QStringLiteral("restore.dat"));
        if (!QFile::copy(fileName, source))
            throw EDBException(QStringLiteral("%1：无法读取").arg(QDir::toNativeSeparators(fileName)),
                               QStringLiteral("数据库恢复失败！"), QString());
    }
    DbBackup(SafetyCopyFileName());
    DbRestore(source);
    WriteAppLog(QStringLiteral("数据恢复！"));
    ShowInfo(QStringLiteral("数据恢复成功!"));
    close();
}

void TFormDataMgr::Button1Click()
{
    if (!AskYesNo(QStringLiteral("你确定要清除数据吗？你做的操作将无法还原！")))
        return;
    DbBackup(SafetyCopyFileName());
    DbExecute(ClearDataBatch);
    WriteAppLog(QStringLiteral("系统初始化！"));
    ShowInfo(QStringLiteral("清除成功,请重启软件!"));
    m_cleared = true;
    close();
}

bool ShowDataMaintenance()
{
    TFormDataMgr form;
    form.exec();
    return form.DataCleared();
}

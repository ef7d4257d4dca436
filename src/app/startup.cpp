#include "startup.h"

#include "appdirectory.h"
#include "autobackupschedule.h"
#include "common/exceptionhandler.h"
#include "common/exceptions.h"
#include "common/globals.h"
#include "common/messages.h"
#include "config.h"
#include "customers/customer.h"
#include "customers/usertype.h"
#include "data/dbaccess.h"
#include "data/schema.h"
#include "data/serverwindow.h"
#include "mainwindow/mainwindow.h"
#include "operators/loginoper.h"
#include "reminders/alam.h"
#include "singleinstance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Set when the program keeps its files in the operator's data folder.
bool InUserDataFolder = false;

// An installed program starts on a new local database of its own, since no
// build made one for it. Answers whether the database is there.
bool provideUserDatabase()
{
    const QString fileName = AppPath + QStringLiteral("data.dat");
    if (!InUserDataFolder || DbMode != TDbMode::LocalFile || QFileInfo::exists(fileName))
        return true;
    try {
        CreateSqliteDatabase(fileName);
    } catch (const Exception& error) {
        ShowError(error.Message);
        return false;
    }
    return true;
}

// Connects, or tells the operator why not.
bool ConnectDatabase()
{
    try {
        DbAccess->Connect();
    } catch (const EHostNotFound& failure) {
        ShowInfo(failure.Message);
    } catch (const Exception& failure) {
        ExceptionHandler->ReportException(failure);
    }
    return DbAccess->IsConnected();
}

} // namespace

void UnitStartup(const QString& applicationDirectory)
{
    ExceptionHandler = new TKespException;
    const QString appDirectory = ChooseAppDirectory(applicationDirectory);
    InUserDataFolder = appDirectory != applicationDirectory;
    if (InUserDataFolder)
        QDir().mkpath(appDirectory);
    SetAppPath(appDirectory);
    CreateDomainObjects();
    AppConfig = new TConfig;
}

void CreateDomainObjects()
{
    LoginOper = new TLoginOper;
    UserType = new TUserType;
    Customer = new TCustomer;
    Alam = new TAlam;
}

void FreeDomainObjects()
{
    delete Alam;
    Alam = nullptr;
    delete Customer;
    Customer = nullptr;
    delete UserType;
    UserType = nullptr;
    delete LoginOper;
    LoginOper = nullptr;
}

int MainSequence(bool startMinimised)
{
    // A second start on the same application directory only brings the running program to the front.
    TSingleInstance instance(AppPath);
    if (!instance.Claim())
        return 0;
    QObject::connect(&instance, &TSingleInstance::ActivationRequested, [] {
        if (FormMain)
            FormMain->ShowAndRaise();
    });

    DbMode = AppConfig->ReadDbMode();
    if (!provideUserDatabase())
        return 1;
    if (!DbAccess)
        DbAccess = new TDbAccess;

    int exitCode = 0;
    if (ConnectDatabase()) {
        TFormMain mainWindow;
        FormMain = &mainWindow;
        if (mainWindow.FormShow()) {
            TAutoBackupSchedule backups;
            backups.Start();
            // Hidden in the tray, the window is not the last one a pop-up or a
            // dialog leaves open: the program ends when the window closes.
            QApplication::setQuitOnLastWindowClosed(false);
            QObject::connect(&mainWindow, &TFormMain::Closed, [] { QCoreApplication::exit(0); });
            mainWindow.ShowAtStart(startMinimised);
            exitCode = QApplication::exec();
            QApplication::setQuitOnLastWindowClosed(true);
            // The window goes first: the operator does not wait for the last backup.
            mainWindow.hide();
            backups.Finish();
        }
        FormMain = nullptr;
    } else if (DbMode == TDbMode::Server) {
        ShowServerSettings();
    }

    delete DbAccess;
    DbAccess = nullptr;
    return exitCode;
}

void UnitShutdown()
{
    delete AppConfig;
    AppConfig = nullptr;
    FreeDomainObjects();
    AppPath.clear();
    ConfigPath.clear();
    delete ExceptionHandler;
    ExceptionHandler = nullptr;
}

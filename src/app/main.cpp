/*
 * Builds the application, loads its translations, starts up from the executable's folder, runs the
 * main sequence, then shuts down and returns its exit code.
 */
#include "app/qttranslations.h"
#include "app/startup.h"
#include "common/exceptionhandler.h"
#include "mainwindow/autostart.h"

int main(int argc, char** argv)
{
    TKespApplication app(argc, argv);
    // Names the operator's data folder: ~/.local/share/kesp.
    QCoreApplication::setApplicationName(QStringLiteral("kesp"));
    LoadQtTranslations();
    UnitStartup(QApplication::applicationDirPath());
    // Starts minimised when the start-minimised option is among the arguments.
    const int exitCode = MainSequence(QCoreApplication::arguments().contains(StartMinimisedOption));
    UnitShutdown();
    return exitCode;
}

/*
 * Collects the Qt Test classes that other files register during static initialization, then runs
 * each one through QTest::qExec. A per-engine class is run twice, on SQLite and then on
 * PostgreSQL, and CurrentTestEngine reports the engine of the run in progress. Because the
 * executable also serves as a worker process, main hands off to the worker dispatcher before any
 * test setup. The failures of all runs add up to one exit code.
 */
#include "testregistry.h"
#include "workers.h"

#include "common/exceptionhandler.h"
#include "common/messages.h"

#include <QStringList>
#include <QTest>
#include <QVector>

#include <cstdio>
#include <memory>

namespace {

struct Registration
{
    const char* name;
    TestFactory factory;
    bool perEngine;
};

// A function-local static, so registrations made from other files' static initializers find the
// list built whatever order the files are initialized in.
QVector<Registration>& registrations()
{
    static QVector<Registration> list;
    return list;
}

TestEngine currentEngine = TestEngine::None;

} // namespace

int RegisterTest(const char* name, TestFactory factory, bool perEngine)
{
    registrations().append({name, std::move(factory), perEngine});
    // The count returned only gives the registering static variable a value.
    return registrations().size();
}

TestEngine CurrentTestEngine()
{
    return currentEngine;
}

int main(int argc, char** argv)
{
    TKespApplication app(argc, argv);
    const int workerExit = RunWorkerIfAsked(argc, argv);
    if (workerExit >= 0)
        return workerExit;
    TKespException handler;
    ExceptionHandler = &handler;
    MessageTesting::begin();

    // "-kespclass Name" runs that class alone; Qt Test sees the other arguments.
    QStringList arguments = QCoreApplication::arguments();
    QString onlyClass;
    // Index 0 is the program path, so only a real option position counts.
    const qsizetype classOption = arguments.indexOf(QStringLiteral("-kespclass"));
    // Without a following name, the option stays in the list and Qt Test receives it.
    if (classOption > 0 && classOption + 1 < arguments.size()) {
        onlyClass = arguments.at(classOption + 1);
        arguments.remove(classOption, 2);
    }

    int failures = 0;
    int ran = 0;
    for (const Registration& registration : registrations()) {
        if (!onlyClass.isEmpty() && onlyClass != QLatin1String(registration.name))
            continue;
        ++ran;
        const QVector<TestEngine> engines = registration.perEngine
            ? QVector<TestEngine>{TestEngine::Sqlite, TestEngine::Postgres}
            : QVector<TestEngine>{TestEngine::None};
        for (TestEngine engine : engines) {
            currentEngine = engine;
            if (engine != TestEngine::None)
                std::printf("=== %s on %s\n", registration.name,
                            engine == TestEngine::Sqlite ? "SQLite" : "PostgreSQL");
            // A new test object for each engine, so no member state carries over from the SQLite
            // run to the PostgreSQL run.
            std::unique_ptr<QObject> test(registration.factory());
            failures += QTest::qExec(test.get(), arguments);
            MessageTesting::begin();
        }
    }
    ExceptionHandler = nullptr;
    // Reached when -kespclass names no registered class, or when nothing registered at all.
    if (ran == 0) {
        std::fprintf(stderr, "no test class %s\n", qPrintable(onlyClass));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

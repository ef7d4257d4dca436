#include "guitest.h"
#include "testregistry.h"

#include "app/qttranslations.h"
#include "common/messages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// Qt's own texts follow the program's language: a question box answers 是 and
// 否, the file dialog calls a folder 文件夹. Without Qt's translations on the
// machine the program still runs, its buttons in Qt's English.
class TestQtTranslations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void questionBoxSpeaksChinese_data();
    void questionBoxSpeaksChinese();

private:
    QLocale m_locale;
};

void TestQtTranslations::init()
{
    m_locale = QLocale();
}

void TestQtTranslations::cleanup()
{
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QLocale::setDefault(m_locale);
    MessageTesting::begin();
}

void TestQtTranslations::questionBoxSpeaksChinese_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::newRow("Qt's translations") << true << "是"
                                       << "否";
    QTest::newRow("no translations") << false << "Yes"
                                     << "No";
    // clang-format on
}

void TestQtTranslations::questionBoxSpeaksChinese()
{
    QFETCH(bool, installed);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    QTemporaryDir empty;
    QCOMPARE(LoadQtTranslations(installed ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : empty.path()),
             installed);
    QCOMPARE(QLocale().name(), QStringLiteral("zh_CN"));
    QCOMPARE(QFileIconProvider().type(QFileInfo(empty.path())), QStringLiteral("文件夹"));

    QStringList captions;
    OnNextModal([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QVERIFY(box);
        // Access keys are left out: "是(&Y)" reads 是.
        const QRegularExpression accessKey(QStringLiteral("\\(&.\\)|&"));
        for (QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No})
            captions.append(box->button(button)->text().remove(accessKey));
        box->button(QMessageBox::No)->click();
    });
    MessageTesting::end();
    QVERIFY(!AskYesNo(QStringLiteral("确认退出程序吗?")));
    QCOMPARE(captions, (QStringList{yes, no}));
}

KESP_TEST(TestQtTranslations)
#include "testqttranslations.moc"

/*
 * Drives the import windows as shown on screen. TestImportMapping builds TFormImportMapping from a
 * fixed preview and checks several things: the combo box presets, focus and tab order, the message
 * OK shows for an ambiguous mapping, and the TImportOptions the window returns. TestImportCommand
 * writes a bad file and points the next file choice at it. It then checks that
 * ImportCustomersFromFile shows the reader's error without opening a modal window and stores no
 * customer.
 */
#include "customerfixture.h"
#include "guitest.h"

#include "common/messages.h"
#include "data/dbaccess.h"
#include "import/importcommand.h"
#include "import/importmappingwindow.h"
#include "spreadsheet/sheetreader.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// ▲会员号码 still presets to field 1, 客户名 matches no title, 所属类别 presets to the category and 电话
// presets to field 3.
const TSheetPreview Preview{
    {"▲会员号码", "客户名", "所属类别", "电话"},
    {{"007", "张三", "零售", "13800138000"}},
};

} // namespace

// The mapping window: presets from the header, what OK refuses, the options it gives.
class TestImportMapping : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void presetsAndKeyboardOrder()
    {
        fixture->setTitles({{1, "会员号码"}, {2, "会员姓名"}, {3, "电话"}});
        fixture->addCategory(QStringLiteral("零售"));
        TFormImportMapping window(QStringLiteral("/tmp/客户.xlsx"), Preview);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The list holds the field titles in order, then the category entry, then the not-imported
        // entry.
        QCOMPARE(ItemTexts(Child<QComboBox>(&window, "cbbColumn1")),
                 (QStringList{"会员号码", "会员姓名", "电话", "所属类别", "(不导入)"}));
        QStringList chosen;
        for (const char* name : {"cbbColumn1", "cbbColumn2", "cbbColumn3", "cbbColumn4"})
            chosen.append(Child<QComboBox>(&window, name)->currentText());
        QCOMPARE(chosen, (QStringList{"会员号码", "(不导入)", "所属类别", "电话"}));
        QCOMPARE(QApplication::focusWidget(), Child<QComboBox>(&window, "cbbColumn1"));
        const QStringList tabs = TabOrder(&window);
        // OK and Cancel are the last two stops of the tab chain.
        QCOMPARE(tabs.mid(tabs.size() - 2), (QStringList{"btnOK", "btnCancel"}));

        const TImportOptions options = window.Options();
        QCOMPARE(options.targets, (QVector<int>{1, NotImported, CategoryTarget, 3}));
        // 零售 is the only category added, and it becomes the default.
        QCOMPARE(options.defaultCategory, QStringLiteral("零售"));
        QCOMPARE(options.duplicates, DuplicateRule::Skip);
    }

    void okRefusesAmbiguousMappings_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("message");
        QTest::newRow("one field twice") << QStringList{"会员号码", "会员号码", "所属类别", "电话"}
                                         << "会员号码 只能选给一列!";
        QTest::newRow("category twice") << QStringList{"会员号码", "所属类别", "所属类别", "(不导入)"}
                                        << "所属类别 只能选给一列!";
        QTest::newRow("no field") << QStringList{"(不导入)", "(不导入)", "所属类别", "(不导入)"}
                                  << "请至少选择一列导入到客户信息!";
        // clang-format on
    }

    void okRefusesAmbiguousMappings()
    {
        QFETCH(QStringList, choices);
        QFETCH(QString, message);
        fixture->setTitles({{1, "会员号码"}, {2, "会员姓名"}, {3, "电话"}});
        TFormImportMapping window(QStringLiteral("/tmp/客户.csv"), Preview);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int column = 0; column < choices.size(); ++column) {
            auto* box = Child<QComboBox>(&window, qPrintable(QStringLiteral("cbbColumn%1").arg(column + 1)));
            box->setCurrentIndex(box->findText(choices.at(column)));
        }
        ClickOK(&window);
        QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), message}}));
        // A refused OK leaves the window open, so the options can still be changed.
        QVERIFY(window.isVisible());

        ClickRadio(&window, QStringLiteral("更新已有客户的导入项"));
        QCOMPARE(window.Options().duplicates, DuplicateRule::Update);
    }
};

KESP_DB_TEST(TestImportMapping)

// The command refuses a bad file with the reader's message before any window opens.
class TestImportCommand : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void badFileShowsWhyAndChangesNothing_data()
    {
        // Rows as a table: one case a line, its values in columns.
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a spreadsheet") << "客户.pdf" << QByteArray("%PDF-1.4") << NotASpreadsheetMessage;
        QTest::newRow("header only") << "客户.csv" << QByteArray("会员号码,会员姓名\r\n")
                                     << "表格中只有标题行，没有可以导入的客户!";
        // clang-format on
    }

    void badFileShowsWhyAndChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        // The next file choice returns this path without asking.
        MessageTesting::setNextFileName(file.fileName());

        // ImportCustomersFromFile returns false, and no modal window appears, because the reader
        // refuses the file first.
        QVERIFY(!OpensModal([&file] { QVERIFY(!ImportCustomersFromFile(nullptr)); }));
        QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("错误"), message}}));
        QCOMPARE(DbQueryInteger(QStringLiteral("select count(*) from Customer")), 0);
    }
};

KESP_DB_TEST(TestImportCommand)
#include "testimportwindows.moc"

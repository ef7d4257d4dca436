/*
 * Tests the customer page of the main window after a login: the category tree, the grid, querying
 * and quick search, the customer and category commands, field titles, export, import, and the
 * commands each right shows. init seeds three field titles, three categories and three customers,
 * and keeps each customer's key by name in m_keys. Each test opens the window through
 * openMainWindow, and cleanup destroys the window before the fixture. The helpers find controls by
 * object name under the window and drive them with real mouse, key, menu and focus events. A
 * dialog is handled by registering a DriveNextModal callback before the click that opens it. In
 * the grid, column 0 holds the key, column 1 the category and column 3 the name.
 */
#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "common/messages.h"
#include "common/waitingpanel.h"
#include "controls/stringgrid.h"
#include "customers/customer.h"
#include "customers/fieldtitles.h"
#include "data/dbaccess.h"
#include "data/sqltext.h"
#include "mainwindow/customerpage.h"
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

const QString Retail = QStringLiteral("零售");
const QString Wholesale = QStringLiteral("批发");
const QString Prospects = QStringLiteral("潜在");

// The commands step 9 of the window's show sets by right.
const QStringList RightsCommands{"NAddType",     "NModType",      "NDelType", "NOper",        "NData",  "btnAdd",
                                 "NAddCustomer", "NAddCustomer2", "btnMod",   "NModCustomer", "btnDel", "NDelCustomer",
                                 "btnDIY",       "btnExcel",      "NExcel",   "btnImport"};

} // namespace

// The customer page and the loading steps of the main window's show, after a
// real login, on both engines. Three customers: 张三 and 李四 in 零售, 王五
// in 批发; the category 潜在 has none.
class TestCustomerPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showLoadsThePage();
    void query_data();
    void query();
    void quickSearchAsYouType();
    void allFieldsQueryHasNoCondition();
    void newCustomerGoesToTheEnd_data();
    void newCustomerGoesToTheEnd();
    void modifyUpdatesTheCurrentRow();
    void deleteRemovesTheCurrentRow();
    void modifyAndDeleteNeedACustomer();
    void newAndDeleteCategory();
    void categoryTreeImages();
    void renameCategoryInPlace_data();
    void renameCategoryInPlace();
    void fieldTitlesChangeColumnsAndSearchFields();
    void exportWritesTheGrid();
    void importAddsCustomersAndReports();
    void commandsFollowRights_data();
    void commandsFollowRights();

private:
    // Logs in as the given operator and opens the window into m_window; AdminName is the default.
    void openMainWindow(const QString& oper = AdminName) { OpenMainWindow(m_window, oper); }
    template <typename T>
    T* control(const char* name) const
    {
        // Looks up the named control among the window's children.
        return Child<T>(m_window.get(), name);
    }
    TKespStringGrid* grid() const { return control<TKespStringGrid>("StringGrid1"); }
    QTreeWidget* tree() const { return control<QTreeWidget>("tv1"); }
    // The status panel shows the count as "当前客户记录数:N".
    QString count() const { return control<QLabel>("statPanel1")->text(); }
    QStringList column(int col) const { return GridColumn(*grid(), col); }
    // The names in the rows the grid shows.
    QStringList shownNames() const;
    QTreeWidgetItem* node(const QString& text) const;
    void clickNode(const QString& text);
    // As the operator does it: a click, then the double-click.
    void doubleClickRow(int row);
    // Clicks the item in its pop-up menu.
    void choose(const char* item);
    // Whether a right-click on the view opens its pop-up menu.
    bool popsUp(QAbstractItemView* view, const char* menu);

    std::unique_ptr<CustomerFixture> m_fixture;
    std::unique_ptr<TFormMain> m_window;
    // Maps a customer's name to the key returned when init added it; it is cleared on each init,
    // because every fixture makes new keys.
    QMap<QString, QString> m_keys;
};

void TestCustomerPage::init()
{
    MessageTesting::takeShown();
    m_fixture = std::make_unique<CustomerFixture>();
    REQUIRE_DATABASE(m_fixture->db);
    m_fixture->setTitles({{1, QStringLiteral("号码")}, {2, QStringLiteral("姓名")}, {5, QStringLiteral("QQ")}});
    const int retail = m_fixture->addCategory(Retail);
    const int wholesale = m_fixture->addCategory(Wholesale);
    m_fixture->addCategory(Prospects);
    m_keys.clear();
    m_keys[QStringLiteral("张三")] = m_fixture->addCustomer(retail, {{1, "A001"}, {2, "张三"}, {5, "8881"}});
    m_keys[QStringLiteral("李四")] = m_fixture->addCustomer(retail, {{1, "A002"}, {2, "李四"}, {5, "1234"}});
    m_keys[QStringLiteral("王五")] = m_fixture->addCustomer(wholesale, {{1, "B001"}, {2, "王五"}, {5, "9888"}});
}

void TestCustomerPage::cleanup()
{
    m_window.reset();
    m_fixture.reset();
}

QTreeWidgetItem* TestCustomerPage::node(const QString& text) const
{
    // Searches at every depth for an exact text, so both the root and the categories can be found.
    const QList<QTreeWidgetItem*> found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // value(0) gives a null pointer when nothing matches, which lets tests check that a category
    // is gone.
    return found.value(0);
}

void TestCustomerPage::clickNode(const QString& text)
{
    QTreeWidgetItem* item = node(text);
    // QVERIFY2 returns only from this helper; the caller carries on after a missing node.
    QVERIFY2(item, qPrintable(text));
    // The click lands on the centre of the item's rectangle, in viewport coordinates.
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(item).center());
}

void TestCustomerPage::doubleClickRow(int row)
{
    // Grid rows count the header as row 0, while the model has no header row, so row - 1 is used:
    // doubleClickRow(3) hits model row 2, which is 王五. Column 3 is the name cell.
    const QPoint cell = grid()->visualRect(grid()->model()->index(row - 1, 3)).center();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, cell);
}

void TestCustomerPage::choose(const char* item)
{
    ChooseFromMenu(control<QAction>(item));
}

bool TestCustomerPage::popsUp(QAbstractItemView* view, const char* menu)
{
    // A mouse-reason context event at (5, 5) in the viewport, with the matching global position,
    // as a right-click sends it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(view->viewport(), &event);
    auto* popup = control<QMenu>(menu);
    const bool shown = popup->isVisible();
    // Closed after reading, so the next call starts with the menu hidden.
    popup->close();
    return shown;
}

void TestCustomerPage::showLoadsThePage()
{
    openMainWindow();
    QTreeWidgetItem* root = tree()->topLevelItem(0);
    // One root holds every category.
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QCOMPARE(root->text(0), QStringLiteral("客户类别"));
    QVERIFY(root->isExpanded());
    // The three categories appear in the order init added them, so child 1 is 批发.
    QCOMPARE(root->childCount(), 3);
    QCOMPARE(root->child(1)->text(0), Wholesale);
    QCOMPARE(tree()->toolTip(), CategoryTreeHint);

    auto* fields = control<QComboBox>("cbbQuery");
    // "全部字段" is followed by the three titles init set, in field order, which puts QQ at index 3.
    QCOMPARE(fields->count(), 4);
    QCOMPARE(fields->itemText(0), QStringLiteral("全部字段"));
    QCOMPARE(fields->itemText(3), QStringLiteral("QQ"));
    QCOMPARE(fields->currentIndex(), 0);

    // Row 0 of the grid holds the headers: key, category, the three titles, then the account.
    QCOMPARE(grid()->RowTexts(0), (QStringList{"sGUID", "所属类别", "号码", "姓名", "QQ", "操作账号"}));
    // A width of 0 hides the key column, while its cells still hold the keys.
    QCOMPARE(grid()->ColWidths(0), 0);
    QCOMPARE(column(3), (QStringList{"张三", "李四", "王五"}));
    QCOMPARE(column(0), (QStringList{m_keys["张三"], m_keys["李四"], m_keys["王五"]}));
    QCOMPARE(count(), QStringLiteral("当前客户记录数:3"));
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

void TestCustomerPage::query_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("category");
    // category is the node clicked or selected ("" selects none), field is the index in cbbQuery,
    // and how tells whether a tree click, Return or the button runs the query.
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("root lists every category")
        << "客户类别" << "" << 0 << "tree" << QStringList{"张三", "李四", "王五"};
    QTest::newRow("one category") << Retail << "" << 1 << "tree" << QStringList{"张三", "李四"};
    // An empty list still shows one row with an empty name, written {""}.
    QTest::newRow("category without customers") << Prospects << "" << 0 << "tree" << QStringList{""};
    QTest::newRow("search within a category") << Retail << "李" << 2 << "tree" << QStringList{"李四"};
    // Field 3 (QQ) is ignored while the search is empty, so all of 批发 is shown.
    QTest::newRow("empty search ignores the field") << Wholesale << "" << 3 << "button" << QStringList{"王五"};
    // "888" in QQ matches 8881 and 9888, across every category.
    QTest::newRow("search field chosen") << "" << "888" << 3 << "enter" << QStringList{"张三", "王五"};
    // "%" must not act as a wildcard, so it matches no one.
    QTest::newRow("percent is literal") << "" << "%" << 2 << "button" << QStringList{""};
    // clang-format on
}

void TestCustomerPage::query()
{
    QFETCH(QString, category);
    QFETCH(QString, search);
    QFETCH(int, field);
    QFETCH(QString, how);
    QFETCH(QStringList, names);
    openMainWindow();

    control<QLineEdit>("edtQuery")->setText(search);
    control<QComboBox>("cbbQuery")->setCurrentIndex(field);
    // A click on a node runs the query by itself; the other cases only select the node and then
    // start the query.
    if (how == QLatin1String("tree")) {
        clickNode(category);
    } else {
        if (!category.isEmpty())
            node(category)->setSelected(true);
        if (how == QLatin1String("enter"))
            QTest::keyClick(control<QLineEdit>("edtQuery"), Qt::Key_Return);
        else
            QTest::mouseClick(control<QPushButton>("btnQuery"), Qt::LeftButton);
    }
    QCOMPARE(column(3), names);
    // The {""} rows count as 0; in every other row the count is the number of names, for example 1
    // for "search within a category".
    QCOMPARE(count(), QStringLiteral("当前客户记录数:%1").arg(names.first().isEmpty() ? 0 : names.size()));
    // The query showed the waiting panel with its caption and hid it again when done.
    QCOMPARE(FormWaiting->caption(), QStringLiteral("正在查询数据,请稍候..."));
    QVERIFY(!FormWaiting->isVisible());
}

QStringList TestCustomerPage::shownNames() const
{
    // Reads the view's model, which holds only the rows that pass the quick filter, while column
    // reads the grid cells, which keep every loaded row; allFieldsQueryHasNoCondition depends on
    // this difference.
    QStringList names;
    for (int row = 0; row < grid()->model()->rowCount(); ++row)
        names.append(grid()->model()->index(row, 3).data().toString());
    return names;
}

// The loaded rows filter as the operator types, without the waiting panel;
// the count follows, and the first match is the current customer.
void TestCustomerPage::quickSearchAsYouType()
{
    openMainWindow();
    // A marker caption: if any query showed the panel, the caption would change, and the last
    // check would fail.
    FormWaiting->setCaption(QStringLiteral("未显示"));
    auto* edit = control<QLineEdit>("edtQuery");
    auto* fields = control<QComboBox>("cbbQuery");
    QTest::keyClicks(edit, QStringLiteral("zs"));
    // QTRY_COMPARE retries until the filter has applied the typed keys.
    QTRY_COMPARE(shownNames(), QStringList{QStringLiteral("张三")});
    QCOMPARE(count(), QStringLiteral("当前客户记录数:1"));
    // The key in the current row is 张三's, so the first match became the current customer.
    QCOMPARE(grid()->Cells(0, grid()->Row()), m_keys["张三"]);

    QString opened;
    DriveNextModal([&opened](QDialog* dialog) { opened = Child<QLineEdit>(dialog, "edt200002")->text(); });
    // Return on the grid opens the editor for the current customer; the callback only records the
    // name shown.
    QTest::keyClick(grid(), Qt::Key_Return);
    QCOMPARE(opened, QStringLiteral("张三"));

    ReplaceText(edit, QStringLiteral("888"));
    // Changing the field filters again without any retyping: "888" in QQ keeps 张三 and 王五.
    fields->setCurrentIndex(3); // QQ
    QCOMPARE(shownNames(), (QStringList{"张三", "王五"}));
    fields->setCurrentIndex(1); // 号码
    // In 号码 no value contains "888", so no row passes.
    QCOMPARE(shownNames(), QStringList{});
    QCOMPARE(count(), QStringLiteral("当前客户记录数:0"));

    edit->clear();
    QCOMPARE(shownNames(), (QStringList{"张三", "李四", "王五"}));
    QCOMPARE(count(), QStringLiteral("当前客户记录数:3"));
    QCOMPARE(FormWaiting->caption(), QStringLiteral("未显示"));
}

// "全部字段" sends no search condition: every customer is loaded, and the
// typed text then filters them in any column.
void TestCustomerPage::allFieldsQueryHasNoCondition()
{
    openMainWindow();
    control<QLineEdit>("edtQuery")->setText(QStringLiteral("lisi"));
    QTest::mouseClick(control<QPushButton>("btnQuery"), Qt::LeftButton);
    // Customer->SQL holds the text of the last query, which must carry no like condition.
    QVERIFY(!Customer->SQL.contains(QStringLiteral("like"), Qt::CaseInsensitive));
    QCOMPARE(column(3), (QStringList{"张三", "李四", "王五"}));
    // All three rows are loaded, but only 李四 passes the filter on "lisi".
    QCOMPARE(shownNames(), QStringList{QStringLiteral("李四")});
    QCOMPARE(count(), QStringLiteral("当前客户记录数:1"));
}

void TestCustomerPage::newCustomerGoesToTheEnd_data()
{
    // category is clicked before the add ("" clicks none), and save tells whether OK is pressed.
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("names");

    // The new customer is in 零售 and shows whatever the list's filter.
    QTest::newRow("after the list") << "" << true << QStringList{"张三", "李四", "王五", " 新客户 "};
    QTest::newRow("after another category") << Wholesale << true << QStringList{"王五", " 新客户 "};
    QTest::newRow("into an empty list") << Prospects << true << QStringList{" 新客户 "};
    QTest::newRow("cancelled") << Wholesale << false << QStringList{"王五"};
}

void TestCustomerPage::newCustomerGoesToTheEnd()
{
    QFETCH(QString, category);
    QFETCH(bool, save);
    QFETCH(QStringList, names);
    openMainWindow();
    if (!category.isEmpty())
        clickNode(category);
    // Cleared, so the count checked later must have been written again by the add.
    control<QLabel>("statPanel1")->clear();

    DriveNextModal([&](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("新建客户信息"));
        // The cancelled row returns before typing or pressing OK.
        if (!save)
            return;
        TypeText(Child<QLineEdit>(dialog, "edt200002"), QStringLiteral(" 新客户 "));
        ClickOK(dialog);
    });
    QTest::mouseClick(control<QPushButton>("btnAdd"), Qt::LeftButton);

    QCOMPARE(column(3), names);
    QCOMPARE(count(), QStringLiteral("当前客户记录数:%1").arg(names.size()));
    if (save) {
        // The new customer's key is the last one in column 0.
        const QString key = column(0).last();
        QCOMPARE(CustomerFixture::rows(QStringLiteral("select Kesp200002 from Customer where sGUID='%1'").arg(key)),
                 QList<QStringList>{{QStringLiteral(" 新客户 ")}});
        // RowCount() - 1 is the last grid row, because row 0 is the header; its category cell is
        // 零售.
        QCOMPARE(grid()->Cells(1, grid()->RowCount() - 1), Retail);
    }
}

// Through the button and through a double-click on another row.
void TestCustomerPage::modifyUpdatesTheCurrentRow()
{
    openMainWindow();
    // Grid row 2 is the second customer, 李四, since row 1 is the first after the header.
    grid()->SetRow(2);
    DriveNextModal([](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("修改客户信息"));
        auto* name = Child<QLineEdit>(dialog, "edt200002");
        QCOMPARE(name->text(), QStringLiteral("李四"));
        ReplaceText(name, QStringLiteral("李四改"));
        ClickOK(dialog);
    });
    QTest::mouseClick(control<QPushButton>("btnMod"), Qt::LeftButton);
    QCOMPARE(column(3), (QStringList{"张三", "李四改", "王五"}));

    QString shownName;
    // This callback presses nothing, so the double-click must leave the list unchanged.
    DriveNextModal([&](QDialog* dialog) { shownName = Child<QLineEdit>(dialog, "edt200002")->text(); });
    doubleClickRow(3);
    QCOMPARE(shownName, QStringLiteral("王五"));
    QCOMPARE(column(3), (QStringList{"张三", "李四改", "王五"}));
}

void TestCustomerPage::deleteRemovesTheCurrentRow()
{
    openMainWindow();
    // The same question is asked on every attempt.
    const Shown question{{QStringLiteral("确认"), QStringLiteral("确实要删除所选记录吗?")}};
    grid()->SetRow(2);
    // Answering no leaves only the question and deletes nothing.
    MessageTesting::setNextAnswer(false);
    QTest::mouseClick(control<QPushButton>("btnDel"), Qt::LeftButton);
    QCOMPARE(MessageTesting::takeShown(), question);
    QCOMPARE(column(3), (QStringList{"张三", "李四", "王五"}));

    MessageTesting::setNextAnswer(true);
    QTest::mouseClick(control<QPushButton>("btnDel"), Qt::LeftButton);
    // Answering yes shows the question and then the success notice.
    QCOMPARE(MessageTesting::takeShown(), (question + Shown{{QStringLiteral("提示"), QStringLiteral("删除成功！")}}));
    QCOMPARE(column(3), (QStringList{"张三", "王五"}));
    QCOMPARE(count(), QStringLiteral("当前客户记录数:2"));
    QVERIFY(CustomerFixture::rows(QStringLiteral("select sGUID from Customer where sGUID='%1'").arg(m_keys["李四"]))
                .isEmpty());

    // The last customer of a list leaves one empty row.
    clickNode(Wholesale);
    MessageTesting::setNextAnswer(true);
    choose("NDelCustomer");
    // The header plus one empty row.
    QCOMPARE(grid()->RowCount(), 2);
    QCOMPARE(column(3), QStringList{QString()});
    QCOMPARE(count(), QStringLiteral("当前客户记录数:0"));
}

// An empty list: the key cell is empty, so neither command asks or opens anything.
void TestCustomerPage::modifyAndDeleteNeedACustomer()
{
    openMainWindow();
    clickNode(Prospects);
    // OpensModal reports whether the action opened a dialog.
    QVERIFY(!OpensModal([this] { QTest::mouseClick(control<QPushButton>("btnMod"), Qt::LeftButton); }));
    QTest::mouseClick(control<QPushButton>("btnDel"), Qt::LeftButton);
    QVERIFY(MessageTesting::takeShown().isEmpty());
    // All three seeded customers remain.
    QCOMPARE(CustomerFixture::rows(QStringLiteral("select count(*) from Customer")).value(0).value(0),
             QStringLiteral("3"));
}

void TestCustomerPage::newAndDeleteCategory()
{
    openMainWindow();
    // Drives the new-category dialog, where Return accepts the typed name.
    const auto addCategory = [this](const QString& name) {
        DriveNextModal([name](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("新建客户类别"));
            QCOMPARE(Child<QLabel>(dialog, "LabTitle")->text(), QStringLiteral("类别名称"));
            TypeText(Child<QLineEdit>(dialog, "EdtValues"), name);
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        choose("NAddType");
    };
    // A quote in the name checks that the category is stored and shown intact.
    addCategory(QStringLiteral("it's 新"));
    QVERIFY(node(QStringLiteral("it's 新")));
    QVERIFY(MessageTesting::takeShown().isEmpty());

    // A refused command leaves the tree as it was, selection included. The
    // failure ends the click's handling early, which QTest reports.
    const char* unhandledClick = "Mouse event \"MouseRelease\" not accepted by receiving widget";
    clickNode(Retail);
    QTest::ignoreMessage(QtWarningMsg, unhandledClick);
    // A duplicate name is refused with an error box.
    addCategory(Wholesale);
    QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("错误"), QStringLiteral("该客户类别已经存在!")}}));
    // The three seeded categories plus "it's 新".
    QCOMPARE(tree()->topLevelItem(0)->childCount(), 4);
    QVERIFY(node(Retail)->isSelected());

    MessageTesting::setNextAnswer(true);
    QTest::ignoreMessage(QtWarningMsg, unhandledClick);
    // Deleting 零售 is confirmed first, then refused, because it holds customers.
    choose("NDelType");
    QCOMPARE(MessageTesting::takeShown(),
             (Shown{{QStringLiteral("确认"), QStringLiteral("确定要删除: 零售 吗？")},
                    {QStringLiteral("错误"), QStringLiteral("客户类别中包括有客户，不能删除!")}}));
    QVERIFY(node(Retail)->isSelected());

    clickNode(Prospects);
    // No keeps the category; the yes that follows deletes it.
    MessageTesting::setNextAnswer(false);
    choose("NDelType");
    QVERIFY(node(Prospects));
    MessageTesting::setNextAnswer(true);
    choose("NDelType");
    QVERIFY(!node(Prospects));
    QCOMPARE(tree()->topLevelItem(0)->childCount(), 3);
    // The two confirmations, with no error.
    QCOMPARE(MessageTesting::takeShown().size(), 2);

    // The root is no category: nothing to rename or delete.
    clickNode(QStringLiteral("客户类别"));
    choose("NDelType");
    choose("NModType");
    QVERIFY(MessageTesting::takeShown().isEmpty());
    // No inline editor was opened on the root.
    QVERIFY(tree()->viewport()->findChildren<QLineEdit*>().isEmpty());
}

// The tree's images come from the program's resources: people at the root, a
// folder for each category, open when selected and not tinted by the highlight.
void TestCustomerPage::categoryTreeImages()
{
    openMainWindow();
    clickNode(Retail);
    // Taken after 零售 is selected, so its row shows the selected image.
    const QImage shot = tree()->viewport()->grab().toImage();
    // Scans every pixel of the item's row, clipped to the shot, for an exact colour.
    const auto shows = [&](const QString& text, const QColor& colour) {
        const QRect row = tree()->visualItemRect(node(text)).intersected(shot.rect());
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                if (shot.pixelColor(x, y) == colour)
                    return true;
            }
        }
        return false;
    };
    // Exact pixel colours the test expects from the three images.
    const QColor person(70, 130, 220);
    const QColor folder(235, 190, 80);
    const QColor openFolder(250, 220, 120);
    QVERIFY(shows(QStringLiteral("客户类别"), person));
    QVERIFY(shows(Wholesale, folder));
    // 批发 is not selected, so it must show the closed folder only.
    QVERIFY(!shows(Wholesale, openFolder));
    QVERIFY(shows(Retail, openFolder));
}

void TestCustomerPage::renameCategoryInPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");

    // Key 0: no key, the editor loses the focus.
    QTest::newRow("renamed") << "零售店" << int(Qt::Key_Return) << "零售店";
    // The quote must be stored and shown as typed.
    QTest::newRow("quote kept") << "it's" << int(Qt::Key_Return) << "it's";
    // Typing the same name is not a rename, so no query runs.
    QTest::newRow("same text") << Retail << int(Qt::Key_Return) << Retail;
    QTest::newRow("escape cancels") << "零售店" << int(Qt::Key_Escape) << Retail;
    QTest::newRow("leaving commits") << "零售店" << 0 << "零售店";
}

// The command opens the editor and returns; the rename follows when the
// editor closes. A rename that changes the name runs the query, so the list
// shows the new name; otherwise the list stays as it was, marker included.
void TestCustomerPage::renameCategoryInPlace()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, name);
    openMainWindow();
    clickNode(Retail);
    QTreeWidgetItem* category = node(Retail);
    const QString marker = QStringLiteral("未刷新");
    // Cell (1, 1) is the first customer's category; it keeps the marker unless a query reloads the
    // grid.
    grid()->SetCell(1, 1, marker);

    choose("NModType");
    // The inline editor is a line edit placed in the tree's viewport.
    auto* editor = tree()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), Retail);
    QVERIFY(category->flags() & Qt::ItemIsEditable);
    // Selecting all first makes the typed text replace the old name.
    editor->selectAll();
    TypeText(editor, typed);
    if (key) {
        QTest::keyClick(editor, Qt::Key(key));
    } else {
        // A focus-out event with a mouse reason stands in for the operator clicking elsewhere.
        QFocusEvent leaving(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(editor, &leaving);
    }

    // QTRY waits, because the rename happens only after the editor closes.
    QTRY_VERIFY(!(category->flags() & Qt::ItemIsEditable));
    QTRY_VERIFY(tree()->viewport()->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(category->text(0), name);
    QVERIFY(!control<QMenu>("pmSystem")->isVisible());
    // Exactly one UserType row carries the final name; SqlEscape is used so the "it's" case forms
    // valid SQL.
    QCOMPARE(
        CustomerFixture::rows(QStringLiteral("select TypeName from UserType where TypeName='%1'").arg(SqlEscape(name)))
            .size(),
        1);
    const bool renamed = name != Retail;
    // Example: after a rename to 零售店, both 零售 customers show 零售店; after no rename, the first row
    // keeps the marker and the second still reads 零售.
    QCOMPARE(column(1), (renamed ? QStringList{name, name} : QStringList{marker, Retail}));
    QVERIFY(MessageTesting::takeShown().isEmpty());
}

void TestCustomerPage::fieldTitlesChangeColumnsAndSearchFields()
{
    openMainWindow();
    // Chosen before the edit so the check below can show the search field was reset to 0.
    control<QComboBox>("cbbQuery")->setCurrentIndex(2);
    DriveNextModal([](QDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("自定义资料标题"));
        // Field 5 is renamed and field 3 gets a title, so a new column appears before it in field
        // order.
        ReplaceText(Child<QLineEdit>(dialog, "edt200005"), QStringLiteral("微信"));
        TypeText(Child<QLineEdit>(dialog, "edt200003"), QStringLiteral("性别"));
        ClickOK(dialog);
    });
    QTest::mouseClick(control<QPushButton>("btnDIY"), Qt::LeftButton);
    QCOMPARE(MessageTesting::takeShown(), (Shown{{QStringLiteral("提示"), QStringLiteral("保存成功！")}}));
    QCOMPARE(grid()->RowTexts(0), (QStringList{"sGUID", "所属类别", "号码", "姓名", "性别", "微信", "操作账号"}));
    // Column 5 is now 微信 and still holds the old QQ values.
    QCOMPARE(column(5), (QStringList{"8881", "1234", "9888"}));
    auto* fields = control<QComboBox>("cbbQuery");
    // "全部字段" plus the four titles.
    QCOMPARE(fields->count(), 5);
    QCOMPARE(fields->itemText(4), QStringLiteral("微信"));
    QCOMPARE(fields->currentIndex(), 0);
    QCOMPARE(count(), QStringLiteral("当前客户记录数:3"));
}

void TestCustomerPage::exportWritesTheGrid()
{
    openMainWindow();
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("客户.xls"));
    // The file name is preset, so the export writes there and does not ask.
    MessageTesting::setNextFileName(fileName);
    QTest::mouseClick(control<QPushButton>("btnExcel"), Qt::LeftButton);
    QCOMPARE(MessageTesting::takeShown(),
             (Shown{{QStringLiteral("提示"), QStringLiteral("导出数据到") + fileName + QStringLiteral("成功!")}}));
    QVERIFY(QFileInfo(fileName).size() > 0);
}

// A CSV through the whole command: mapping, one duplicate, one rejected row saved, the new list shown.
void TestCustomerPage::importAddsCustomersAndReports()
{
    openMainWindow();
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("新客户.csv"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Header, then 张三 A001, who already exists, then 赵六 in a new category, then a row with no
    // number or name; the expected counts are 1 imported, 0 updated, 1 skipped, 1 rejected.
    file.write("号码,姓名,类别\r\nA001,张三,零售\r\nC001,赵六,新类别\r\n,,零售\r\n");
    file.close();
    const QString rejectedFile = dir.filePath(QStringLiteral("未导入.xlsx"));
    MessageTesting::setNextFileName(fileName);

    QStringList counts;
    DriveNextModal([&](QDialog* mapping) {
        // The third column starts out not imported, so it is mapped to 所属类别 below.
        QCOMPARE(Child<QComboBox>(mapping, "cbbColumn3")->currentText(), QStringLiteral("(不导入)"));
        auto* category = Child<QComboBox>(mapping, "cbbColumn3");
        category->setCurrentIndex(category->findText(QStringLiteral("所属类别")));
        // Registered inside the mapping callback, before its OK opens the report.
        DriveNextModal([&](QDialog* report) {
            for (const char* name : {"LabImported", "LabUpdated", "LabSkipped", "LabRejected"})
                counts.append(Child<QLabel>(report, name)->text());
            // The rejected rows are written to this file when the report's button is clicked.
            MessageTesting::setNextFileName(rejectedFile);
            QTest::mouseClick(Child<QPushButton>(report, "btnSaveRejected"), Qt::LeftButton);
            ClickOK(report);
        });
        ClickOK(mapping);
    });
    QTest::mouseClick(control<QPushButton>("btnImport"), Qt::LeftButton);

    QCOMPARE(counts, (QStringList{"1", "0", "1", "1"}));
    QCOMPARE(
        MessageTesting::takeShown(),
        (Shown{{QStringLiteral("提示"), QStringLiteral("未导入的行已保存到") + rejectedFile + QStringLiteral("!")}}));
    QVERIFY(QFileInfo(rejectedFile).size() > 0);
    QCOMPARE(column(3), (QStringList{"张三", "李四", "王五", "赵六"}));
    QCOMPARE(count(), QStringLiteral("当前客户记录数:4"));
    // The import created the category that the CSV named.
    QVERIFY(node(QStringLiteral("新类别")));
}

void TestCustomerPage::commandsFollowRights_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QStringList>("rights");
    // An empty rights list means Admin; visible lists the expected commands in RightsCommands
    // order.
    QTest::addColumn<QStringList>("visible");

    // Granted in every operator row, and it shows no command by itself.
    const QString seeAll = QStringLiteral("允许查看其它登录账号数据");
    QTest::newRow("Admin") << QStringList() << RightsCommands;
    QTest::newRow("some rights") << QStringList{seeAll, "新建类别", "修改客户", "导出Excel"}
                                 << QStringList{"NAddType", "btnMod", "NModCustomer", "btnExcel", "NExcel"};
    QTest::newRow("the other rights")
        << QStringList{seeAll, "修改类别", "删除类别", "登录账号管理", "数据维护", "新建客户", "删除客户",
                       "自定义客户信息"}
        << QStringList{"NModType", "NDelType", "NOper", "NData", "btnAdd", "NAddCustomer", "NAddCustomer2",
                       "btnDel", "NDelCustomer", "btnDIY", "btnImport"};
    QTest::newRow("no rights") << QStringList{seeAll} << QStringList();
    // clang-format on
}

// Admin holds every right; another operator sees only the commands of his
// rights, and the grid's double-click is refused without "修改客户".
void TestCustomerPage::commandsFollowRights()
{
    QFETCH(QStringList, rights);
    QFETCH(QStringList, visible);
    const QString oper = rights.isEmpty() ? QStringLiteral("Admin") : QStringLiteral("操作员");
    if (!rights.isEmpty())
        AddOperator(oper, rights);
    openMainWindow(oper);

    QStringList shown;
    for (const QString& name : RightsCommands) {
        // RightsCommands mixes actions and widgets: an action's own visibility is read, and for a
        // widget isHidden reads only its own flag.
        if (auto* action = m_window->findChild<QAction*>(name)) {
            if (action->isVisible())
                shown.append(name);
        } else if (!m_window->findChild<QWidget*>(name)->isHidden()) {
            shown.append(name);
        }
    }
    QCOMPARE(shown, visible);
    // These two commands show whatever the rights.
    QVERIFY(!control<QPushButton>("btnSystem")->isHidden());
    QVERIFY(control<QAction>("NOpenWWW1")->isVisible());
    // The pop-up menus open only when at least one right-bound command is visible.
    QCOMPARE(popsUp(tree(), "pmCustomerType"), !visible.isEmpty());
    QCOMPARE(popsUp(grid(), "pmCustomer"), !visible.isEmpty());

    const bool mayModify = visible.contains(QStringLiteral("btnMod"));
    // Double-clicking a row opens the editor only when btnMod is shown.
    QCOMPARE(OpensModal([this] { doubleClickRow(1); }), mayModify);
}

KESP_DB_TEST(TestCustomerPage)
#include "testcustomerpage.moc"

/*
 * Checks, against the test database, how customer field titles are loaded and put on controls and
 * how value lists are saved and loaded. The first test writes DIY rows directly and compares
 * FieldTitles, the full list sorted by field number, with UsedFieldTitles, which leaves out blank
 * titles. The apply test builds a widget tree and checks which controls ApplyFieldTitles changes.
 * The value-list tests round-trip SaveValueList and LoadValueList per key, including a save that
 * fails partway.
 */
#include "customerfixture.h"

#include "common/exceptions.h"
#include "customers/fieldtitles.h"
#include "data/dbaccess.h"
#include "valuelists/valuelist.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestFieldTitles : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void loadSplitsUsedFields();
    void applyMatchesControlsByNameSuffix();
    void valueListSkipsBlankLinesAndKeepsText();
    void valueListsAreKeptPerKey();
    void failedValueListSaveKeepsOldList();
};

void TestFieldTitles::loadSplitsUsedFields()
{
    // Stored out of order, so the lists must sort by field number themselves.
    DbExecute(QStringLiteral("delete from DIY@#@insert into DIY(DIYID,DIYName) values ('200014','MyNote')"
                             "@#@insert into DIY(DIYID,DIYName) values ('200002','')"
                             "@#@insert into DIY(DIYID,DIYName) values ('200010','a=b')"
                             "@#@insert into DIY(DIYID,DIYName) values ('200001','会员号码')"));
    // Entries take the form number=title, so the blank title still gives "200002=" in FieldTitles
    // but is dropped from UsedFieldTitles.
    LoadFieldTitles();
    QCOMPARE(FieldTitles,
             (QStringList{QStringLiteral("200001=会员号码"), QStringLiteral("200002="), QStringLiteral("200010=a=b"),
                          QStringLiteral("200014=MyNote")}));
    QCOMPARE(UsedFieldTitles,
             (QStringList{QStringLiteral("200001=会员号码"), QStringLiteral("200010=a=b"),
                          QStringLiteral("200014=MyNote")}));
    // EntryTitle keeps everything after the first '=', so "200010=a=b" yields "a=b".
    QCOMPARE(EntryTitle(UsedFieldTitles.at(1)), QStringLiteral("a=b"));
    // IndexOfFieldNumber gives a position within the list it is given, or -1 when that list has no
    // such number.
    QCOMPARE(IndexOfFieldNumber(FieldTitles, QStringLiteral("200002")), 1);
    QCOMPARE(IndexOfFieldNumber(UsedFieldTitles, QStringLiteral("200002")), -1);
}

void TestFieldTitles::applyMatchesControlsByNameSuffix()
{
    // Title n belongs to field 200000+n, so these reach Lab200001 and Lab200005.
    fixture->setTitles({{1, QStringLiteral("会员号码")}, {5, QStringLiteral("QQ")}});
    QWidget window;
    auto* page = new QWidget(&window);
    const auto label = [page](const char* name) {
        auto* control = new QLabel(QStringLiteral("designed"), page);
        control->setObjectName(QLatin1String(name));
        return control;
    };
    QLabel* lab1 = label("Lab200001");
    QLabel* lab5 = label("Lab200005");
    // A numbered label with no title is emptied rather than keeping its designed text.
    QLabel* lab13 = label("Lab200013");
    // Without a field-number suffix the control is left alone.
    QLabel* labGou = label("LabGou");
    auto* edit = new QLineEdit(QStringLiteral("typed"), page);
    edit->setObjectName(QStringLiteral("edt200005"));

    // With false only the labels change and the line edit keeps its typed text; the second call
    // with true also sets the edit.
    ApplyFieldTitles(&window, false);
    QCOMPARE(lab1->text(), QStringLiteral("会员号码"));
    QCOMPARE(lab5->text(), QStringLiteral("QQ"));
    QCOMPARE(lab13->text(), QString());
    QCOMPARE(labGou->text(), QStringLiteral("designed"));
    QCOMPARE(edit->text(), QStringLiteral("typed"));

    // Fresh from the database on every call.
    fixture->setTitles({{5, QStringLiteral("微信")}});
    ApplyFieldTitles(&window, true);
    // Title 1 is gone from the database, so its label is emptied again.
    QCOMPARE(lab1->text(), QString());
    QCOMPARE(edit->text(), QStringLiteral("微信"));
}

void TestFieldTitles::valueListSkipsBlankLinesAndKeepsText()
{
    // Empty and whitespace-only entries are dropped; leading spaces, quotes, the "@#@" batch
    // separator, SQL wildcards and emoji are kept as typed.
    SaveValueList(QStringLiteral("Kesp200003"),
                  {QStringLiteral("男"), QString(), QStringLiteral("   "), QStringLiteral(" 女"),
                   QStringLiteral("O'Brien \"VIP\""), QStringLiteral("甲@#@乙"), QStringLiteral("100%_😀")});
    // Prefilled so the check shows that LoadValueList replaces the list rather than appending to
    // it.
    QStringList values{QStringLiteral("old entry")};
    LoadValueList(QStringLiteral("Kesp200003"), values);
    QCOMPARE(values,
             (QStringList{QStringLiteral("男"), QStringLiteral(" 女"), QStringLiteral("O'Brien \"VIP\""),
                          QStringLiteral("甲@#@乙"), QStringLiteral("100%_😀")}));

    // A list made only of blanks is stored as an empty list.
    SaveValueList(QStringLiteral("Kesp200003"), {QStringLiteral(" "), QString()});
    LoadValueList(QStringLiteral("Kesp200003"), values);
    QVERIFY(values.isEmpty());
}

void TestFieldTitles::valueListsAreKeptPerKey()
{
    SaveValueList(QStringLiteral("Alam"), {QStringLiteral("回访")});
    SaveValueList(QStringLiteral("Kesp200004"), {QStringLiteral("北京"), QStringLiteral("上海")});
    SaveValueList(QStringLiteral("it's"), {QStringLiteral("x")});
    // A second save under the same key replaces the earlier list.
    SaveValueList(QStringLiteral("Kesp200004"), {QStringLiteral("广州")});

    QStringList values;
    LoadValueList(QStringLiteral("Alam"), values);
    QCOMPARE(values, QStringList{QStringLiteral("回访")});
    LoadValueList(QStringLiteral("Kesp200004"), values);
    QCOMPARE(values, QStringList{QStringLiteral("广州")});
    LoadValueList(QStringLiteral("it's"), values);
    QCOMPARE(values, QStringList{QStringLiteral("x")});
    // A key that was never saved yields an empty list.
    LoadValueList(QStringLiteral("Kesp200005"), values);
    QVERIFY(values.isEmpty());
}

void TestFieldTitles::failedValueListSaveKeepsOldList()
{
    SaveValueList(QStringLiteral("Kesp200003"), {QStringLiteral("男"), QStringLiteral("女")});
    // The fixture makes storing this value fail. The whole save must then roll back, leaving the
    // earlier two entries.
    fixture->rejectValue(QStringLiteral("DiyRemark"), QStringLiteral("Remark"), QStringLiteral("坏值"));
    QVERIFY_THROWS_EXCEPTION(
        EDBException, SaveValueList(QStringLiteral("Kesp200003"), {QStringLiteral("新值"), QStringLiteral("坏值")}));
    QStringList values;
    LoadValueList(QStringLiteral("Kesp200003"), values);
    QCOMPARE(values, (QStringList{QStringLiteral("男"), QStringLiteral("女")}));
}

KESP_DB_TEST(TestFieldTitles)
#include "testfieldtitles.moc"

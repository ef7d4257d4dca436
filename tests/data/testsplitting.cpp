/*
 * Checks the two splitters of SQL text. SplitString cuts at every @#@ with no regard to quotes and
 * keeps empty pieces. SplitBatch cuts only at separators outside single-quoted values, and a
 * doubled quote inside a value does not end it.
 */
#include "testregistry.h"

#include "data/dbaccess.h"
#include "data/sqltext.h"

#include <QTest>

class TestSplitting : public QObject
{
    Q_OBJECT
private slots:
    void splitString_data();
    void splitString();
    void splitBatch_data();
    void splitBatch();
};

void TestSplitting::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("no separator") << "abc" << QStringList{"abc"};
    // Adjacent separators leave an empty piece between them, and a trailing separator leaves an
    // empty last piece.
    QTest::newRow("two in a row") << "a@#@@#@b" << QStringList{"a", "", "b"};
    QTest::newRow("at the end") << "a@#@" << QStringList{"a", ""};
    // An empty text still yields one empty piece, never an empty list.
    QTest::newRow("empty") << "" << QStringList{""};
}

void TestSplitting::splitString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitString(text, QStringLiteral("@#@")), pieces);
}

void TestSplitting::splitBatch_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QStringList>("pieces");
    QTest::newRow("plain") << "delete from a@#@delete from b" << QStringList{"delete from a", "delete from b"};
    QTest::newRow("separator inside a value")
        << "insert into t values ('x@#@y')@#@delete from b" << QStringList{"insert into t values ('x@#@y')", "delete from b"};
    // The doubled quote in it''s does not close the value, so the separator after it stays inside
    // the first piece.
    QTest::newRow("doubled quote inside a value")
        << "insert into t values ('it''s @#@')@#@x" << QStringList{"insert into t values ('it''s @#@')", "x"};
    // clang-format on
}

void TestSplitting::splitBatch()
{
    QFETCH(QString, batch);
    QFETCH(QStringList, pieces);
    QCOMPARE(SplitBatch(batch), pieces);
}

KESP_TEST(TestSplitting)
#include "testsplitting.moc"

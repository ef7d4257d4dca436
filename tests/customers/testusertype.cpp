/*
 * Exercises customer-category operations through UserType against the test database: adding,
 * lookup by name and id, refusing duplicates, refusing to delete a category in use, renaming, and
 * listing names and the category tree. The data rows push names with quotes, the batch separator,
 * SQL wildcards and emoji through every path. categoryCount counts rows with its own SQL, so the
 * checks do not depend on UserType.
 */
#include "customerfixture.h"

#include "common/exceptions.h"
#include "customers/customer.h"
#include "customers/usertype.h"
#include "data/dbaccess.h"

#include <QTest>
#include <QTreeWidget>

class TestUserType : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void addLookUpAndRefuseDuplicate_data();
    void addLookUpAndRefuseDuplicate();
    void deleteRefusedWhileCustomersUseCategory();
    void lookUpEdgeCases();
    void renameToAnotherCategorysName();
    void renamedCategoryKeepsItsPlace();
    void namesAndTreeKeepBlankNamesApart();
    void treeWithoutCategoriesHoldsOnlyRoot();

private:
    int categoryCount() { return DbQueryInteger(QStringLiteral("select count(*) from UserType")); }
};

void TestUserType::addLookUpAndRefuseDuplicate_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("chinese") << QStringLiteral("批发客户");
    QTest::newRow("quotes") << QStringLiteral("O'Brien's \"VIP\"");
    // "@#@" separates statements in the batch strings these tests pass to DbExecute, so it must
    // stay literal inside a name.
    QTest::newRow("batch separator") << QStringLiteral("甲@#@乙");
    // '%' and '_' are LIKE wildcards, so they test that lookup matches the name exactly.
    QTest::newRow("pattern characters") << QStringLiteral("100%_客户");
    QTest::newRow("emoji") << QStringLiteral("😀 客户");
}

void TestUserType::addLookUpAndRefuseDuplicate()
{
    QFETCH(QString, name);
    const int id = fixture->addCategory(name);
    QVERIFY(id > 0);
    QVERIFY(UserType->TypeExists(name));

    QStringList names;
    UserType->GetTypeNames(names);
    QCOMPARE(names, QStringList{name});
    // Cleared so that LoadType has to set it.
    UserType->TypeName.clear();
    UserType->LoadType(QString::number(id));
    QCOMPARE(UserType->TypeName, name);

    // AddType takes its name from TypeName, so this retries the name that was just stored.
    UserType->TypeName = name;
    try {
        UserType->AddType();
        QFAIL("a name that exists was added again");
    } catch (const Exception& refusal) {
        QCOMPARE(refusal.Message, QStringLiteral("该客户类别已经存在!"));
    }
    // The refused add left no second row.
    QCOMPARE(categoryCount(), 1);
}

void TestUserType::deleteRefusedWhileCustomersUseCategory()
{
    const int used = fixture->addCategory(QStringLiteral("零售"));
    const int unused = fixture->addCategory(QStringLiteral("批发"));
    const QString guid = fixture->addCustomer(used, {{2, QStringLiteral("张三")}});

    try {
        // Refused while a customer still belongs to the category.
        UserType->DeleteType(QString::number(used));
        QFAIL("a category with a customer was deleted");
    } catch (const Exception& refusal) {
        QCOMPARE(refusal.Message, QStringLiteral("客户类别中包括有客户，不能删除!"));
    }
    QCOMPARE(categoryCount(), 2);

    UserType->DeleteType(QString::number(unused));
    // An unknown name gives 0.
    QCOMPARE(UserType->GetTypeID(QStringLiteral("批发")), 0);
    Customer->DeleteCustomer(guid);
    // Once the customer is gone, the same deletion goes through.
    UserType->DeleteType(QString::number(used));
    QCOMPARE(categoryCount(), 0);
}

void TestUserType::lookUpEdgeCases()
{
    fixture->addCategory(QStringLiteral("零售"));
    // A marker value showing that an empty name returns -1 without touching SQL.
    UserType->SQL = QStringLiteral("untouched");
    QCOMPARE(UserType->GetTypeID(QString()), -1);
    QCOMPARE(UserType->SQL, QStringLiteral("untouched"));
    QCOMPARE(UserType->GetTypeID(QStringLiteral("零")), 0);
    // A trailing space is not trimmed, so this does not match "零售".
    QCOMPARE(UserType->GetTypeID(QStringLiteral("零售 ")), 0);
    QVERIFY(!UserType->TypeExists(QStringLiteral("批发")));
}

void TestUserType::renameToAnotherCategorysName()
{
    const int first = fixture->addCategory(QStringLiteral("甲"));
    const int second = fixture->addCategory(QStringLiteral("乙"));
    UserType->TypeName = QStringLiteral("甲");
    // RenameType accepts a name another category already has, leaving two rows named "甲";
    // GetTypeID then finds the first.
    UserType->RenameType(QString::number(second));

    UserType->LoadType(QString::number(second));
    QCOMPARE(UserType->TypeName, QStringLiteral("甲"));
    QCOMPARE(UserType->GetTypeID(QStringLiteral("甲")), first);
    QCOMPARE(categoryCount(), 2);
}

void TestUserType::renamedCategoryKeepsItsPlace()
{
    fixture->addCategory(QStringLiteral("甲"));
    const int second = fixture->addCategory(QStringLiteral("乙"));
    fixture->addCategory(QStringLiteral("丙"));
    UserType->TypeName = QStringLiteral("乙二");
    // After the rename, the names list and the tree both keep the original insertion order.
    UserType->RenameType(QString::number(second));

    const QStringList order{QStringLiteral("甲"), QStringLiteral("乙二"), QStringLiteral("丙")};
    QStringList names;
    UserType->GetTypeNames(names);
    QCOMPARE(names, order);
    QTreeWidget tree;
    UserType->FillTypeTree(&tree);
    QStringList nodes;
    for (int i = 0; i < tree.topLevelItem(0)->childCount(); ++i)
        nodes.append(tree.topLevelItem(0)->child(i)->text(0));
    QCOMPARE(nodes, order);
}

void TestUserType::namesAndTreeKeepBlankNamesApart()
{
    // Inserted directly, bypassing AddType, to include empty, whitespace-only and padded names.
    DbExecute(QStringLiteral(
        "insert into UserType(TypeName) values ('零售')@#@insert into UserType(TypeName) values ('')"
        "@#@insert into UserType(TypeName) values ('   ')@#@insert into UserType(TypeName) values (' 批发 ')"));
    QStringList names{QStringLiteral("old entry")};
    UserType->GetTypeNames(names);
    // GetTypeNames replaces the old entry, drops empty and whitespace-only names, and keeps
    // padding as stored.
    QCOMPARE(names, (QStringList{QStringLiteral("零售"), QStringLiteral(" 批发 ")}));

    QTreeWidget tree;
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("old node")}));
    // Replaces the old node with a single root.
    UserType->FillTypeTree(&tree);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("客户类别"));
    QVERIFY(root->isExpanded());
    // The root uses image index 0; each child uses 1, and 2 when selected.
    QCOMPARE(root->data(0, TUserType::ImageIndexRole).toInt(), 0);
    QStringList texts;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        texts.append(node->text(0));
        QCOMPARE(node->data(0, TUserType::ImageIndexRole).toInt(), 1);
        QCOMPARE(node->data(0, TUserType::SelectedIndexRole).toInt(), 2);
    }
    // Unlike the names list, the tree keeps blank names.
    QCOMPARE(texts, (QStringList{QStringLiteral("零售"), QString(), QStringLiteral("   "), QStringLiteral(" 批发 ")}));
}

void TestUserType::treeWithoutCategoriesHoldsOnlyRoot()
{
    QTreeWidget tree;
    // With no categories the tree still gets its expanded root, and GetTypeNames empties the list.
    UserType->FillTypeTree(&tree);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("客户类别"));
    QCOMPARE(tree.topLevelItem(0)->childCount(), 0);
    QVERIFY(tree.topLevelItem(0)->isExpanded());

    QStringList names{QStringLiteral("old entry")};
    UserType->GetTypeNames(names);
    QVERIFY(names.isEmpty());
}

KESP_DB_TEST(TestUserType)
#include "testusertype.moc"

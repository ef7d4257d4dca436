#include "customerfixture.h"
#include "guitest.h"
#include "mainwindowtest.h"

#include "customers/customereditor.h"
#include "customers/fieldtitleswindow.h"
#include "customers/inputboxwindow.h"
#include "data/serverwindow.h"
#include "mainwindow/mainwindow.h"
#include "operators/loginwindow.h"
#include "operators/operwindow.h"
#include "reminders/alameditor.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <limits>

namespace {

// The inputs whose length the windows limit on purpose: account names hold
// at most 40 characters, hours, minutes and days two digits.
const QMap<QString, int> Limited{{"edtName", 40}, {"edtHour", 2}, {"edtMinute", 2}, {"edtMonWeek", 2}};

// Every one-line input of the window that is not limited on purpose holds
// any length: QLineEdit would cut a longer text at 32,767 characters.
void checkInputs(QWidget* window)
{
    const auto edits = window->findChildren<QLineEdit*>();
    QVERIFY2(!edits.isEmpty(), qPrintable(window->objectName()));
    for (const QLineEdit* edit : edits) {
        // A date picker's own line holds a date, not a text.
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
            continue;
        const int expected = Limited.value(edit->objectName(), std::numeric_limits<int>::max());
        QVERIFY2(edit->maxLength() == expected,
                 qPrintable(window->objectName() + QLatin1Char('/') + edit->objectName()));
    }
}

} // namespace

// Texts of any length pass through every input of every window unchanged.
class TestTextInputs : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void dialogsHoldAnyLength();
    void mainWindowAndCategoryRenameHoldAnyLength();
};

void TestTextInputs::dialogsHoldAnyLength()
{
    const QList<std::function<QWidget*()>> windows{
        [] { return new TFormAddCustomer; }, [] { return new TFormModCustomer; },
        [] { return new TFormDIY; },         [] { return new TFormInPutBox; },
        [] { return new TFormAddOper; },     [] { return new TFormModOper(AdminName); },
        [] { return new TFormLogin; },       [] { return new TFormServer; },
        [] { return new TFormAddAlam; },     [] { return new TFormModAlam; },
    };
    for (const auto& make : windows) {
        std::unique_ptr<QWidget> window(make());
        checkInputs(window.get());
    }
}

void TestTextInputs::mainWindowAndCategoryRenameHoldAnyLength()
{
    fixture->addCategory(QStringLiteral("零售"));
    std::unique_ptr<TFormMain> window;
    OpenMainWindow(window);
    checkInputs(window.get());
    auto* tree = Child<QTreeWidget>(window.get(), "tv1");
    QTreeWidgetItem* category = tree->topLevelItem(0)->child(0);
    category->setFlags(category->flags() | Qt::ItemIsEditable);
    tree->editItem(category);
    auto* editor = tree->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->maxLength(), std::numeric_limits<int>::max());
}

KESP_DB_TEST(TestTextInputs)
#include "testtextinputs.moc"

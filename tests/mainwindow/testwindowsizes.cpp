/*
 * Shows every window of the program offscreen at the size it first opens with, and fails when any
 * visible input is shorter than its own size hint. The data slot holds one WindowFactory per row,
 * so each window is built only when its row runs. The test shows the window, waits until it is
 * exposed, collects the squashed inputs and prints them in the failure message. The main window is
 * checked separately, through OpenMainWindow.
 */
#include "customerfixture.h"
#include "mainwindowtest.h"

#include "common/waitingpanel.h"
#include "customers/customereditor.h"
#include "customers/fieldtitleswindow.h"
#include "customers/inputboxwindow.h"
#include "data/datamaintenancewindow.h"
#include "data/serverwindow.h"
#include "import/customerimport.h"
#include "import/importmappingwindow.h"
#include "import/importreportwindow.h"
#include "mainwindow/mainwindow.h"
#include "operators/loginwindow.h"
#include "operators/opermanagerwindow.h"
#include "operators/operwindow.h"
#include "reminders/alameditor.h"
#include "reminders/alampopup.h"
#include "valuelists/valuelistwindow.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;
// Registering the std::function type lets QTest carry it in a data column and lets QFETCH read it
// back.
Q_DECLARE_METATYPE(WindowFactory)

namespace {

// The arguments are captured by value, so each call to the factory builds a new window; for
// example, make<TFormModOper>("Admin") keeps the name until the row runs.
template <typename Window, typename... Arguments>
WindowFactory make(Arguments... arguments)
{
    return [=] { return std::unique_ptr<QWidget>(new Window(arguments...)); };
}

// These are the input kinds whose text is cut when they are too short.
bool isInput(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QCheckBox*>(widget)
        || qobject_cast<const QRadioButton*>(widget);
}

// The visible inputs of window that are lower than their own size hint, which
// cuts their text, as "name: height < hint".
QStringList squashedInputs(QWidget* window)
{
    QStringList squashed;
    // findChildren searches recursively, so inputs inside nested group boxes and layouts are
    // checked too.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A line edit inside a drop-down or number box is that box's own part.
        if (!isInput(widget) || !widget->isVisibleTo(window) || isInput(widget->parentWidget()))
            continue;
        // For example, a QLineEdit named edtName that is 20 high with a hint of 24 adds "QLineEdit
        // edtName: 20 < 24".
        if (widget->height() < widget->sizeHint().height())
            squashed.append(QStringLiteral("%1 %2: %3 < %4")
                                .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                                .arg(widget->height())
                                .arg(widget->sizeHint().height()));
    }
    return squashed;
}

} // namespace

// Every window of the program, at the size it first shows with, gives each of
// its inputs at least the height the input needs for its text.
class TestWindowSizes : public CustomerTestCase
{
    Q_OBJECT

private slots:
    void dialogsGiveEveryInputItsHeight_data()
    {
        QTest::addColumn<WindowFactory>("factory");
        QTest::newRow("login") << make<TFormLogin>();
        QTest::newRow("customer editor") << make<TFormAddCustomer>();
        QTest::newRow("reminder editor") << make<TFormAddAlam>();
        QTest::newRow("account manager") << make<TFormOper>();
        QTest::newRow("new account") << make<TFormAddOper>();
        QTest::newRow("account") << make<TFormModOper>(QStringLiteral("Admin"));
        QTest::newRow("server settings") << make<TFormServer>();
        QTest::newRow("data maintenance") << make<TFormDataMgr>();
        QTest::newRow("field titles") << make<TFormDIY>();
        QTest::newRow("value list") << make<TFormDiyInput>(QStringLiteral("Kesp200003"));
        QTest::newRow("input box") << make<TFormInPutBox>();
        QTest::newRow("import mapping") << make<TFormImportMapping>(
            QStringLiteral("/tmp/客户.csv"), TSheetPreview{{"会员号码", "客户名"}, {{"007", "张三"}}});
        QTest::newRow("import report") << make<TFormImportReport>(TImportReport{});
        // Built in its own lambda, because it returns a unique_ptr to the pop-up, which converts
        // to the factory's unique_ptr<QWidget>.
        QTest::newRow("reminder pop-up") << WindowFactory(
            [] { return std::make_unique<TFormShowAlam>("1", "回访", "内容", false, nullptr); });
        QTest::newRow("waiting panel") << make<TFormWaiting>();
    }

    void dialogsGiveEveryInputItsHeight()
    {
        QFETCH(WindowFactory, factory);
        const std::unique_ptr<QWidget> window = factory();
        window->show();
        // Heights are read only after exposure, once the window has its first shown geometry.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList squashed = squashedInputs(window.get());
        // On failure, every squashed input is listed, joined with "; ".
        QVERIFY2(squashed.isEmpty(), qPrintable(squashed.join(QStringLiteral("; "))));
    }

    void mainWindowGivesEveryInputItsHeight()
    {
        std::unique_ptr<TFormMain> window;
        OpenMainWindow(window);
        const QStringList squashed = squashedInputs(window.get());
        QVERIFY2(squashed.isEmpty(), qPrintable(squashed.join(QStringLiteral("; "))));
    }
};

KESP_TEST(TestWindowSizes)
#include "testwindowsizes.moc"

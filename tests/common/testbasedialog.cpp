#include "guitest.h"
#include "testregistry.h"

#include "common/basedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QWidget* named(QWidget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The usual dialog: its inputs are made after the base dialog's buttons.
class TInputDialog : public TFormBaseDlg
{
public:
    explicit TInputDialog(bool focusLast = false)
        : m_focusLast(focusLast)
    {
        auto* layout = new QVBoxLayout(contentArea());
        auto* pages = new QTabWidget;
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(named(new QLineEdit, "edtName"));
        pageLayout->addWidget(named(new QComboBox, "cbbKind"));
        pages->addTab(page, QStringLiteral("基本"));
        layout->addWidget(pages);
        layout->addWidget(m_last = named(new QCheckBox(QStringLiteral("选中")), "chkChosen"));
    }

protected:
    void FormShow() override
    {
        if (m_focusLast)
            m_last->setFocus();
    }

private:
    bool m_focusLast;
    QWidget* m_last;
};

// A dialog with buttons of its own and no OK of the base dialog.
class TPlainDialog : public TFormDialog
{
public:
    TPlainDialog()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(named(new QPushButton(QStringLiteral("测试")), "btnTest"));
        layout->addWidget(named(new QLineEdit, "edtServer"));
        layout->addWidget(named(new QLineEdit, "edtDatabase"));
    }
};

} // namespace

class TestBaseDialog : public QObject
{
    Q_OBJECT
private slots:
    void startsInTheFirstInputAndTabsDownToOkAndCancel();
    void ownFocusOfTheShowingStays();
    void dialogWithoutOkStartsInItsFirstInput();
};

// A person types at once into the first input; tab stops follow the window
// from top to bottom and end with OK and Cancel.
void TestBaseDialog::startsInTheFirstInputAndTabsDownToOkAndCancel()
{
    TInputDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("edtName"));
    // The page tabs at the top ("qt_tabwidget_tabbar") come round after Cancel.
    QCOMPARE(TabOrder(&dialog), (QStringList{"edtName", "cbbKind", "chkChosen", "btnOK", "btnCancel", "qt"}));
}

void TestBaseDialog::ownFocusOfTheShowingStays()
{
    TInputDialog dialog(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("chkChosen"));
}

void TestBaseDialog::dialogWithoutOkStartsInItsFirstInput()
{
    TPlainDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.focusWidget()->objectName(), QStringLiteral("edtServer"));
    QCOMPARE(TabOrder(&dialog), (QStringList{"edtServer", "edtDatabase", "btnTest"}));
}

KESP_TEST(TestBaseDialog)
#include "testbasedialog.moc"

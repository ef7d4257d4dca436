#include "basedialog.h"

#include "namedcontrols.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A control a person types into or chooses with: not a button, not a tab bar,
// nor a container that hands its focus on (a tab widget to its tab bar).
bool isInput(const QWidget* widget, const QWidget* window)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(window)
        && !widget->focusProxy() && !qobject_cast<const QAbstractButton*>(widget)
        && !qobject_cast<const QTabBar*>(widget);
}

// So that a person can type at once, the keyboard starts in the first input.
void focusFirstInput(QWidget* window)
{
    for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
        if (isInput(widget, window)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

TFormDialog::TFormDialog(QWidget* parent)
    : QDialog(parent, FixedDialogFlags)
{
}

void TFormDialog::FormShow() { }

// The buttons that close a dialog come last when tabbing: the base dialog
// makes them before a derived dialog makes its inputs.
void TFormDialog::ArrangeTabOrder()
{
    QWidget* last = this;
    while (last->nextInFocusChain() != this)
        last = last->nextInFocusChain();
    for (const char* name : {"btnOK", "btnCancel"}) {
        if (auto* button = findChild<QPushButton*>(QLatin1String(name))) {
            if (button != last)
                setTabOrder(last, button);
            last = button;
        }
    }
}

void TFormDialog::showEvent(QShowEvent* event)
{
    if (!m_shown) {
        m_shown = true;
        ArrangeTabOrder();
        // Qt's own controls may have taken the focus while they were made;
        // only a focus that FormShow gives wins over the first input.
        const QWidget* focusBefore = focusWidget();
        FormShow();
        if (focusWidget() == focusBefore)
            focusFirstInput(this);
        CenterOnActiveWindow(this);
    }
    QDialog::showEvent(event);
}

TFormBaseDlg::TFormBaseDlg(QWidget* parent)
    : TFormDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(separatorLine(this));

    m_content = named(new QWidget(this), "pnlContent");
    layout->addWidget(m_content, 1);
    layout->addWidget(separatorLine(this));

    auto* strip = named(new QWidget(this), "pnlButtons");
    strip->setFixedHeight(34);
    m_strip = new QHBoxLayout(strip);
    m_strip->setContentsMargins(16, 4, 10, 4);
    m_strip->addStretch(1);

    btnOK = commandButton(QStringLiteral("确定(&O)"), "btnOK", this, [this] { btnOKClick(); });
    btnCancel = commandButton(QStringLiteral("取消(&C)"), "btnCancel", this, &TFormBaseDlg::reject);
    for (QPushButton* button : {btnOK, btnCancel}) {
        button->setFixedSize(CommandButtonSize);
        m_strip->addWidget(button);
    }
    // Made the default once inside the dialog, which then keeps it as its main default.
    btnOK->setDefault(true);
    btnCancel->setAutoDefault(false);
    layout->addWidget(strip);
}

void TFormBaseDlg::reject()
{
    done(ResultCancel);
}

void TFormBaseDlg::btnOKClick() { }

void CenterOnActiveWindow(QWidget* window)
{
    window->adjustSize();
    QWidget* active = QApplication::activeWindow();
    QRect area;
    if (active && active != window && active->isVisible())
        area = active->frameGeometry();
    else if (QScreen* screen = QApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

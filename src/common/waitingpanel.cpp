/*
 * Shows a small stay-on-top panel with a caption and a wait cursor while long work runs.
 * ShowWaiting and HideWaiting act on the shared FormWaiting; when it is null they skip the panel
 * but still handle the cursor.
 */
#include "waitingpanel.h"

#include "basedialog.h"
#include "namedcontrols.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TFormWaiting* FormWaiting = nullptr;

TFormWaiting::TFormWaiting(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FormWaiting"));
    setFixedSize(305, 41);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    m_label = named(new QLabel(panel), "lblWaiting");
    m_label->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(m_label);
    layout->addWidget(panel);
}

QString TFormWaiting::caption() const
{
    return m_label->text();
}

void TFormWaiting::setCaption(const QString& caption)
{
    m_label->setText(caption);
}

void ShowWaiting(const QString& text)
{
    if (FormWaiting && !text.isEmpty())
        FormWaiting->setCaption(text);
    // Letting pending events run before and after showing gives the panel a chance to paint before
    // the caller blocks the event loop.
    QApplication::processEvents();
    if (FormWaiting) {
        CenterOnActiveWindow(FormWaiting);
        FormWaiting->show();
        FormWaiting->raise();
    }
    QApplication::processEvents();
    // Each call stacks another override cursor; HideWaiting pops them all, so one hide ends nested
    // shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void HideWaiting()
{
    if (FormWaiting)
        FormWaiting->hide();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

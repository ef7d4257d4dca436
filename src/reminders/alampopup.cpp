/*
 * Shows a reminder as a small, always-on-top pop-up in the bottom-right corner of the primary
 * screen. It is built unparented, with the title and content in red, three buttons and a snooze
 * menu. On its first show it remembers the window that was active, plays the chime, and rolls
 * itself upwards by growing a mask from 1 pixel to full height. Each choice posts a TAlamEvent
 * carrying the reminder id to the receiver, then closes the window, which deletes itself.
 * Repeating reminders offer only the "看到了" button, which posts nothing.
 */
#include "alampopup.h"

#include "alamevents.h"
#include "chime.h"

#include "common/namedcontrols.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Fixed client size. Its height is also the end value of the roll.
const QSize ClientSize(292, 198);
const QSize ButtonSize(86, CommandButtonSize.height());
const int TitleHeight = 24;
const int StripHeight = 34;
const int TextPixels = 17;
// Length of the roll animation, from 1 pixel to full height.
const int RollMilliseconds = 200;
// Room left below the window for the task bar, and at its right.
const int BottomGap = 27;
const int RightGap = 2;

// A fixed frame whose title bar has no button, above other windows, never
// given the keyboard focus.
constexpr Qt::WindowFlags PopupFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::MSWindowsFixedSizeDialogHint;

// The text is set before the whole document is selected, because the centring format applies only
// to blocks that already exist.
QTextEdit* reminderText(const char* name, const QString& accessibleName, const QString& text)
{
    auto* edit = named(new QTextEdit, name);
    edit->setAccessibleName(accessibleName);
    edit->setReadOnly(true);
    QFont font = edit->font();
    font.setPixelSize(TextPixels);
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, Qt::red);
    edit->setPalette(palette);
    edit->setPlainText(text);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);
    return edit;
}

} // namespace

TFormShowAlam::TFormShowAlam(const QString& id, const QString& title, const QString& content, bool repeating,
                             QObject* receiver)
    : QWidget(nullptr, PopupFlags)
    , AlamId(id)
    , Repeating(repeating)
    , m_receiver(receiver)
    , m_roll(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("FormShowAlam"));
    setWindowTitle(QStringLiteral("提醒"));
    // Closing frees the pop-up, so code that holds a pointer to it should guard it, as QPointer
    // does.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(ClientSize);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(background);
    setAutoFillBackground(true);

    mmoTitle = reminderText("mmoTitle", QStringLiteral("标题"), title);
    mmoTitle->setFixedHeight(TitleHeight);
    mmoTitle->setLineWrapMode(QTextEdit::NoWrap);
    mmoTitle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoTitle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoTitle->document()->setDocumentMargin(1);
    mmo1 = reminderText("mmo1", QStringLiteral("内容"), content);

    btnCon = commandButton(QStringLiteral("再次提醒"), "btnCon", this, &TFormShowAlam::btnConClick);
    btnOkDel = commandButton(QStringLiteral("看到了并删除"), "btnOkDel", this, &TFormShowAlam::btnOkDelClick);
    // Repeating reminders have nothing to keep, so the button is only "看到了".
    btnOkSave = commandButton(repeating ? QStringLiteral("看到了") : QStringLiteral("看到了并保留"), "btnOkSave", this,
                              &TFormShowAlam::btnOkSaveClick);
    for (QPushButton* button : {btnCon, btnOkDel, btnOkSave})
        button->setFixedSize(ButtonSize);

    pm1 = named(new QMenu(this), "pm1");
    // Snooze kinds 0 to 4 follow the menu order, from 3 minutes to 1 hour, and are posted as they
    // are.
    const auto snoozeItem = [this](const char* name, const QString& caption, int kind) {
        return commandItem(pm1, caption, name, this, [this, kind] { snooze(kind); });
    };
    N31 = snoozeItem("N31", QStringLiteral("3分钟后再提醒"), 0);
    N51 = snoozeItem("N51", QStringLiteral("5分钟后再提醒"), 1);
    N101 = snoozeItem("N101", QStringLiteral("10分钟后再提醒"), 2);
    N301 = snoozeItem("N301", QStringLiteral("30分钟后再提醒"), 3);
    N11 = snoozeItem("N11", QStringLiteral("1小时后再提醒"), 4);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(8, 0, 8, 0);
    strip->addWidget(btnCon);
    strip->addStretch(1);
    strip->addWidget(btnOkDel);
    strip->addStretch(1);
    strip->addWidget(btnOkSave);
    auto* stripPanel = new QWidget;
    stripPanel->setFixedHeight(StripHeight);
    stripPanel->setLayout(strip);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mmoTitle);
    layout->addWidget(mmo1, 1);
    layout->addWidget(stripPanel);
    // Only the acknowledge button remains for repeating reminders.
    if (repeating) {
        btnCon->hide();
        btnOkDel->hide();
    }

    // The roll: the window shows from its bottom edge upwards.
    m_roll->setDuration(RollMilliseconds);
    // The roll starts with a one-pixel strip and ends at the full client height.
    m_roll->setStartValue(1);
    m_roll->setEndValue(ClientSize.height());
    connect(m_roll, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { showBottom(value.toInt()); });
    connect(m_roll, &QVariantAnimation::finished, this, [this] {
        clearMask();
        // A window manager's frame is known only once the window is on screen.
        placeAtCorner();
    });
    // This placement uses the frame as it is known before showing. The finished handler places the
    // window again once the real frame is known.
    placeAtCorner();
}

void TFormShowAlam::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // m_shown keeps the roll and the chime to the first show only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Asked not to be activated, the pop-up may still be on a platform or under a
// window manager that activates every new window; then the activation goes
// straight back to the window being typed in.
void TFormShowAlam::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_typingWindow)
        m_typingWindow->activateWindow();
}

void TFormShowAlam::FormShow()
{
    // The window being typed in is remembered before the pop-up appears, so changeEvent can hand
    // activation back to it.
    m_typingWindow = QApplication::activeWindow();
    // Masked before it first reaches the screen, so it never flashes up whole.
    showBottom(m_roll->startValue().toInt());
    m_roll->start();
    TChime::Instance().Play();
}

void TFormShowAlam::showBottom(int pixels)
{
    // Only the bottom strip is kept. Example: with pixels = 1 and height 198, the region starts at
    // y = 197 and is 1 pixel high.
    setMask(QRegion(0, height() - pixels, width(), pixels));
}

// The frame counts as part of the window here.
void TFormShowAlam::placeAtCorner()
{
    // Only the primary screen is used, whichever screen the cursor is on.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size = frameGeometry().size();
    move(screen.x() + screen.width() - size.width() - RightGap,
         screen.y() + screen.height() - size.height() - BottomGap);
}

void TFormShowAlam::btnOkSaveClick()
{
    // Repeating reminders post nothing here.
    if (!Repeating)
        post(WM_ALAMSEEN);
    close();
}

void TFormShowAlam::btnOkDelClick()
{
    if (!Repeating)
        post(WM_ALAMDELETE);
    close();
}

void TFormShowAlam::btnConClick()
{
    // The snooze menu opens at the mouse pointer.
    pm1->popup(QCursor::pos());
}

void TFormShowAlam::snooze(int kind)
{
    // The event is posted before close, because close deletes this widget.
    post(WM_ALAMSNOOZE, kind);
    close();
}

void TFormShowAlam::post(QEvent::Type type, int snoozeKind)
{
    // Nothing is posted when m_receiver is null. QString::toInt gives 0 for an id that is not a
    // number.
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new TAlamEvent(type, AlamId.toInt(), snoozeKind));
}

TFormShowAlam* ShowAlamPopup(const QString& id, const QString& title, const QString& content, bool repeating,
                             QObject* receiver)
{
    // The pop-up has no parent; WA_DeleteOnClose frees it when it closes.
    auto* popup = new TFormShowAlam(id, title, content, repeating, receiver);
    popup->show();
    popup->raise();
    return popup;
}

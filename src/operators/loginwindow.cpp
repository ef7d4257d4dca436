/*
 * The login dialog lists the account names on show and passes name and password to
 * LoginOper->Login on OK. It closes with ResultOK only when the login succeeds. showWait ties the
 * dialog to LoginOper->Guesses. It runs after each failure, whenever the chosen name changes, and
 * every 200 ms while a wait remains. It disables OK, shows the seconds left and stops the timer
 * once the wait is over. ShowLogin runs the dialog modally and offers the account editor to Admin
 * logged in without a password.
 */
#include "loginwindow.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "common/textinput.h"
#include "data/dbaccess.h"
#include "data/serverwindow.h"
#include "loginoper.h"
#include "operwindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

const QString LoginImage = QStringLiteral(":/operators/images/login.png");
const QSize LoginImageSize(33, 34);
const int InputWidth = 121;
const int TitlePixels = 20;

// Binds the label as buddy to its input and sets it in the LiSu font at 20 pixels.
QLabel* titleLabel(const QString& text, QWidget* buddy, const char* name)
{
    QLabel* label = buddyLabel(text, buddy, name);
    QFont font(QStringLiteral("LiSu"));
    font.setPixelSize(TitlePixels);
    label->setFont(font);
    return label;
}

// Often enough that the countdown shows each second.
constexpr int WaitRefreshMsecs = 200;

} // namespace

TFormLogin::TFormLogin(QWidget* parent)
    : TFormBaseDlg(parent)
{
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("系统登录"));
    setFixedSize(335, 210);

    auto* img1 = named(new QLabel, "img1");
    img1->setPixmap(QIcon(LoginImage).pixmap(LoginImageSize));
    cbbUserID = named(new QComboBox, "cbbUserID");
    cbbUserID->setFixedWidth(InputWidth);
    edtPass = named(HoldAnyLength(new QLineEdit), "edtPass");
    edtPass->setEchoMode(QLineEdit::Password);
    edtPass->setFixedWidth(InputWidth);
    // Hidden until a failed login as Admin.
    LabLogin = named(new QLabel(QStringLiteral("Admin默认密码空")), "LabLogin");
    LabLogin->setAlignment(Qt::AlignCenter);
    LabLogin->setStyleSheet(QStringLiteral("color: red"));
    LabLogin->setFixedWidth(115);
    LabLogin->setVisible(false);
    LabWait = named(new QLabel, "LabWait");
    LabWait->setAlignment(Qt::AlignCenter);
    LabWait->setStyleSheet(QStringLiteral("color: red"));
    LabWait->setVisible(false);

    QLabel* label1 = titleLabel(QStringLiteral("账号："), cbbUserID, "Label1");
    QLabel* label2 = titleLabel(QStringLiteral("密码："), edtPass, "Label2");

    auto* grid = new QGridLayout(contentArea());
    grid->setContentsMargins(40, 24, 40, 8);
    grid->setHorizontalSpacing(8);
    grid->addWidget(img1, 0, 0, 2, 1, Qt::AlignVCenter);
    grid->setColumnMinimumWidth(0, 52);
    grid->addWidget(label1, 0, 1);
    grid->addWidget(cbbUserID, 0, 2);
    grid->addWidget(label2, 1, 1);
    grid->addWidget(edtPass, 1, 2);
    grid->addWidget(LabLogin, 2, 2);
    // The countdown spans all four columns of its own row, and column 3 takes the spare width so
    // the inputs keep their fixed widths.
    grid->addWidget(LabWait, 3, 0, 1, 4);
    grid->setColumnStretch(3, 1);

    btnServer = commandButton(QStringLiteral("服务器配置"), "btnServer", this, [] { ShowServerSettings(); });
    btnServer->setFixedSize(CommandButtonSize);
    // Without autoDefault the button does not become the default when it gets focus, so Enter
    // still means OK.
    btnServer->setAutoDefault(false);
    buttonStrip()->insertWidget(0, btnServer);

    setTabOrder(cbbUserID, edtPass);

    tmrWait = new QTimer(this);
    tmrWait->setInterval(WaitRefreshMsecs);
    connect(tmrWait, &QTimer::timeout, this, &TFormLogin::showWait);
    // The throttle counts per name, so choosing another name re-checks at once; a name without
    // failures enables OK and stops the timer.
    connect(cbbUserID, &QComboBox::currentTextChanged, this, &TFormLogin::showWait);
}

void TFormLogin::FormShow()
{
    btnServer->setVisible(IsServerDatabase());
    QStringList names;
    LoginOper->ListNames(names);
    cbbUserID->clear();
    cbbUserID->addItems(names);
    // With no accounts the box selects nothing and currentText is empty.
    cbbUserID->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

void TFormLogin::btnOKClick()
{
    const QString name = cbbUserID->currentText();
    if (LoginOper->Login(name, edtPass->text())) {
        done(ResultOK);
        return;
    }
    // The hint shows after a failed Admin login and hides again after a failure under another
    // name.
    LabLogin->setVisible(name == AdminName);
    ShowInfo(QStringLiteral("选择账号或输入密码错误!"));
    // Called after Failed, so the failure that starts a wait disables OK and starts the countdown
    // at once.
    showWait();
    edtPass->setFocus();
}

void TFormLogin::showWait()
{
    const int seconds = LoginOper->Guesses.SecondsToWait(cbbUserID->currentText());
    // While seconds is above 0 the timer keeps ticking every 200 ms; with rounding up the label
    // shows e.g. 2, then 1, then OK returns.
    btnOK->setEnabled(seconds == 0);
    LabWait->setVisible(seconds > 0);
    if (seconds > 0) {
        LabWait->setText(QStringLiteral("密码错误次数过多，请等待%1秒后再试").arg(seconds));
        tmrWait->start();
    } else {
        tmrWait->stop();
    }
}

int ShowLogin()
{
    // The question is asked only after the dialog has closed; the editor's result is ignored and
    // the login result is returned unchanged.
    const int result = TFormLogin().exec();
    if (result == TFormDialog::ResultOK && LoginOper->OperName == AdminName && LoginOper->PasswordEmpty
        && AskYesNo(QStringLiteral("Admin账号还没有设置密码，现在设置吗？")))
        ShowModOper(AdminName);
    return result;
}

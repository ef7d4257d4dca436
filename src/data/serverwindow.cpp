/*
 * Builds the server settings dialog in code, fills it from ReadServerSettings in FormShow, and on
 * OK hands the entries to DbAccess->SaveServerSettings. The two authentication buttons are kept
 * apart by their click handlers, which also enable the user and password boxes only for the second
 * button. The CWWW box switches the caption of LabWWW between the domain and server texts. Enter
 * and Escape are swallowed, so the dialog ends through done(): ResultOK from OK, or ResultCancel
 * from reject().
 */
#include "serverwindow.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "common/scramble.h"
#include "common/textinput.h"
#include "dbaccess.h"
#include "serversettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The two captions LabWWW takes according to CWWW, set by FormShow and CWWWClick.
const QString LabelDomain = QStringLiteral("域  名：");
const QString LabelServer = QStringLiteral("服务器：");

} // namespace

TFormServer::TFormServer(QWidget* parent)
    : TFormDialog(parent)
{
    setObjectName(QStringLiteral("FormServer"));
    setWindowTitle(QStringLiteral("服务器信息配置"));

    auto* group = named(new QGroupBox(QStringLiteral("身份验证方式")), "GroupBox1");
    RadioButton1 = named(new QRadioButton(QStringLiteral("使用 Windows 身份验证")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("使用SQLServer身份验证")), "RadioButton2");
    // The captions are the familiar ones; what they mean with PostgreSQL is said here.
    RadioButton1->setToolTip(QStringLiteral("使用操作系统账号连接（本机PostgreSQL）"));
    RadioButton2->setToolTip(QStringLiteral("使用用户名和密码连接"));
    // The two buttons are switched by their click handlers, not as one exclusive group.
    RadioButton1->setAutoExclusive(false);
    RadioButton2->setAutoExclusive(false);
    // The dialog starts in the state RadioButton1Click would set: first button checked, both
    // credential boxes disabled.
    RadioButton1->setChecked(true);
    EditUser = named(HoldAnyLength(new QLineEdit(QStringLiteral("sa"))), "EditUser");
    EditUser->setEnabled(false);
    EditPwd = named(HoldAnyLength(new QLineEdit), "EditPwd");
    EditPwd->setEchoMode(QLineEdit::Password);
    EditPwd->setEnabled(false);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RadioButton1);
    groupLayout->addWidget(RadioButton2);
    auto* credentials = new QFormLayout;
    credentials->addRow(buddyLabel(QStringLiteral("用户名:"), EditUser, "Label3"), EditUser);
    credentials->addRow(buddyLabel(QStringLiteral("密  码:"), EditPwd, "Label4"), EditPwd);
    groupLayout->addLayout(credentials);

    CWWW = named(new QCheckBox(QStringLiteral("使用域名解析")), "CWWW");
    // The initial texts of EditUser, EditServer and EditDB match the defaults ReadServerSettings
    // uses for absent keys. FormShow always overwrites the server and database boxes, and
    // overwrites the user box only for a nonzero ConnectModel.
    EditServer = named(HoldAnyLength(new QLineEdit(QStringLiteral("(Local)"))), "EditServer");
    EditDB = named(HoldAnyLength(new QLineEdit(QStringLiteral("Dravlok"))), "EditDB");
    LabWWW = buddyLabel(QStringLiteral("服务器:"), EditServer, "LabWWW");
    auto* place = new QFormLayout;
    place->addRow(LabWWW, EditServer);
    place->addRow(buddyLabel(QStringLiteral("数据库:"), EditDB, "Label2"), EditDB);

    auto* bevel = named(new QFrame, "Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    BitBtnOK =
        named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确定")), "BitBtnOK");
    BitBtnCancel = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消")),
                         "BitBtnCancel");
    // With no default or auto-default button, Enter typed in a line edit clicks nothing;
    // keyPressEvent also keeps Enter away from QDialog.
    for (QPushButton* button : {BitBtnOK, BitBtnCancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtnOK);
    buttons->addWidget(BitBtnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(CWWW);
    layout->addLayout(place);
    layout->addStretch(1);
    layout->addWidget(bevel);
    layout->addLayout(buttons);

    // The tab chain runs server, database, Cancel, OK, the authentication controls and finally
    // CWWW, which is not the top-to-bottom layout order.
    setTabOrder(EditServer, EditDB);
    setTabOrder(EditDB, BitBtnCancel);
    setTabOrder(BitBtnCancel, BitBtnOK);
    setTabOrder(BitBtnOK, RadioButton1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, EditUser);
    setTabOrder(EditUser, EditPwd);
    setTabOrder(EditPwd, CWWW);

    connect(RadioButton1, &QRadioButton::clicked, this, &TFormServer::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TFormServer::RadioButton2Click);
    connect(CWWW, &QCheckBox::clicked, this, &TFormServer::CWWWClick);
    connect(BitBtnOK, &QPushButton::clicked, this, &TFormServer::BitBtnOKClick);
    // Cancel goes through the overridden reject, so it returns ResultCancel rather than QDialog's
    // Rejected.
    connect(BitBtnCancel, &QPushButton::clicked, this, &TFormServer::reject);
}

// The designed size, grown where the font needs more; the boxes widen with the window.
QSize TFormServer::sizeHint() const
{
    // expandedTo takes the larger width and the larger height separately. For example, a hint of
    // 300x290 becomes 327x290.
    return TFormDialog::sizeHint().expandedTo(QSize(327, 271));
}

void TFormServer::keyPressEvent(QKeyEvent* event)
{
    // Neither button reacts to Enter or Escape.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormServer::reject()
{
    // This is also reached when the window is closed, since QDialog routes closing through reject.
    done(ResultCancel);
}

void TFormServer::FormShow()
{
    const TServerSettings settings = ReadServerSettings();
    // Any ConnectModel other than 0 shows the second button and loads the saved user and password.
    // With model 0 the boxes keep their construction texts.
    if (settings.ConnectModel != 0) {
        // Only a set ConnectWWW changes the label here; otherwise the label keeps the caption
        // given at construction.
        if (settings.ConnectWWW)
            LabWWW->setText(LabelDomain);
        CWWW->setChecked(settings.ConnectWWW);
        // The handler is called directly because only it enables the credential boxes; checking
        // the button alone would leave them disabled.
        RadioButton2Click();
        EditUser->setText(settings.UserID);
        EditPwd->setText(settings.Password);
    } else {
        RadioButton1Click();
    }
    EditServer->setText(settings.DataSource);
    EditDB->setText(settings.Database);
}

void TFormServer::RadioButton1Click()
{
    RadioButton1->setChecked(true);
    EditUser->setEnabled(false);
    EditPwd->setEnabled(false);
    RadioButton2->setChecked(false);
}

void TFormServer::RadioButton2Click()
{
    RadioButton2->setChecked(true);
    EditUser->setEnabled(true);
    EditPwd->setEnabled(true);
    RadioButton1->setChecked(false);
}

void TFormServer::CWWWClick()
{
    // Ticking the box gives LabelDomain and unticking it gives LabelServer.
    LabWWW->setText(CWWW->isChecked() ? LabelDomain : LabelServer);
}

void TFormServer::BitBtnOKClick()
{
    const QString server = EditServer->text().trimmed();
    const QString database = EditDB->text().trimmed();
    // Model 0 saves an empty user and password. Model 1 saves the trimmed password scrambled with
    // ServerPasswordKey, the form that ReadServerSettings unscrambles.
    if (RadioButton1->isChecked())
        DbAccess->SaveServerSettings(0, CWWW->isChecked(), QString(), QString(), server, database);
    else
        DbAccess->SaveServerSettings(1, CWWW->isChecked(), EditUser->text().trimmed(),
                                     EncryptText(EditPwd->text().trimmed(), ServerPasswordKey), server, database);
    ShowInfo(QStringLiteral("数据库连接参数配置成功,请重新运行系统!"));
    done(ResultOK);
}

int ShowServerSettings()
{
    TFormServer form;
    // exec returns the code passed to done(), so it returns ResultOK after saving and ResultCancel
    // otherwise.
    return form.exec();
}

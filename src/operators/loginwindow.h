#pragma once

#include "common/basedialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// Chooses the operator account and checks its password before the main
// window opens.
class TFormLogin : public TFormBaseDlg
{
    Q_OBJECT
public:
    explicit TFormLogin(QWidget* parent = nullptr);

protected:
    void btnOKClick() override;

private:
    void FormShow() override;
    // Disables OK and counts down while the chosen name has to wait.
    void showWait();

    QComboBox* cbbUserID;
    QLineEdit* edtPass;
    QLabel* LabLogin;
    QLabel* LabWait;
    QPushButton* btnServer;
    QTimer* tmrWait;
};

// 1 after a successful login, 2 when the operator gave up. After a login as
// Admin without a password, offers to set one.
int ShowLogin();

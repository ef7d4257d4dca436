#pragma once

#include "common/basedialog.h"
#include "data/loadedrecord.h"

#include <memory>

class QLineEdit;
class TKespCheckTreeView;
class TOper;

// The family of windows that edit one operator account: name, password typed
// twice, remark and the rights as a check-box tree built from the Rules table.
class TFormBaseOper : public TFormBaseDlg
{
    Q_OBJECT
public:
    explicit TFormBaseOper(QWidget* parent = nullptr);
    ~TFormBaseOper() override;

protected:
    void btnOKClick() override;
    void ArrangeTabOrder() override;

    // Runs once, when the window is first shown.
    void FormShow() override = 0;
    // Stores EditOper once the input has been checked and copied into it;
    // false when it was not stored and the window stays open.
    virtual bool SaveOper() = 0;

    // One node per Rules row, every node with an unchecked box.
    void FillRightsTree();
    // Raises the message for the operator when the input cannot be saved.
    void CheckOperInput() const;

    QLineEdit* edtName;
    QLineEdit* edtNewPass;
    QLineEdit* edtPass;
    QLineEdit* edtRemark;
    TKespCheckTreeView* tv1;
    std::unique_ptr<TOper> EditOper;
};

class TFormAddOper : public TFormBaseOper
{
    Q_OBJECT
public:
    explicit TFormAddOper(QWidget* parent = nullptr);

protected:
    void FormShow() override;
    bool SaveOper() override;
};

// Edits an existing account; its name cannot be changed and Admin's rights
// can be seen but not edited. Its save never silently overwrites what
// another workstation stored since the load.
class TFormModOper : public TFormBaseOper
{
    Q_OBJECT
public:
    explicit TFormModOper(const QString& name, QWidget* parent = nullptr);

protected:
    void FormShow() override;
    bool SaveOper() override;

private:
    // Remark and rights as EditOper holds them.
    void showAccount();

    TLoadedRecord m_loaded;
};

// 1 after the account was saved, 2 after cancelling.
int ShowAddOper();
int ShowModOper(const QString& name);

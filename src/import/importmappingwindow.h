#pragma once

#include "common/basedialog.h"
#include "customerimport.h"

#include <QList>

class QButtonGroup;
class QComboBox;

// "导入Excel": shows the chosen file's first rows and lets the operator say
// where each column goes, the category of rows without one, and what happens
// to a row whose 会员号码 a customer already has.
class TFormImportMapping : public TFormBaseDlg
{
    Q_OBJECT
public:
    TFormImportMapping(const QString& fileName, const TSheetPreview& preview, QWidget* parent = nullptr);

    TImportOptions Options() const;

protected:
    void btnOKClick() override;

private:
    QWidget* createPreview(const QString& fileName, const TSheetPreview& preview);
    QWidget* createColumnChoices(const QStringList& header);
    QWidget* createRowChoices();

    // One per file column; the item data is the column's target.
    QList<QComboBox*> m_columnTargets;
    QComboBox* cbbUserType;
    QButtonGroup* m_duplicateRules;
};

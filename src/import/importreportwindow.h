#pragma once

#include "common/basedialog.h"
#include "customerimport.h"

// The outcome of an import: how many rows were imported, updated, skipped as
// duplicates and rejected, and a button that saves the rejected rows with
// their reasons to an .xlsx workbook.
class TFormImportReport : public TFormBaseDlg
{
    Q_OBJECT
public:
    explicit TFormImportReport(const TImportReport& report, QWidget* parent = nullptr);

protected:
    void btnOKClick() override;

private:
    void btnSaveRejectedClick();

    const TImportReport m_report;
};

void ShowImportReport(const TImportReport& report);

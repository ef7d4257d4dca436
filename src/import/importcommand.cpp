/*
 * Runs the import command from start to end: the operator picks a file, its preview feeds
 * TFormImportMapping, and the chosen options go to ImportCustomers while a waiting panel shows
 * progress. Any Exception while reading the preview or importing becomes a message and the result
 * false. Only a finished import shows its report and returns true.
 */
#include "importcommand.h"

#include "common/exceptions.h"
#include "common/messages.h"
#include "common/waitingpanel.h"
#include "customerimport.h"
#include "importmappingwindow.h"
#include "importreportwindow.h"

#include <QElapsedTimer>

namespace {

const QString OpenFilter = QStringLiteral("表格文件 (*.xlsx *.xls *.csv *.txt);;所有文件 (*)");
const QString ImportingText = QStringLiteral("正在导入数据,请稍候...");
// Progress calls that arrive sooner than this after the last repaint are dropped.
const int ProgressInterval = 200; // ms

} // namespace

bool ImportCustomersFromFile(QWidget* parent)
{
    const QString fileName = SelectOpenFile(parent, OpenFilter);
    if (fileName.isEmpty())
        return false;
    TImportOptions options;
    try {
        // The preview is read before the dialog is built, so an unfit file is refused with a
        // message and no mapping window opens.
        TFormImportMapping mapping(fileName, ReadSheetPreview(fileName));
        if (mapping.exec() != TFormDialog::ResultOK)
            return false;
        options = mapping.Options();
    } catch (const Exception& error) {
        ShowError(error.Message);
        return false;
    }

    TImportReport report;
    try {
        WaitingScope waiting(ImportingText);
        // Repainting the panel for every thousand rows would cost a large
        // import a good part of its time: a few times a second moves enough.
        QElapsedTimer sinceShown;
        sinceShown.start();
        report = ImportCustomers(fileName, options, [&sinceShown](int rows) {
            if (sinceShown.elapsed() < ProgressInterval)
                return;
            sinceShown.restart();
            ShowWaiting(ImportingText + QStringLiteral(" 已处理%1行").arg(rows));
        });
    } catch (const EDBException& error) {
        ShowErrorDetail(error.Summary, error.Message, error.Sql);
        return false;
    } catch (const Exception& error) {
        ShowError(error.Message);
        return false;
    }
    ShowImportReport(report);
    return true;
}

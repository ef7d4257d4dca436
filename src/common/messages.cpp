/*
 * Shows the program's message boxes and file dialogs, or, while MessageTesting is active, records
 * each box's caption and text and answers from queues instead. One process-wide TestState holds
 * the mode, the queued answers and file names, the record of shown boxes and a one-shot action;
 * begin and end both replace it whole, so nothing carries over from one test into the next.
 */
#include "messages.h"

#include "applog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QQueue>
#include <QUrl>

#include <utility>

namespace {

struct QueuedFile
{
    QString fileName;
    QString selectedFilter;
};

struct TestState
{
    bool active = false;
    QQueue<bool> answers;
    QQueue<QueuedFile> files;
    QList<MessageTesting::ShownMessage> shown;
    std::function<void()> whileShown;
};

TestState& testState()
{
    static TestState state;
    return state;
}

const QString CaptionInfo = QStringLiteral("提示");
const QString CaptionAsk = QStringLiteral("确认");
const QString CaptionError = QStringLiteral("错误");

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    // Application modal: the operator must answer before any other window of the program takes
    // input.
    box.setWindowModality(Qt::ApplicationModal);
    box.setDefaultButton(defaultButton);
    // exec returns the chosen standard button; AskYesNo compares it with Yes.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Records the box in test mode; answers whether it was recorded.
bool recorded(const QString& caption, const QString& text)
{
    TestState& state = testState();
    if (!state.active)
        return false;
    state.shown.append({caption, text});
    // The action is cleared before it runs, so a box it shows itself is only recorded.
    if (const auto whileShown = std::exchange(state.whileShown, nullptr))
        whileShown();
    return true;
}

QString selectFile(QWidget* parent, const QString& filter, QString* selectedFilter, QFileDialog::AcceptMode mode)
{
    TestState& state = testState();
    if (state.active) {
        // An empty queue returns an empty name, which callers take as cancel.
        if (state.files.isEmpty())
            return QString();
        const QueuedFile file = state.files.dequeue();
        if (selectedFilter)
            *selectedFilter =
                file.selectedFilter.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : file.selectedFilter;
        return file.fileName;
    }
    return mode == QFileDialog::AcceptSave
        ? QFileDialog::getSaveFileName(parent, QString(), QString(), filter, selectedFilter)
        : QFileDialog::getOpenFileName(parent, QString(), QString(), filter, selectedFilter);
}

} // namespace

void ShowInfo(const QString& text)
{
    if (!recorded(CaptionInfo, text))
        showBox(QMessageBox::Information, CaptionInfo, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(const QString& text)
{
    if (recorded(CaptionAsk, text)) {
        QQueue<bool>& answers = testState().answers;
        // An empty queue answers No, the real box's default button.
        return !answers.isEmpty() && answers.dequeue();
    }
    return showBox(QMessageBox::Question, CaptionAsk, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void ShowError(const QString& text)
{
    if (!recorded(CaptionError, text))
        showBox(QMessageBox::Critical, CaptionError, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowErrorDetail(const QString& summary, const QString& details, const QString& logText)
{
    const QString shown = summary + QStringLiteral("\r\n详细信息：") + details;
    // The log, when written, gets the same summary and details the box shows, followed by logText.
    if (!logText.isEmpty())
        WriteAppLog(shown + QStringLiteral("\r\n") + logText);
    ShowError(shown);
}

QString SelectSaveFile(QWidget* parent, const QString& filter, QString* selectedFilter)
{
    return selectFile(parent, filter, selectedFilter, QFileDialog::AcceptSave);
}

QString SelectOpenFile(QWidget* parent, const QString& filter)
{
    return selectFile(parent, filter, nullptr, QFileDialog::AcceptOpen);
}

void OpenDocument(QWidget*, const QString& target)
{
    // fromUserInput makes an absolute local path a file URL and a bare web address an http one.
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

namespace MessageTesting {

void begin()
{
    testState() = TestState();
    testState().active = true;
}

void end()
{
    testState() = TestState();
}

void setNextAnswer(bool yes)
{
    testState().answers.enqueue(yes);
}

void setNextFileName(const QString& fileName, const QString& selectedFilter)
{
    testState().files.enqueue({fileName, selectedFilter});
}

void whileNextShown(std::function<void()> action)
{
    testState().whileShown = std::move(action);
}

QList<ShownMessage> takeShown()
{
    QList<ShownMessage> shown;
    // Swapping leaves the record empty, so each call returns only boxes shown since the previous
    // call.
    shown.swap(testState().shown);
    return shown;
}

} // namespace MessageTesting

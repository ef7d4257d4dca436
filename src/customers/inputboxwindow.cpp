/*
 * Provides a small modal prompt for one line of text that is not blank. ShowInputBox sets the
 * caption, the prompt and the starting text, then runs the dialog. It copies the typed text out
 * only when the dialog closes with ResultOK. btnOKClick refuses to close while the text is empty
 * or only spaces, and showEvent puts the focus in the edit each time the box appears.
 */
#include "inputboxwindow.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "common/textinput.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const int InputWidth = 145;
const int LabelWidth = 73;
// The client area, the button strip included.
const QSize ClientSize(321, 132);

} // namespace

TFormInPutBox::TFormInPutBox(QWidget* parent)
    : TFormBaseDlg(parent)
{
    setObjectName(QStringLiteral("FormInPutBox"));

    EdtValues = named(HoldAnyLength(new QLineEdit(contentArea())), "EdtValues");
    EdtValues->setFixedWidth(InputWidth);
    LabTitle = buddyLabel(QStringLiteral("标题"), EdtValues, "LabTitle", RightAlignedCaption);
    LabTitle->setFixedWidth(LabelWidth);

    auto* grid = new QGridLayout(contentArea());
    grid->setContentsMargins(32, 0, 8, 0);
    grid->setHorizontalSpacing(7);
    grid->addWidget(LabTitle, 0, 0);
    grid->addWidget(EdtValues, 0, 1);
    grid->setColumnStretch(2, 1);

    setFixedSize(ClientSize);
}

void TFormInPutBox::SetPrompt(const QString& prompt)
{
    LabTitle->setText(prompt);
}

void TFormInPutBox::SetValue(const QString& value)
{
    EdtValues->setText(value);
}

QString TFormInPutBox::Value() const
{
    return EdtValues->text();
}

void TFormInPutBox::showEvent(QShowEvent* event)
{
    TFormBaseDlg::showEvent(event);
    // Runs after the base handler, so the caret starts in the edit each time the box opens.
    EdtValues->setFocus();
}

void TFormInPutBox::btnOKClick()
{
    // A value of only spaces is refused, but an accepted value is returned untrimmed: ' a ' keeps
    // its blanks.
    if (EdtValues->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("输入不能为空！"));
        return;
    }
    done(ResultOK);
}

int ShowInputBox(const QString& caption, const QString& prompt, const QString& defaultValue, QString* value)
{
    TFormInPutBox form;
    form.setWindowTitle(caption);
    form.SetPrompt(prompt);
    form.SetValue(defaultValue);
    const int result = form.exec();
    // On cancel *value is left untouched, so the caller keeps its previous text.
    if (result == TFormDialog::ResultOK)
        *value = form.Value();
    return result;
}

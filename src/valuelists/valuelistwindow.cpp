/*
 * A fixed-size dialog edits one key's value list as plain text, one value per line. FormShow loads
 * the list into the editor, and btnOKClick splits the text at line breaks, saves it and closes.
 * EditValueList runs the dialog modally.
 */
#include "valuelistwindow.h"

#include "common/messages.h"
#include "common/namedcontrols.h"
#include "valuelist.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormDiyInput::TFormDiyInput(const QString& key, QWidget* parent)
    : TFormBaseDlg(parent)
    , m_key(key)
{
    setObjectName(QStringLiteral("FormDiyInput"));
    setWindowTitle(QStringLiteral("选择信息列表"));
    setFixedSize(300, 400);

    mmo1 = named(new QPlainTextEdit(contentArea()), "mmo1");
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no wrapping each value stays on one visible line, matching the split at '\n' when
    // saving.
    mmo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmo1->setTabChangesFocus(true);
    mmo1->setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mmo1);
}

void TFormDiyInput::FormShow()
{
    QStringList values;
    LoadValueList(m_key, values);
    // The values are joined with '\n' here because btnOKClick splits at that same character.
    mmo1->setPlainText(values.join(QLatin1Char('\n')));
    mmo1->setFocus();
}

void TFormDiyInput::btnOKClick()
{
    SaveValueList(m_key, mmo1->toPlainText().split(QLatin1Char('\n')));
    ShowInfo(QStringLiteral("保存成功！"));
    done(ResultCancel);
}

void EditValueList(const QString& key)
{
    TFormDiyInput form(key);
    form.exec();
}

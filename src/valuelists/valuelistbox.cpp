/*
 * An editable combo box is filled again from the key's value list each time its popup opens.
 */
#include "valuelistbox.h"

#include "common/textinput.h"
#include "valuelist.h"

#include <QLineEdit>

TValueListBox::TValueListBox(const QString& key, QWidget* parent)
    : QComboBox(parent)
    , m_key(key)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    HoldAnyLength(lineEdit());
}

void TValueListBox::showPopup()
{
    const QString typed = currentText();
    QStringList values;
    LoadValueList(m_key, values);
    clear();
    addItems(values);
    // Opening the list changes nothing the operator typed.
    setCurrentIndex(findText(typed, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // clear() and the index change replace the edit text, so the typed text is put back; with no
    // exact match findText gives -1 and no item is selected.
    setEditText(typed);
    QComboBox::showPopup();
}

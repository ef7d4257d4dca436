/*
 * A group box of radio buttons in a grid, each button's id being its index. Clicked is emitted for
 * a click, and also when assistive technology checks a button without pressing it. The toggle that
 * comes between a click's press and release is skipped because its index equals m_pressed. Checks
 * made by SetItemIndex are skipped through m_settingIndex.
 */
#include "radiogroup.h"

#include "common/namedcontrols.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QScopedValueRollback>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent)
    , m_buttons(new QButtonGroup(this))
    , m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(6, 2, 6, 2);
    m_grid->setVerticalSpacing(2);
    connect(m_buttons, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
    // Assistive technology's toggle action checks a button without pressing
    // or clicking it; a click checks it between its press and its release.
    connect(m_buttons, &QButtonGroup::idPressed, this, [this](int index) { m_pressed = index; });
    connect(m_buttons, &QButtonGroup::idReleased, this, [this] { m_pressed = NoButton; });
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked && index != m_pressed && !m_settingIndex)
            emit Clicked(index);
    });
}

void TRadioGroup::SetItems(const QStringList& captions, int columns)
{
    // Old buttons are removed from the group and deleted before the new ones are added.
    for (QAbstractButton* button : m_buttons->buttons()) {
        m_buttons->removeButton(button);
        delete button;
    }
    // Stretch from an earlier, wider layout is cleared so that it does not stay on columns no
    // longer used.
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->setColumnStretch(column, 0);
    for (int index = 0; index < captions.size(); ++index) {
        auto* button =
            named(new QRadioButton(captions[index], this), objectName() + QLatin1Char('_') + QString::number(index));
        m_buttons->addButton(button, index);
        // Laid out row by row: index 5 with 3 columns goes to row 1, column 2.
        m_grid->addWidget(button, index / columns, index % columns);
    }
    // Equal columns, as wide as the frame allows.
    for (int column = 0; column < columns; ++column)
        m_grid->setColumnStretch(column, 1);
}

int TRadioGroup::ItemIndex() const
{
    // -1 when no button is checked.
    return m_buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // The rollback clears the flag again on every way out of this method.
    const QScopedValueRollback<bool> setting(m_settingIndex, true);
    if (QRadioButton* button = Button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = m_buttons->checkedButton()) {
        // An exclusive group never unchecks its last button by itself.
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}

QRadioButton* TRadioGroup::Button(int index) const
{
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}

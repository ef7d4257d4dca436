/*
 * Raises a line edit's length cap to the largest int.
 */
#include "textinput.h"

#include <QLineEdit>

#include <limits>

QLineEdit* HoldAnyLength(QLineEdit* edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

#pragma once

class QLineEdit;

// Lets a one-line input hold a text of any length and returns it. QLineEdit
// cuts at 32,767 characters by default, so a longer stored text loaded into
// an editor and confirmed unchanged would be stored cut.
QLineEdit* HoldAnyLength(QLineEdit* edit);

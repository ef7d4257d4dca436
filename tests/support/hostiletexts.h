#pragma once

#include <QStringList>

// Texts an operator could type that SQL, batch splitting, format markers,
// encodings, spreadsheet cells or input limits could spoil: quotes, "@#@",
// pattern and escape characters, SQL keywords and comments, line ends and
// tabs, blanks and full-width blanks at the ends, characters outside the BMP
// and outside GBK, right-to-left and zero-width characters, 40,000-character
// texts and the empty text. The same count gives the same texts, all
// different from each other; the first ones are the plain cases, the rest
// mix them.
QStringList HostileTexts(int count);

// Whether a search for pattern finds a row holding text: the text contains
// it, letters A to Z matching either case, as both engines compare.
bool SearchFinds(const QString& text, const QString& pattern);

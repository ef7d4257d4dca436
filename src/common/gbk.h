#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The program's ANSI code page. GB18030 gives the same bytes as GBK for every
// GBK character and keeps the rest (emoji, rare characters) instead of "?".
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
// The first `bytes` bytes of text in GBK, showing only complete characters.
QString GbkPrefix(const QString& text, int bytes);

// UTF-8 as the database keeps it. QString::fromUtf8 takes a leading U+FEFF
// for a byte-order mark and drops it, which would alter a stored text.
QString FromUtf8Text(QByteArrayView bytes);

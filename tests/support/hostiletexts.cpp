/*
 * Builds repeatable lists of awkward strings: the empty text, each piece alone, padded and very
 * long texts, then random mixes of pieces until count distinct texts exist. SearchFinds is the
 * match rule the tests expect of a search, folding case for ASCII letters only.
 */
#include "hostiletexts.h"

#include <QRandomGenerator>
#include <QSet>

namespace {

// The pieces every text is made of, each a case of its own.
QStringList pieces()
{
    return {
        QStringLiteral("'"),
        QStringLiteral("''"),
        QStringLiteral("\""),
        QStringLiteral("\"\""),
        QStringLiteral("@#@"),
        QStringLiteral("a@#@b"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("!"),
        QStringLiteral("!%!_"),
        QStringLiteral("\\"),
        QStringLiteral("\\'"),
        QStringLiteral("%1 %2 %L1"),
        QStringLiteral("'; delete from Customer; --"),
        QStringLiteral("' or '1'='1"),
        QStringLiteral("/* 注释 */"),
        QStringLiteral("-- 注释"),
        QStringLiteral("select * from Oper"),
        QStringLiteral("drop table UserType"),
        QStringLiteral("\r"),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("\t"),
        QStringLiteral(" "),
        QStringLiteral("\u3000"),
        QStringLiteral("😀"),
        QStringLiteral("👨‍👩‍👧"),
        QStringLiteral("𠀀"),
        QStringLiteral("𪚥"),
        QStringLiteral("שלום"),
        QStringLiteral("مرحبا"),
        QStringLiteral("\u202Eabc\u202C"),
        QStringLiteral("\u200B"),
        QStringLiteral("\u200D"),
        QStringLiteral("\uFEFF"),
        QStringLiteral("张三"),
        QStringLiteral("客户,资料;"),
        QStringLiteral("<b>&amp;</b>"),
        QStringLiteral("NULL"),
        QStringLiteral("[]^$.*+?(){}|"),
        QStringLiteral("€£¥"),
        QStringLiteral("e\u0301"),
    };
}

QString longText(int length, const QString& unit)
{
    QString text;
    // One unit of spare room is reserved because the loop may overshoot length by less than a unit
    // before left() cuts the text.
    text.reserve(length + unit.size());
    while (text.size() < length)
        text += unit;
    // For example, 40001 with the 6-unit "😀𠀀%_" takes 6667 units and keeps 6666 whole units plus 5
    // code units.
    return text.left(length);
}

} // namespace

QStringList HostileTexts(int count)
{
    const QStringList base = pieces();
    // The empty text comes first, so any count of at least 1 includes it.
    QStringList texts{QString()};
    for (const QString& piece : base)
        texts.append(piece);
    texts.append(QStringLiteral("  前后空格  "));
    texts.append(QStringLiteral("\u3000全角空格\u3000"));
    texts.append(longText(40000, QStringLiteral("客户资料'@#@")));
    texts.append(longText(40001, QStringLiteral("😀𠀀%_")));
    // seen starts with the fixed texts, so a random mix never repeats one of them.
    QSet<QString> seen(texts.cbegin(), texts.cend());
    // A fixed seed gives the same sequence on every run, so the same count yields the same texts.
    QRandomGenerator random(20261212);
    while (texts.size() < count) {
        QString text;
        // bounded(4) gives 0 to 3, so each mix has 2 to 5 pieces. A later bounded(4) == 0 pads
        // about one mix in four with a leading space and a trailing full-width space.
        const int parts = 2 + random.bounded(4);
        for (int i = 0; i < parts; ++i)
            text += base.at(random.bounded(base.size()));
        if (random.bounded(4) == 0)
            text = QStringLiteral(" ") + text + QStringLiteral("\u3000");
        if (!seen.contains(text)) {
            seen.insert(text);
            texts.append(text);
        }
    }
    // When count is no more than the fixed texts, the loop never runs and mid cuts the list down
    // to count.
    return texts.mid(0, count);
}

bool SearchFinds(const QString& text, const QString& pattern)
{
    const auto foldAscii = [](QString value) {
        for (QChar& c : value) {
            // Only A to Z are lowered, by adding 32, so "É" never matches "é" and full-width
            // letters stay as they are.
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        }
        return value;
    };
    return foldAscii(text).contains(foldAscii(pattern));
}

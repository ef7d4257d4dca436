/*
 * Tests the byte scrambler and the text layer built on it. EncryptBytes writes a two-digit seed
 * and then two upper-case hex digits per byte, from a running sum mod 255 XORed with the cycled
 * key; the fixed rows pin that rule and DecryptBytes must invert it. EncryptCore and EncryptText
 * wrap it for strings: EncryptText is salted, so equal inputs differ, and puts a 14-digit header
 * in front. IsScrambledText must accept every such output and reject plain words, lower-case or
 * odd-length hex and malformed headers.
 */
#include "testregistry.h"

#include "common/gbk.h"
#include "common/scramble.h"

#include <QRegularExpression>
#include <QTest>

class TestScramble : public QObject
{
    Q_OBJECT
private slots:
    void fixedVectors_data();
    void fixedVectors();
    void lengths();
    void roundTrip_data();
    void roundTrip();
    void saltedEachTime();
    void wrongKeyGivesOtherBytes();
    void badInputDecodesWithoutError();
    void randomKeyAlphabet();
    void everyScrambledTextIsRecognised();
    void plainTextsAreNotTakenForScrambled_data();
    void plainTextsAreNotTakenForScrambled();
};

// Worked out by hand from the algorithm: s := (b + s) mod 255, then s XOR key byte.
void TestScramble::fixedVectors_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("scrambled");
    // 'A'=65: (65+16)%255=81, 81^'w'(119)=0x26; 'B'=66: (66+38)%255=104, 104^'i'(105)=0x01
    QTest::newRow("ascii") << QByteArray("AB") << QByteArray("wick") << 0x10 << "102601";
    // 0xFE: (254+255)%255=254, ^'a'=0x9F; (254+159)%255=158, ^'b'=0xFC; (254+252)%255=251, ^'a' again=0x9A
    QTest::newRow("modulo 255 and key cycle") << QByteArray("\xFE\xFE\xFE") << QByteArray("ab") << 0xFF << "FF9FFC9A";
    // 中 = D6 D0 in GBK: 214^119=0xA1; (208+161)%255=114, 114^105=0x1B
    QTest::newRow("chinese") << ToGbk(QStringLiteral("中")) << QByteArray("wick") << 0 << "00A11B";
}

void TestScramble::fixedVectors()
{
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, key);
    QFETCH(int, seed);
    QFETCH(QString, scrambled);
    // The seed is the first two digits and also starts the running sum, as seed 0x10 gives "10" in
    // front of "2601".
    QCOMPARE(EncryptBytes(plain, key, seed), scrambled);
    QCOMPARE(DecryptBytes(scrambled, key), plain);
}

void TestScramble::lengths()
{
    // An empty text gives nothing. Otherwise there are two seed digits plus two per byte: "abc"
    // gives 2 + 6, and the two CJK characters count four bytes, two each, not the six UTF-8 would
    // take.
    QCOMPARE(EncryptCore(QString(), QStringLiteral("wick")), QString());
    QCOMPARE(EncryptCore(QStringLiteral("abc"), QStringLiteral("wick")).size(), 2 + 2 * 3);
    QCOMPARE(EncryptCore(QStringLiteral("中文"), QStringLiteral("wick")).size(), 2 + 2 * 4);

    // Even an empty text gets the 14-digit header and no seed; decrypting that, or an empty
    // string, gives an empty text.
    const QString empty = EncryptText(QString(), QStringLiteral("wick"));
    QCOMPARE(empty.size(), 14);
    QCOMPARE(DecryptText(empty, QStringLiteral("wick")), QString());
    QCOMPARE(DecryptText(QString(), QStringLiteral("wick")), QString());

    const QString five = EncryptText(QStringLiteral("12345"), QStringLiteral("wick"));
    // Five ASCII characters: 14 header digits, 2 seed digits and 10 byte digits, all upper-case
    // hex.
    QCOMPARE(five.size(), 14 + 2 + 10);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(five).hasMatch());
}

void TestScramble::roundTrip_data()
{
    // Rows as a table: one case a line, its values in columns.
    // clang-format off
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("key");
    QTest::newRow("password") << "s3cret pass"
                              << "wick";
    QTest::newRow("quotes and separators") << "it's \"@#@\" 100%"
                                           << "wick";
    QTest::newRow("chinese") << "数据库密码：中文"
                             << "wick";
    // Characters outside the BMP must survive both layers unchanged.
    QTest::newRow("emoji and rare characters") << "😀𠀀密码"
                                               << "wick";
    QTest::newRow("chinese key") << "abc"
                                 << "钥匙";
    // 500 copies of one CJK character with a one-letter key, so the key is reused for every byte.
    QTest::newRow("long") << QString(500, QChar(0x4E2D)) << "k";
    // clang-format on
}

void TestScramble::roundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, key);
    QCOMPARE(DecryptText(EncryptText(plain, key), key), plain);
    // Each layer must round-trip on its own, not only through the outer one.
    QCOMPARE(DecryptCore(EncryptCore(plain, key), key), plain);
}

void TestScramble::saltedEachTime()
{
    QStringList results;
    for (int i = 0; i < 5; ++i)
        results.append(EncryptText(QStringLiteral("same text"), QStringLiteral("wick")));
    results.removeDuplicates();
    // Five outputs must not all be equal; repeats are allowed, but every output must still decrypt
    // to the same text.
    QVERIFY(results.size() > 1);
    for (const QString& result : results)
        QCOMPARE(DecryptText(result, QStringLiteral("wick")), QStringLiteral("same text"));
}

void TestScramble::wrongKeyGivesOtherBytes()
{
    const QByteArray plain("password");
    const QString scrambled = EncryptBytes(plain, "wick", 77);
    // Same seed and length, and the keys differ only in their second character, so the size is
    // kept but the bytes are not.
    const QByteArray decoded = DecryptBytes(scrambled, "wack");
    QCOMPARE(decoded.size(), plain.size());
    QVERIFY(decoded != plain);
    QVERIFY(DecryptText(EncryptText(QStringLiteral("password"), QStringLiteral("wick")), QStringLiteral("wack"))
            != QStringLiteral("password"));
}

void TestScramble::badInputDecodesWithoutError()
{
    // A trailing single digit is ignored; an invalid pair counts as 0.
    QCOMPARE(DecryptBytes(QStringLiteral("102601F"), "wick"), QByteArray("AB"));
    // "ZZ" is not hex and reads as 0, so the two pairs after the seed still give two bytes.
    QCOMPARE(DecryptBytes(QStringLiteral("10ZZ01"), "wick").size(), 2);
}

void TestScramble::randomKeyAlphabet()
{
    const QString key = RandomKey(200);
    QCOMPARE(key.size(), 200);
    // RandomKey uses digits and lower-case letters only; 200 characters give any other character a
    // good chance to show.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-z]+$")).match(key).hasMatch());
}

void TestScramble::everyScrambledTextIsRecognised()
{
    // Every seed and inner key comes up over many rounds; lengths 0 to 40 bytes.
    QString plain;
    // Each round encrypts with a fresh salt. The plain text grows by an 'x' or a two-byte
    // character, and goes back to empty every 40 rounds.
    for (int round = 0; round < 4000; ++round) {
        const QString scrambled = EncryptText(plain, QStringLiteral("wick"));
        // The failing output is printed so the rejected case can be reproduced.
        QVERIFY2(IsScrambledText(scrambled, QStringLiteral("wick")), qPrintable(scrambled));
        plain = round % 40 == 0 ? QString() : plain + QChar(round % 3 ? u'x' : u'密');
    }
    // A one-character text under a two-character CJK key must be recognised too.
    QVERIFY(IsScrambledText(EncryptText(QStringLiteral("钥"), QStringLiteral("钥匙")), QStringLiteral("钥匙")));
}

void TestScramble::plainTextsAreNotTakenForScrambled_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("word") << QStringLiteral("secret");
    QTest::newRow("blanks and quotes") << QStringLiteral("p a'ss \"w\\ 中");
    // Lower-case hex is rejected, so only the upper-case digits the scrambler writes pass.
    QTest::newRow("lower-case hex") << QStringLiteral("0a1b2c3d4e5f60718293");
    QTest::newRow("hex, odd length") << QStringLiteral("0123456789ABCDEF0");
    QTest::newRow("hex, shorter than an inner key") << QStringLiteral("DEADBEEF");
    // A full header and a seed with no byte after it cannot come from EncryptText, since an empty
    // text gives the header alone.
    QTest::newRow("hex, inner key and a seed without bytes") << QStringLiteral("00000000000000AB");
    QTest::newRow("hex, inner key outside letters and digits") << QStringLiteral("FFFFFFFFFFFFFF0102");
    // A single leading blank is enough to reject otherwise valid output, so the check does not
    // trim.
    QTest::newRow("scrambled text with a blank")
        << QStringLiteral(" ") + EncryptText(QStringLiteral("pw"), QStringLiteral("wick"));
}

void TestScramble::plainTextsAreNotTakenForScrambled()
{
    QFETCH(QString, text);
    QVERIFY(!IsScrambledText(text, QStringLiteral("wick")));
}

KESP_TEST(TestScramble)
#include "testscramble.moc"

/*
 * Tests the streaming XML parser by feeding each document through a source that hands it out in
 * pieces of a fixed size, and recording what the parser reports as one line per start tag, end tag
 * and run of text. A workbook-like document must give the same event lines at every piece size,
 * and each malformed document must end in the damaged-workbook refusal at every piece size.
 * Because the recorder joins text until the next tag, how the parser splits a text across calls
 * never changes the result.
 */
#include "testregistry.h"

#include "common/exceptions.h"
#include "spreadsheet/sheetreader.h"
#include "spreadsheet/xmlstream.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A document handed out in pieces of the given size, so that the ends of
// pieces fall on every position of its markup and text.
class TPiecesSource : public TByteSource
{
public:
    TPiecesSource(const std::string& document, std::size_t pieceSize)
        : m_document(document)
        , m_pieceSize(pieceSize)
    {
    }
    std::size_t Read(char* buffer, std::size_t size) override
    {
        // The count is the least of the buffer's room, the piece size and what is left, so a
        // 10-byte document with pieces of 3 and a large buffer reads as 3, 3, 3, 1, and then 0 on
        // every later call.
        const std::size_t count = std::min({size, m_pieceSize, m_document.size() - m_position});
        std::memcpy(buffer, m_document.data() + m_position, count);
        m_position += count;
        return count;
    }

private:
    const std::string m_document;
    const std::size_t m_pieceSize;
    std::size_t m_position = 0;
};

// What the parser reported, as one line per element and the texts joined.
class TRecorder : public TXmlHandler
{
public:
    void StartElement(const char* name, const char** attributes) override
    {
        // Text comes in as many calls as the parser likes, cut wherever a piece ended; writing it
        // out only when a tag arrives makes one line of it whatever the piece size.
        flushText();
        events += QStringLiteral("<%1").arg(QString::fromUtf8(name));
        // The attributes come as a null-terminated array of name and value pairs, hence the step
        // of two until the name slot is null.
        for (; *attributes; attributes += 2)
            events +=
                QStringLiteral(" %1=[%2]").arg(QString::fromUtf8(attributes[0]), QString::fromUtf8(attributes[1]));
        events += QLatin1Char('\n');
    }
    void EndElement(const char* name) override
    {
        flushText();
        events += QStringLiteral("</%1\n").arg(QString::fromUtf8(name));
    }
    // Appends exactly length bytes rather than reading up to a terminator.
    void Text(const char* text, int length) override { m_text.append(text, std::size_t(length)); }

    QString events;

private:
    void flushText()
    {
        // An empty run writes no line, so an element without text, such as the self-closed c of
        // B1, shows only its start and end lines.
        if (!m_text.empty())
            events += QStringLiteral("text [%1]\n").arg(QString::fromStdString(m_text));
        m_text.clear();
    }
    std::string m_text;
};

// The events, or the refusal.
QString parsed(const std::string& document, std::size_t pieceSize)
{
    TPiecesSource source(document, pieceSize);
    TRecorder recorder;
    try {
        TXmlStream(source, recorder).ParseAll();
    } catch (const Exception& error) {
        // Only Exception is turned into a refusal line; any other throw ends the test.
        return QStringLiteral("refused: ") + error.Message;
    }
    return recorder.events;
}

// The small sizes put the end of a piece inside every multibyte character, reference, comment and
// CDATA marker; 1 << 20 is larger than any document here, so only the parser's own buffer limits
// its reads.
const std::size_t PieceSizes[] = {1, 2, 3, 5, 7, 64, std::size_t(1) << 20};

} // namespace

class TestXmlStream : public QObject
{
    Q_OBJECT

private slots:
    // Every way a workbook's writer may lay out its XML, read whole and cut anywhere.
    void readsTheSameInPiecesOfAnySize()
    {
        // The byte order mark, declaration, comment and processing instruction give no events, the
        // CR LF and CR line ends in text become LF, and the self-closed tags must still report an
        // end.
        const std::string document =
            "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n"
            "<!-- a comment --><x:sheet xmlns:x=\"urn:s\" a = 'single' b=\"x &amp; &#x4E2D;\">\r\n"
            "<row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"inlineStr\"><is><t>甲 &lt;乙&gt;</t></is></c>"
            "<c r=\"B1\"/><c r='C1' ><v>1.5</v></c ></row>"
            "<t xml:space=\"preserve\"> line1\r\nline2\rline3 </t>"
            "<t><![CDATA[<raw> & ]]>after</t><?hint data?><empty   /><tab v=\"a\tb\r\nc\"/>"
            "</x:sheet>\r\n";
        // The element prefix x: is dropped while attribute names keep theirs; a tab and a CR LF in
        // an attribute value each become one space, giving "a b c"; the references are resolved
        // and CDATA joins the text after it.
        const QString expected = QStringLiteral("<sheet xmlns:x=[urn:s] a=[single] b=[x & 中]\n"
                                                "text [\n]\n"
                                                "<row r=[1] spans=[1:2]\n"
                                                "<c r=[A1] t=[inlineStr]\n"
                                                "<is\n"
                                                "<t\n"
                                                "text [甲 <乙>]\n"
                                                "</t\n</is\n</c\n"
                                                "<c r=[B1]\n</c\n"
                                                "<c r=[C1]\n<v\ntext [1.5]\n</v\n</c\n"
                                                "</row\n"
                                                "<t xml:space=[preserve]\n"
                                                "text [ line1\nline2\nline3 ]\n"
                                                "</t\n"
                                                "<t\ntext [<raw> & after]\n</t\n"
                                                "<empty\n</empty\n"
                                                "<tab v=[a b c]\n</tab\n"
                                                "</sheet\n");
        for (const std::size_t pieceSize : PieceSizes)
            QCOMPARE(parsed(document, pieceSize), expected);
    }

    void refusesWhatIsNoWellFormedXml_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("an attribute without a value") << QByteArray("<a b></a>");
        QTest::newRow("an attribute without a name") << QByteArray("<a =\"1\"></a>");
        QTest::newRow("attributes without a blank between") << QByteArray("<a b=\"1\"c=\"2\"></a>");
        QTest::newRow("an attribute without quotes") << QByteArray("<a b=1></a>");
        QTest::newRow("a slash not closing the tag") << QByteArray("<a / ></a>");
        QTest::newRow("a blank before the name") << QByteArray("< a></a>");
        QTest::newRow("a \"<\" in a value") << QByteArray("<a b=\"<\"></a>");
        QTest::newRow("elements that do not nest") << QByteArray("<a><b></a></b>");
        QTest::newRow("a second root") << QByteArray("<a/><b/>");
        QTest::newRow("an unknown reference") << QByteArray("<a>&nbsp;</a>");
        QTest::newRow("a tag cut off") << QByteArray("<a><b c=\"1\"");
        QTest::newRow("a document type") << QByteArray("<!DOCTYPE a><a/>");
    }

    // Every document must give exactly the damaged-workbook message at every piece size, so no
    // refusal depends on where the input happened to stop.
    void refusesWhatIsNoWellFormedXml()
    {
        QFETCH(QByteArray, document);
        for (const std::size_t pieceSize : PieceSizes)
            QCOMPARE(parsed(document.toStdString(), pieceSize), QStringLiteral("refused: ") + DamagedWorkbookMessage);
    }
};

KESP_TEST(TestXmlStream)
#include "testxmlstream.moc"

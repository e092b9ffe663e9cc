/*
 * Escapes a text for XML, puts it into an element, parses that and undoes what the parser leaves
 * encoded, expecting the original bytes. The data also says whether escaping may change the text
 * at all, so needless escapes are caught too.
 */
#include "exchange/XmlControls.h"
#include "exchange/XmlText.h"

#include <QXmlStreamReader>
#include <QtTest>

// The text our XML formats write, read back by an XML reader: every byte comes back, and
// text that needs no escape goes as it stands.
class TestXmlText : public QObject
{
    Q_OBJECT
private slots:
    void readBackAsWritten_data();
    void readBackAsWritten();
};

void TestXmlText::readBackAsWritten_data()
{
    QTest::addColumn<QByteArray>("text"); // UTF-8
    QTest::addColumn<bool>("plain");      // written as it stands
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("letters, tab, LF and UTF-8")
        << QByteArray("Prog 1\tx\ny \xC3\xA4\xE2\x82\xAC") << true;
    QTest::newRow("markup characters") << QByteArray("a<b>&c</t>&amp;<![CDATA[x]]>") << false;
    QTest::newRow("only markup") << QByteArray("&<>") << false;
    // An XML parser turns a raw CR, or CR LF, into LF, so CR must be escaped to survive.
    QTest::newRow("CR alone, CR LF and a final CR") << QByteArray("a\rb\r\nc\r") << false;
    QTest::newRow("control characters") << QByteArray("\x01x\x1F\x0B\x7F") << false;
    QTest::newRow("a quote and an apostrophe") << QByteArray("\"'") << true;
}

void TestXmlText::readBackAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, plain);
    QByteArray escaped;
    XmlText::append(escaped, text);
    QByteArray oneByOne;
    // The overload for a single character must produce the same output as the one for a whole
    // text.
    for (const char c : text)
        XmlText::append(oneByOne, c);
    QCOMPARE(oneByOne, escaped);
    QCOMPARE(escaped == text, plain);

    QXmlStreamReader xml("<t>" + escaped + "</t>");
    QVERIFY(xml.readNextStartElement());
    QString read = xml.readElementText();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // XML 1.0 cannot hold most control characters; restore() brings them back from the form they
    // were written in.
    XmlControls::restore(read);
    QCOMPARE(read.toUtf8(), text);
}

QTEST_GUILESS_MAIN(TestXmlText)
#include "tst_xmltext.moc"

/*
 * Checks the KeePass XML format in both directions, on files and on in-memory buffers. One test
 * sends a whole list through export, import and save and compares the bytes. Another parses the
 * writer's output with a plain QXmlStreamReader, so an error that writer and reader share can't
 * cancel out. The reading tests build XML from small string helpers, pass it to the entry reader
 * and compare the entries, or the ExchangeError it throws, with fixed expectations. Qt Test runs a
 * slot once for each row of the function of the same name ending in _data.
 */
#include "exchange/DocumentExchange.h"
#include "exchange/EntryReader.h"
#include "exchange/EntryWriter.h"
#include "exchange/ExchangeError.h"
#include "format/Cp1252.h"
#include "storage/ListSaver.h"
#include "support/SampleLists.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QtTest>

namespace {
// The subfolder is made up front because each ListDocument here is constructed with its path.
struct Folders : TempDir
{
    Folders() { QDir().mkpath(file("prog")); }
    QString prog() const { return file("prog"); }
};

// An entry as texts: the name, then the fields.
QStringList textsOf(const ExchangeEntry& e)
{
    QStringList out{Cp1252::decode(e.program)};
    for (const QByteArray& f : e.fields)
        out << Cp1252::decode(f);
    return out;
}

// Collects what the reader hands to its callback, in file order. An ExchangeError passes through
// to the caller, which refusesWhatItCannotRead() relies on.
QList<QStringList> read(const QByteArray& xml)
{
    QBuffer in;
    in.setData(xml);
    in.open(QIODevice::ReadOnly);
    QList<QStringList> entries;
    EntryReader::readKeePassXml(in, QStringLiteral("in.xml"),
                                [&](const ExchangeEntry& e) { entries << textsOf(e); });
    return entries;
}

// Nothing is escaped: callers write &amp; themselves, and the entity test can pass "&a;" as it is.
// The attributes need a leading space, since they follow the tag name directly.
QByteArray str(const QByteArray& key, const QByteArray& value, const QByteArray& attributes = {})
{
    return "<String><Key>" + key + "</Key><Value" + attributes + ">" + value + "</Value></String>";
}

// Puts the groups between a Meta block and a DeletedObjects block, whose icons and UUIDs must not
// turn up in the entries read.
QByteArray file(const QByteArray& groups)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile><Meta>"
           "<Generator>x</Generator><CustomIcons><Icon><UUID>AA==</UUID><Data>AAAA</Data>"
           "</Icon></CustomIcons></Meta><Root>" +
           groups +
           "<DeletedObjects><DeletedObject><UUID>AA==</UUID></DeletedObject>"
           "</DeletedObjects></Root></KeePassFile>";
}
} // namespace

class TestKeePassXml : public QObject
{
    Q_OBJECT
private slots:
    void listComesBackByteForByte();
    void writesStringsAPasswordManagerReads();
    void readsEntriesGroupsAndStrings();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
};

void TestKeePassXml::listComesBackByteForByte()
{
    // Every storable byte, serials and fields of several lines, and further fields that are
    // strings of their own, strings of a taken or reserved key, or no string at all.
    QByteArray list = sampleList(300);
    // The sample's last byte is cut so that the appended text follows on directly. In that text ^
    // starts an entry and ~ a field.
    list.chop(1);
    list += "^  two  spaces  ~a\r\nb\nc\rd~ lead~trail ~\t~x\ny\rz~~Notes: Version 2.10\r\nBought"
            "~URL: https://example.org/?a=1&b=<2>~URL: second~Company: in a field~UserName: "
            "~Extra: 1~Extra 2~no key~: empty key~ spaced key: v~Caf\xE9: \xE9t\xE9"
            "^Line\r\nin name~one\r\nCR~CR LF\r\nin company~~\r\n"
            "^~~~~~~last\xA8";
    Folders dir;
    ListDocument doc(dir.prog());
    // The source list is opened and scanned before it is exported; the target below needs just
    // NewList() before the import.
    QVERIFY(doc.OpenList(dir.write(QStringLiteral("list.nrq"), list)));
    doc.Scan();
    const QString xml = dir.file("all.xml");
    DocumentExchange::exportRows(doc, xml, EntryWriter::Format::KeePassXml);

    ListDocument back(dir.prog());
    back.NewList();
    // The total covers the sample's entries and the three appended above.
    QCOMPARE(DocumentExchange::importEntries(back, xml, EntryWriter::Format::KeePassXml).added,
             304);
    const QString saved = dir.file("back.nrq");
    ListSaver(back).Save(saved);
    // The comparison is with the original bytes, so a loss in the export, the import or the save
    // shows up here.
    QCOMPARE(TempDir::read(saved), list);
}

void TestKeePassXml::writesStringsAPasswordManagerReads()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const auto writer = EntryWriter::create(EntryWriter::Format::KeePassXml, out, "out.xml");
    // The fields come without the name: serial, company, system, version, then further ones. The
    // empty third field must leave no string at all.
    const std::vector<QByteArrayView> fields{"K-1\r\nK-2", "Acme",      "",          "2.1",
                                             "URL: u",     "free text", "URL: again"};
    writer->write("Tool", fields);
    // The document has to be finished before its bytes are parsed below.
    writer->finish();

    // Read on its own: each entry's strings as key=value, and which are protected.
    QXmlStreamReader xml(out.data());
    QStringList strings;
    QStringList protectedKeys;
    QString key;
    int entries = 0;
    while (!xml.atEnd()) {
        // Start tags are enough: a Key is remembered until the Value that follows it, and
        // readElementText() moves the reader on to the end tag.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("Entry"))
            ++entries;
        else if (xml.name() == QLatin1String("Key"))
            key = xml.readElementText();
        else if (xml.name() == QLatin1String("Value")) {
            // The attributes belong to the current start tag, so they are looked at before
            // readElementText() leaves it.
            if (xml.attributes().value("ProtectInMemory") == QLatin1String("True"))
                protectedKeys << key;
            strings << key + "=" + xml.readElementText();
        }
    }
    // atEnd() is also true after a parse error, so without this check a broken document would look
    // like a short one.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(entries, 1);
    // An XML parser turns a plain CR LF into LF, so the serial keeps its CR only if that was
    // written as a character reference. "URL: u" supplies its own key; "free text" has none and
    // becomes Extra; the second URL finds its key taken and goes whole into Extra 2.
    QCOMPARE(strings,
             (QStringList{"Title=Tool", "Password=K-1\r\nK-2", "Company=Acme", "Version=2.1",
                          "URL=u", "Extra=free text", "Extra 2=URL: again"}));
    QCOMPARE(protectedKeys, QStringList{"Password"});
}

void TestKeePassXml::readsEntriesGroupsAndStrings()
{
    // As a password manager exports: a top group, groups below it, standard strings left
    // empty, notes of several lines, custom strings and an entry's history.
    const QByteArray xml = file(
        "<Group><UUID>AA==</UUID><Name>Root</Name>"
        "<Entry><UUID>AQ==</UUID>" +
        str("Title", "Top") + str("UserName", "") +
        str("Password", "pw", " ProtectInMemory=\"True\"") + str("URL", "") + str("Notes", "") +
        "<Times><Expires>False</Expires></Times></Entry>"
        "<Group><Name>Internet</Name><Group><Name>Mail</Name>"
        "<Entry>" +
        str("Notes", "line one\nline two") + str("Title", "Mailer") +
        str("Password", "s3cr&amp;t") + str("UserName", "me@example.org") +
        str("URL", "https://mail.example.org") + str("PIN", "1234") + str("Seats", "") +
        "<History><Entry>" + str("Title", "Old mailer") +
        "</Entry></History></Entry>"
        "</Group><Entry>" +
        str("Title", "Browser") + str("Company", "Acme") + str("OS", "Linux") +
        str("Version", "7") + "</Entry></Group></Group>");
    // Empty standard strings vanish, as in Top, while the empty custom string Seats stays. The top
    // group's name is left out of the path, LF in notes becomes CR LF, and the history's "Old
    // mailer" gives no entry and no field.
    const QList<QStringList> expected{
        {"Top", "pw", "", "", ""},
        {"Mailer", "s3cr&t", "", "", "", "Notes: line one\r\nline two", "UserName: me@example.org",
         "URL: https://mail.example.org", "PIN: 1234", "Seats: ", "Group: Internet/Mail"},
        {"Browser", "", "Acme", "Linux", "7", "Group: Internet"},
    };
    QCOMPARE(read(xml), expected);
}

void TestKeePassXml::refusesWhatItCannotRead_data()
{
    // The last column is the number of the entry at which reading stops, counted from 1, or 0 if
    // it stops before the first.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qint64>("entry");
    // The group is left open for the rows to add a second entry and close it, which is why their
    // failures are placed at entry 2.
    const QByteArray entry = "<Group><Name>Root</Name><Entry>" + str("Title", "ok") + "</Entry>";
    // Protected means the value itself is encrypted. ProtectInMemory, used in the test above,
    // leaves it in plain text and is read.
    QTest::newRow("encrypted values")
        << file(entry + "<Entry>" + str("Title", "x") +
                str("Password", "q0Lz", " Protected=\"True\"") + "</Entry></Group>")
        << "encrypted (Protected=\"True\")" << qint64(2);
    QTest::newRow("entities")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE k [<!ENTITY a \"aaaaaaaa\">]>"
                      "<KeePassFile><Root><Group><Entry>" +
                      str("Title", "&a;") + "</Entry></Group></Root></KeePassFile>")
        << "document type" << qint64(0);
    QTest::newRow("another XML file")
        << QByteArray("<?xml version=\"1.0\"?><rss><channel/></rss>") << "<rss>" << qint64(0);
    QTest::newRow("not well formed")
        << file(entry + "<Entry></Group>") << "well-formed" << qint64(2);
    // The caret starts an entry in a list, so a title holding one can't be stored.
    QTest::newRow("text a list cannot hold")
        << file(entry + "<Entry>" + str("Title", "a ^ b") + "</Entry></Group>") << "^" << qint64(2);
}

void TestKeePassXml::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    QFETCH(qint64, entry);
    try {
        read(xml);
        // QFAIL records the failure and returns; it isn't caught below.
        QFAIL("the file was read");
    } catch (const ExchangeError& e) {
        QVERIFY2(e.problem().contains(reason), qPrintable(e.problem()));
        QCOMPARE(e.place().number, entry);
    }
}

// Runs the slots under a QCoreApplication, with no display needed. The .moc is included because
// the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestKeePassXml)
#include "tst_keepassxml.moc"

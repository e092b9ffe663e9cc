/*
 * Feeds byte lists to the scanner in blocks of different sizes and compares the events it gives
 * with written-out expectations. One handler logs the events as text, another keeps one row per
 * name; the scanner gets the handler first, then the blocks in order, then a call to finish.
 * Offsets in the expectations count from the start of the list, identifier included, whatever the
 * block borders are. The search for separators is checked apart from the scanner, against a plain
 * search byte by byte.
 */
#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "support/BlockEdgeEntries.h"

#include <QtTest>

namespace {
// Every event as a short text, in the order the scanner gives them.
struct EventLog : ListScanEvents
{
    QStringList events;

    // Latin-1 turns each byte into one character, so high bytes stay visible in the log.
    void identifier(QByteArrayView bytes) { events << "id:" + QString::fromLatin1(bytes); }
    void bytesBeforeFirstName(qint64 offset, qint64 length)
    {
        events << QStringLiteral("stray:%1+%2").arg(offset).arg(length);
    }
    void fieldBeforeFirstName(qint64 offset) { events << QStringLiteral("orphan:%1").arg(offset); }
    void name(QByteArrayView name, qint64 offset)
    {
        events << QStringLiteral("name:%1@%2").arg(QString::fromLatin1(name)).arg(offset);
    }
    void field(qint64 offset, qint64 index)
    {
        events << QStringLiteral("field:%1#%2").arg(offset).arg(index);
    }
    void endByte(qint64 offset) { events << QStringLiteral("end:%1").arg(offset); }
    void missingEndByte(qint64 size) { events << QStringLiteral("noend:%1").arg(size); }
    void bytesAfterEnd(qint64 offset, qint64 length)
    {
        events << QStringLiteral("after:%1+%2").arg(offset).arg(length);
    }
};

// "name@tag" per name, the tag being its first field's offset or 0, as opening numbers them.
struct Rows : ListScanEvents
{
    QStringList rows;
    QByteArray lastName;
    // Stays 0 for a name without fields. A real field offset cannot be 0, since the identifier and
    // a name come before it.
    qint64 tag = 0;
    // False until the first name, so that flush adds no row for a list without names.
    bool any = false;

    // A row is complete only when the name's fields have been seen, so it is written at the next
    // name. The last row needs a call from outside after the scan.
    void flush()
    {
        if (any)
            rows << QString::fromLatin1(lastName) + '@' + QString::number(tag);
    }
    void name(QByteArrayView name, qint64)
    {
        flush();
        // A copy, because the row is written at a later event and a view does not keep its bytes
        // alive.
        lastName = name.toByteArray();
        // Without this a name that has no fields would take over the previous name's tag.
        tag = 0;
        any = true;
    }
    void field(qint64 offset, qint64 index)
    {
        // Later fields are passed over. In NRQ^ab~s~c the first field starts at 7, so the row is
        // ab@7.
        if (index == 0)
            tag = offset;
    }
};

// Cuts the bytes into consecutive blocks, the last one shorter if need be: 5 bytes at size 2 give
// blocks of 2, 2 and 1. Empty input feeds nothing and goes straight to finish. The size must be
// above zero, or the loop would not move on.
template <typename Handler>
void feedInBlocks(Handler& handler, QByteArrayView bytes, qsizetype size)
{
    ListScanner scanner(handler);
    for (qsizetype at = 0; at < bytes.size(); at += size)
        scanner.feed(bytes.sliced(at, std::min(size, bytes.size() - at)));
    scanner.finish();
}
} // namespace

class TestListScanner : public QObject
{
    Q_OBJECT
private slots:
    void events_data();
    void events();
    void blockEdges_data();
    void blockEdges();
    void stopsReadingAtTheEndByte();
    void findSeparator_data();
    void findSeparator();
};

void TestListScanner::events_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("empty list") << QByteArray("NRQ\xA8") << QStringList{"id:NRQ", "end:3"};
    QTest::newRow("identifier alone") << QByteArray("NRQ") << QStringList{"id:NRQ", "noend:3"};
    QTest::newRow("short identifier") << QByteArray("NR") << QStringList{"id:NR", "noend:2"};
    // Finishing without a single byte still gives an identifier event, with empty text.
    QTest::newRow("nothing at all") << QByteArray() << QStringList{"id:", "noend:0"};
    QTest::newRow("wrong identifier, read on")
        << QByteArray("nrq^a\xA8") << QStringList{"id:nrq", "name:a@4", "end:5"};
    // An offset is that of the first byte behind the separator: the first ^ is byte 3, so ab is at
    // 4; the ~ is byte 6, so the field is at 7. The field index starts again at 0 with the next
    // name.
    QTest::newRow("two entries") << QByteArray("NRQ^ab~s~c~o~v^cd~1\xA8")
                                 << QStringList{"id:NRQ",     "name:ab@4",  "field:7#0",
                                                "field:9#1",  "field:11#2", "field:13#3",
                                                "name:cd@15", "field:18#0", "end:19"};
    // Empty texts have events too. The empty name is at 6, where the next ^ stands, and the empty
    // field at 9, where the end byte stands.
    QTest::newRow("entry without fields, empty name")
        << QByteArray("NRQ^a^^b~\xA8")
        << QStringList{"id:NRQ", "name:a@4", "name:@6", "name:b@7", "field:9#0", "end:9"};
    QTest::newRow("six fields") << QByteArray("NRQ^a~1~2~3~4~5~6\xA8")
                                << QStringList{"id:NRQ",     "name:a@4",   "field:6#0",
                                               "field:8#1",  "field:10#2", "field:12#3",
                                               "field:14#4", "field:16#5", "end:17"};
    // The stray run ends at the first separator, here after 2 bytes from offset 3. The two fields
    // behind it are reported one by one, without an index.
    QTest::newRow("bytes and fields before the first name")
        << QByteArray("NRQxy~f~g^a~s\xA8")
        << QStringList{"id:NRQ",    "stray:3+2",  "orphan:6", "orphan:8",
                       "name:a@10", "field:12#0", "end:13"};
    QTest::newRow("bytes before the end byte and nothing else")
        << QByteArray("NRQxyz\xA8") << QStringList{"id:NRQ", "stray:3+3", "end:6"};
    QTest::newRow("stray bytes and no separator")
        << QByteArray("NRQxyz") << QStringList{"id:NRQ", "stray:3+3", "noend:6"};
    QTest::newRow("no end byte, last field complete")
        << QByteArray("NRQ^a~s~tail")
        << QStringList{"id:NRQ", "name:a@4", "field:6#0", "field:8#1", "noend:12"};
    QTest::newRow("no end byte, name runs to the end")
        << QByteArray("NRQ^a~s^last")
        << QStringList{"id:NRQ", "name:a@4", "field:6#0", "name:last@8", "noend:12"};
    // The empty name's offset equals the size of the list: no byte stands there.
    QTest::newRow("name separator as the very last byte")
        << QByteArray("NRQ^a^") << QStringList{"id:NRQ", "name:a@4", "name:@6", "noend:6"};
    // Separators behind the end byte have no meaning, so ^b~x is one run of 4 bytes.
    QTest::newRow("bytes after the end byte")
        << QByteArray("NRQ^a\xA8^b~x") << QStringList{"id:NRQ", "name:a@4", "end:5", "after:6+4"};
}

// Runs a row with block sizes from 1 to one more than the list's length, so the last runs pass it
// in one piece. The empty list gets a single run without any block. A failure names the block size
// and shows the log.
void TestListScanner::events()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, events);
    // Every block size up to the whole list puts each boundary on every separator.
    for (qsizetype size = 1; size <= list.size() + 1; ++size) {
        EventLog log;
        feedInBlocks(log, list, size);
        QVERIFY2(log.events == events, qPrintable(QStringLiteral("block size %1: %2")
                                                      .arg(size)
                                                      .arg(log.events.join(QLatin1Char(' ')))));
    }
}

void TestListScanner::blockEdges_data()
{
    QTest::addColumn<int>("blockSize");
    // Sizes around the eight bytes tested at a time, odd ones, and the callers' block sizes.
    for (int size : {1, 2, 3, 7, 8, 9, 16, 17, 4095, 65536, 256 * 1024, 1 << 21})
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void TestListScanner::blockEdges()
{
    QFETCH(int, blockSize);
    // Static, so the entries are built once and shared by the data rows.
    static const BlockEdgeEntries entries(3);
    // The tags compared below count from the start of the list, so the three identifier bytes in
    // front are part of them.
    const QByteArray list = "NRQ" + entries.bytes + '\xA8';
    Rows rows;
    feedInBlocks(rows, list, blockSize);
    // No further name follows the last one, so its row has to be written here.
    rows.flush();
    QCOMPARE(rows.rows, entries.rows);
}

void TestListScanner::stopsReadingAtTheEndByte()
{
    EventLog log;
    ListScanner scanner(log);
    // These are 7 bytes, so the end byte that opens the next block has offset 7.
    scanner.feed("NRQ^a~s");
    QVERIFY(!scanner.ended());
    QCOMPARE(scanner.firstNameSeparator(), 3);
    // -1 means that the end byte has not been seen.
    QCOMPARE(scanner.endByteOffset(), -1);
    scanner.feed("\xA8^b");
    QVERIFY(scanner.ended());
    QCOMPARE(scanner.endByteOffset(), 7);
    // The ^b of the block before and this ~c are reported as one run of 4 bytes from offset 8,
    // although a block border lies between them.
    scanner.feed("~c");
    scanner.finish();
    QCOMPARE(log.events, (QStringList{"id:NRQ", "name:a@4", "field:6#0", "end:7", "after:8+4"}));
}

void TestListScanner::findSeparator_data()
{
    QTest::addColumn<char>("separator");
    QTest::newRow("name") << ListFormat::NameSeparator;
    QTest::newRow("field") << ListFormat::FieldSeparator;
    QTest::newRow("end") << ListFormat::EndByte;
}

void TestListScanner::findSeparator()
{
    QFETCH(char, separator);
    // Every other byte value around it, high ones and neighbours of the separators too,
    // and the separator at every place of texts of every length up to several words.
    QByteArray filler;
    for (int b = 0; b < 256; ++b)
        if (!ListFormat::isSeparator(char(b)))
            filler += char(b);
    for (int length = 0; length <= 70; ++length) {
        // The last place, at == length, is a text without a separator; the search must then return
        // its end.
        for (int at = 0; at <= length; ++at) {
            // The start in the filler moves with length and place, so that changing byte values
            // lie around the separator: length 10 and place 2 start at 72.
            QByteArray text = filler.mid((length * 7 + at) % filler.size()).left(length);
            // Near the filler's end mid gives fewer bytes than asked for; the rest comes from its
            // beginning. The text must have its full length before the separator is put in.
            while (text.size() < length)
                text += filler.left(length - text.size());
            if (at < length)
                text[at] = separator;
            const char* const begin = text.constData();
            const char* const end = begin + text.size();
            const char* const plain = std::find_if(begin, end, ListFormat::isSeparator);
            QCOMPARE(ListFormat::findSeparator(begin, end) - begin, plain - begin);
            // Checks the yardstick itself: the plain search must stop exactly where the separator
            // was put, or at the end.
            QCOMPARE(plain - begin, qsizetype(at));
        }
    }
}

QTEST_GUILESS_MAIN(TestListScanner)
#include "tst_listscanner.moc"

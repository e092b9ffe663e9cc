/*
 * Checks the CSV and JSON forms of entries in memory: EntryWriter writes entries to a device,
 * EntryReader reads a device and hands each entry to a callback. Tables of short texts, with '|'
 * between name and fields, say which bytes come out, which entries come back, and where and after
 * how many entries a broken file is refused. The refusal and failing-device tests call the reader
 * directly, to count entries and catch errors. Entries are Windows-1252 bytes and the files UTF-8,
 * so both directions also convert.
 */
#include "exchange/EntryReader.h"
#include "exchange/EntryWriter.h"
#include "exchange/ExchangeError.h"
#include "format/FileError.h"

#include <QBuffer>
#include <QtTest>

#include <cstring>

namespace {
// "name|field|field..." as list text, the way the tables below write entries.
QByteArray shown(const ExchangeEntry& e)
{
    QByteArray out = e.program;
    for (const QByteArray& f : e.fields)
        out += '|' + f;
    return out;
}

// The reverse of shown(). A text without a bar gives a name and no fields at all; '|' itself can't
// be part of a name or field here.
ExchangeEntry entryOf(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('|');
    ExchangeEntry e;
    e.program = parts.first();
    e.fields.assign(parts.begin() + 1, parts.end());
    return e;
}

QByteArray written(EntryWriter::Format format, const QList<QByteArray>& entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto writer = EntryWriter::create(format, buffer, QStringLiteral("out"));
    for (const QByteArray& e : entries)
        writer->write(entryOf(e));
    // Needed even after no entries at all: the end of a JSON array can't be written before it is
    // known that nothing follows.
    writer->finish();
    return bytes;
}

// Taken by value because QBuffer wants an array it may change. A format other than Csv goes to the
// JSON reader.
QList<QByteArray> read(EntryWriter::Format format, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<QByteArray> out;
    const auto sink = [&](const ExchangeEntry& e) { out << shown(e); };
    if (format == EntryWriter::Format::Csv)
        EntryReader::readCsv(buffer, QStringLiteral("in"), sink);
    else
        EntryReader::readJson(buffer, QStringLiteral("in"), sink);
    return out;
}

// Every byte a name or field can hold: all but the three separators.
QByteArray storableBytes()
{
    QByteArray all;
    // An int, since a char would never reach 256. Left out are '^', '~' and the list's end byte
    // A8, so 253 bytes remain.
    for (int b = 0; b < 256; ++b)
        if (b != 0x5E && b != 0x7E && b != 0xA8)
            all += char(b);
    return all;
}
} // namespace

class TestEntryFormats : public QObject
{
    Q_OBJECT
private slots:
    void writes_data();
    void writes();
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void failedReadingIsReported_data();
    void failedReadingIsReported();
    void everyStorableByteRoundTrips_data();
    void everyStorableByteRoundTrips();
    void fieldsLongerThanABlock_data();
    void fieldsLongerThanABlock();
};

void TestEntryFormats::writes_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArrayList>("entries");
    QTest::addColumn<QByteArray>("expected");
    // The UTF-8 byte-order mark and a heading of six columns; with no entries this is the whole
    // file.
    const QByteArray csvHead(
        "\xEF\xBB\xBF\"Program\",\"Serial\",\"Company\",\"OS\",\"Version\",\"Extra\"\r\n");

    QTest::newRow("csv: no entries") << false << QByteArrayList{} << csvHead;
    QTest::newRow("csv: every field quoted, empty ones kept")
        << false << QByteArrayList{"Zip|S1|Acme||2.0"}
        << csvHead + "\"Zip\",\"S1\",\"Acme\",\"\",\"2.0\",\"\"\r\n";
    QTest::newRow("csv: comma, quote and a serial of two lines")
        << false << QByteArrayList{"a,b|L1\r\nL2|say \"hi\"|OS|v"}
        << csvHead + "\"a,b\",\"L1\r\nL2\",\"say \"\"hi\"\"\",\"OS\",\"v\",\"\"\r\n";
    QTest::newRow("csv: fewer than four fields")
        << false << QByteArrayList{"only|serial", "none"}
        << csvHead +
               "\"only\",\"serial\",\"\",\"\",\"\",\"\"\r\n\"none\",\"\",\"\",\"\",\"\",\"\"\r\n";
    // Extra is one cell, so five and six share it with a CR LF between them, where reading splits
    // it again.
    QTest::newRow("csv: fields after the fourth joined by line breaks in Extra")
        << false << QByteArrayList{"x|1|2|3|4|five|six"}
        << csvHead + "\"x\",\"1\",\"2\",\"3\",\"4\",\"five\r\nsix\"\r\n";
    // By Windows-1252, E9 is U+00E9 and takes two bytes, C3 A9; 80 is the euro sign and takes
    // three, E2 82 AC; 9C is U+0153, written as C5 93.
    QTest::newRow("csv: Windows-1252 becomes UTF-8")
        << false << QByteArrayList{"Caf\xE9 \x80|\x9C"}
        << csvHead + "\"Caf\xC3\xA9 \xE2\x82\xAC\",\"\xC5\x93\",\"\",\"\",\"\",\"\"\r\n";

    QTest::newRow("json: no entries") << true << QByteArrayList{} << QByteArray("[]\n");
    QTest::newRow("json: one entry, every key")
        << true << QByteArrayList{"Zip|S1|Acme|Linux|2"}
        << QByteArray("[\n{\"program\":\"Zip\",\"serial\":\"S1\",\"company\":\"Acme\",\"os\":"
                      "\"Linux\",\"version\":\"2\",\"extra\":[]}\n]\n");
    // CR, LF and tab get their short escapes, 01 the long one with four digits. Byte 81, which has
    // no printable character in Windows-1252, goes out as U+0081 so that it can come back.
    QTest::newRow("json: escapes and further fields")
        << true << QByteArrayList{"q\"\\|a\r\nb\t\x01|||v|5|6", "\x81"}
        << QByteArray("[\n{\"program\":\"q\\\"\\\\\",\"serial\":\"a\\r\\nb\\t\\u0001\","
                      "\"company\":\"\",\"os\":\"\",\"version\":\"v\",\"extra\":[\"5\",\"6\"]},\n"
                      "{\"program\":\"\xC2\x81\",\"serial\":\"\",\"company\":\"\",\"os\":\"\","
                      "\"version\":\"\",\"extra\":[]}\n]\n");
}

void TestEntryFormats::writes()
{
    QFETCH(bool, json);
    QFETCH(QByteArrayList, entries);
    QFETCH(QByteArray, expected);
    QCOMPARE(written(json ? EntryWriter::Format::Json : EntryWriter::Format::Csv, entries),
             expected);
}

// The expected texts have at least four fields, as the reader fills up missing ones with empty
// ones.
void TestEntryFormats::reads_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("csv: header only")
        << false << QByteArray("Program,Serial\r\n") << QByteArrayList{};
    QTest::newRow("csv: byte-order mark, LF line ends, no final line break")
        << false << QByteArray("\xEF\xBB\xBFProgram,Serial,Company,OS,Version\nZip,1,2,3,4")
        << QByteArrayList{"Zip|1|2|3|4"};
    // The heading decides where a cell goes, not its position: 2.0 is the version although it
    // comes first. The unknown column becomes a further field with its heading in front.
    QTest::newRow("csv: columns in any order, names in any case, missing ones; an unknown "
                  "one kept as an extra field")
        << false << QByteArray("version , Notes,PROGRAM,serial\r\n2.0,kept,Zip,S\r\n")
        << QByteArrayList{"Zip|S|||2.0|Notes: kept"};
    // The replace() puts the third cell in quotes with a space at either end, and those spaces
    // have to survive the reading.
    QTest::newRow("csv: quoted comma, doubled quote, line break and spaces kept")
        << false
        << QByteArray("Program,Serial,Company\r\n\"a,b\",\"L1\r\nL2\", say \"\"x\"\"\r\n")
               .replace(" say \"\"x\"\"", "\" say \"\"x\"\" \"")
        << QByteArrayList{"a,b|L1\r\nL2| say \"x\" ||"};
    QTest::newRow("csv: blank lines skipped, short lines filled")
        << false << QByteArray("Program,Serial,OS\r\n\r\nA\r\n\nB,s\r\n")
        << QByteArrayList{"A||||", "B|s|||"};
    // CR LF and a lone LF both split Extra. An empty cell gives no further field rather than an
    // empty one, so C ends after its four.
    QTest::newRow("csv: Extra gives the fields after the fourth")
        << false << QByteArray("Program,Extra\r\nA,\"5\r\n6\"\r\nB,\"x\ny\"\r\nC,\r\n")
        << QByteArrayList{"A|||||5|6", "B|||||x|y", "C||||"};
    QTest::newRow("csv: UTF-8 becomes Windows-1252")
        << false << QByteArray("Program\r\nCaf\xC3\xA9 \xE2\x82\xAC \xC2\x81\r\n")
        << QByteArrayList{"Caf\xE9 \x80 \x81||||"};
    // The serial with two lone CRs gets CR LF in both places, while the one that already holds a
    // CR LF keeps its lone LF. Name and company keep their breaks as they are. The empty line in
    // Extra counts as a field: e, f, an empty one, g.
    QTest::newRow("csv: lone LF or CR in the serial become CR LF, Extra splits at LF, others kept")
        << false
        << QByteArray("Program,Serial,Company,Extra\r\n\"a\nb\",\"1\r2\r3\",\"c\rd\","
                      "\"e\nf\n\ng\"\r\nx,\"mixed\r\n\n\",,\r\n")
        << QByteArrayList{"a\nb|1\r\n2\r\n3|c\rd|||e|f||g", "x|mixed\r\n\n|||"};

    QTest::newRow("json: empty array") << true << QByteArray(" [ ] ") << QByteArrayList{};
    // The program key inside notes belongs to an unknown key and must not replace the name A. An
    // empty object is still an entry, with everything empty.
    QTest::newRow("json: missing keys empty, unknown keys skipped whole")
        << true
        << QByteArray("[{\"program\":\"A\",\"os\":\"L\",\"notes\":{\"program\":\"no\","
                      "\"x\":[1,{\"y\":2}]},\"tags\":[\"a\"]},{}]")
        << QByteArrayList{"A|||L|", "||||"};
    // 1.50 keeps its final zero, so a number is taken as its text and not by its value. The empty
    // last item of extra stays a field, hence the bar at the end.
    QTest::newRow("json: numbers and true as written, null empty, extra array")
        << true
        << QByteArray("[{\"program\":\"A\",\"serial\":null,\"company\":true,\"os\":7,"
                      "\"version\":1.50,\"extra\":[\"e\",\"\"]}]")
        << QByteArrayList{"A||true|7|1.50|e|"};
    // Unlike the Extra cell of CSV, an item of the array is not split at its line break: e and f
    // stay one field.
    QTest::newRow("json: lone LF in the serial and extra become CR LF, others kept")
        << true
        << QByteArray("[{\"program\":\"a\\nb\",\"serial\":\"1\\n2\\n3\",\"os\":\"o\\r\","
                      "\"extra\":[\"e\\nf\",\"g\\r\\n\"]}]")
        << QByteArrayList{"a\nb|1\r\n2\r\n3||o\r||e\r\nf|g\r\n"};
    // The length is given because a plain literal would be cut at the zero byte: five bytes up to
    // the first bar, four for x, CR, LF, y, and three more bars make 12.
    QTest::newRow("json: escapes, byte-order mark")
        << true
        << QByteArray("\xEF\xBB\xBF[{\"program\":\"a\\u0000\\u00e9\\\"\",\"serial\":\"x\\r\\ny\"}]")
        << QByteArrayList{QByteArray("a\0\xE9\"|x\r\ny|||", 12)};
}

void TestEntryFormats::reads()
{
    QFETCH(bool, json);
    QFETCH(QByteArray, file);
    QFETCH(QByteArrayList, expected);
    QCOMPARE(read(json ? EntryWriter::Format::Json : EntryWriter::Format::Csv, file), expected);
}

// The place is compared whole, while the problem need only occur in the reason. Entries reach the
// callback as the reading goes on, so those ahead of the bad spot have been handed over when the
// error comes.
void TestEntryFormats::refuses_data()
{
    QTest::addColumn<bool>("json");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("problem");   // a part of the reason
    QTest::addColumn<int>("entriesBefore"); // handed over before the refusal

    const QByteArray head("Program,Serial,Company\r\n");
    QTest::newRow("csv: a character outside the code page")
        << false << head + "ok,1,2\r\nA,\"one\r\ntwo \xE2\x9C\x93\",c\r\n"
        << "line 4, column 2 (Serial)"
        << "\"\u2713\" cannot be stored" << 1;
    QTest::newRow("csv: a separator byte") << false << head + "A,1,C~D\r\n"
                                           << "line 2, column 3 (Company)"
                                           << "\"~\" separates" << 0;
    // C2 A8 is U+00A8, which Windows-1252 stores as A8, the byte that ends a list.
    QTest::newRow("csv: the end byte's character") << false << head + "A\xC2\xA8,1\r\n"
                                                   << "line 2, column 1 (Program)"
                                                   << "\"\u00A8\"" << 0;
    QTest::newRow("csv: no UTF-8") << false << head + "\r\nA,\xE9t\xE9\r\n"
                                   << "line 3, column 2 (Serial)"
                                   << "not valid UTF-8" << 0;
    QTest::newRow("csv: more fields than the header") << false << head + "A,1,2,3\r\n"
                                                      << "line 2, column 4"
                                                      << "4 fields, the header 3" << 0;
    QTest::newRow("csv: no Program column") << false << QByteArray("Zip,123\r\n") << "line 1"
                                            << "no Program column" << 0;
    QTest::newRow("csv: no header at all") << false << QByteArray("\r\n\r\n") << "line 1"
                                           << "the file is empty" << 0;
    // Headings match in any case, so OS and os are one column twice; the place names the second.
    QTest::newRow("csv: a column named twice")
        << false << QByteArray("Program,OS,os\r\n") << "line 1, column 3 (os)"
        << "appears twice" << 0;
    QTest::newRow("csv: a quote inside an unquoted field")
        << false << head + "A,1,2\r\nB,x\"y,3\r\n"
        << "line 3"
        << "quote" << 1;
    // The place is the line where the quote opens, though its missing partner shows only at the
    // end of the file.
    QTest::newRow("csv: a quoted field never closed") << false << head + "A,\"open\r\n"
                                                      << "line 2"
                                                      << "not closed" << 0;
    // Far into a file several megabytes long, where the reading has gone on ahead: the
    // line is still counted right, and the reading stops.
    const int many = 200000;
    QByteArray rows = head;
    for (int i = 0; i < many; ++i)
        rows += "Name " + QByteArray::number(i) + ",\"two\r\nlines\",C\r\n";
    const QString far = QString::number(2 + 2 * many);
    // More rows follow the bad one, and none of them may reach the callback: the count must stay
    // at 200000.
    QTest::newRow("csv: more fields, megabytes in")
        << false << rows + "A,1,2,3\r\n" + rows << "line " + far + ", column 4"
        << "4 fields, the header 3" << many;
    QTest::newRow("csv: a stray quote, megabytes in")
        << false << rows + "B,x\"y,3\r\n" + rows << "line " + far << "quote" << many;
    // No rows follow this time, as the next quote in them would close the open field.
    QTest::newRow("csv: never closed, megabytes in") << false << rows + "A,\"open\r\n"
                                                     << "line " + far << "not closed" << many;

    QTest::newRow("json: a character outside the code page")
        << true << QByteArray("[{\"program\":\"a\"},{\"program\":\"b\",\"os\":\"\xE2\x9C\x93\"}]")
        << "entry 2, \"os\""
        << "cannot be stored" << 1;
    QTest::newRow("json: a separator in a further field")
        << true << QByteArray("[{\"extra\":[\"x\",\"^\"]}]") << "entry 1, \"extra\" item \"2\""
        << "\"^\" separates" << 0;
    QTest::newRow("json: an object, not an array")
        << true << QByteArray("{\"program\":\"a\"}") << ""
        << "array of entries" << 0;
    // The string begins no entry, so the place is still entry 1, the last one begun.
    QTest::newRow("json: an entry that is no object")
        << true << QByteArray("[{\"program\":\"a\"},\"b\"]") << "entry 1"
        << "where an entry belongs" << 1;
    QTest::newRow("json: a field holding an object")
        << true << QByteArray("[{\"serial\":{\"a\":1}}]") << "entry 1"
        << "holds an object" << 0;
    QTest::newRow("json: broken syntax")
        << true << QByteArray("[{\"program\":\"a\"},\n{\"program\" \"b\"}]") << "entry 2"
        << "line 2" << 1;
    // The entry's object is closed, so it has been handed over before the missing bracket shows.
    QTest::newRow("json: cut short") << true << QByteArray("[{\"program\":\"a\"}") << "entry 1"
                                     << "end of input" << 1;
}

void TestEntryFormats::refuses()
{
    QFETCH(bool, json);
    QFETCH(QByteArray, file);
    QFETCH(QString, place);
    QFETCH(QString, problem);
    QFETCH(int, entriesBefore);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    int handed = 0;
    const auto sink = [&](const ExchangeEntry&) { ++handed; };
    try {
        if (json)
            EntryReader::readJson(buffer, QStringLiteral("in.json"), sink);
        else
            EntryReader::readCsv(buffer, QStringLiteral("in.csv"), sink);
        QFAIL("the file was read without an error");
    } catch (const ExchangeError& e) {
        QCOMPARE(e.place().text(), place);
        QVERIFY2(e.problem().contains(problem), qPrintable(e.problem()));
        QCOMPARE(e.file(), json ? QStringLiteral("in.json") : QStringLiteral("in.csv"));
        QVERIFY(e.message().contains(e.problem()));
    }
    QCOMPARE(handed, entriesBefore);
}

namespace {
// A file whose reading fails once `good` bytes are read, as a disk may.
class FailingDevice : public QIODevice
{
public:
    // good must not exceed the size of bytes, since readData() goes by good alone when it limits a
    // read.
    FailingDevice(QByteArray bytes, qint64 good) : bytes_(std::move(bytes)), good_(good) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // A read across the limit is cut short and the next one fails: with good at 30, asking for
        // 100 bytes at 0 gives 30, and asking again at 30 gives -1.
        const qint64 at = pos();
        if (at >= good_) {
            setErrorString(QStringLiteral("Input/output error"));
            return -1;
        }
        const qint64 n = std::min(maxSize, good_ - at);
        std::memcpy(data, bytes_.constData() + at, std::size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 good_;
};
} // namespace

void TestEntryFormats::failedReadingIsReported_data()
{
    QTest::addColumn<int>("good");
    QTest::newRow("at the start") << 0;
    // The heading takes 16 bytes and an entry 10, so the reading stops 4 bytes into the second
    // entry.
    QTest::newRow("after the header") << 30;
    QTest::newRow("megabytes in") << (3 << 20);
}

void TestEntryFormats::failedReadingIsReported()
{
    QFETCH(int, good);
    QByteArray file("Program,Serial\r\n");
    // The shift binds tighter than the comparison, so the file grows to at least 4194304 bytes,
    // beyond the largest good, 3145728.
    while (file.size() < 4 << 20)
        file += "Name,Key\r\n";
    FailingDevice in(file, good);
    in.open(QIODevice::ReadOnly);
    int handed = 0;
    try {
        EntryReader::readCsv(in, QStringLiteral("in.csv"), [&](const ExchangeEntry&) { ++handed; });
        QFAIL("the file was read without an error");
    } catch (const FileError& e) {
        QCOMPARE(e.file(), QStringLiteral("in.csv"));
        QVERIFY2(e.reason().contains(QStringLiteral("Input/output error")), qPrintable(e.reason()));
    }
    // No more entries may come than the bytes read can hold at 10 each, so none at all when good
    // is 0.
    QVERIFY(qint64(handed) * 10 <= good);
}

void TestEntryFormats::everyStorableByteRoundTrips_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("csv") << false;
    QTest::newRow("json") << true;
}

void TestEntryFormats::everyStorableByteRoundTrips()
{
    QFETCH(bool, json);
    const auto format = json ? EntryWriter::Format::Json : EntryWriter::Format::Csv;
    const QByteArray all = storableBytes();
    // Each byte alone, as a name and as each field, and all of them in one text.
    QByteArrayList entries;
    for (const char b : all) {
        const QByteArray one(1, b);
        entries << one + '|' + one + '|' + one + '|' + one + '|' + one;
    }
    entries << all + '|' + all + '|' + all + '|' + all + '|' + all;
    entries << "x|||||" + all + '|' + all; // further fields apart, whatever they hold
    // Entries hold '|' themselves here, so compare through the writer's own split.
    QByteArray bytes;
    {
        // The inner block ends the writer and its buffer before the same bytes are opened for
        // reading.
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        auto writer = EntryWriter::create(format, out, QStringLiteral("out"));
        for (const QByteArray& text : entries) {
            ExchangeEntry e;
            const QByteArray field = text.startsWith("x|||||") ? all : text.left(text.indexOf('|'));
            e.program = text.startsWith("x|||||") ? QByteArray("x") : field;
            e.fields = text.startsWith("x|||||") ? std::vector<QByteArray>{"", "", "", "", all, all}
                                                 : std::vector<QByteArray>(4, field);
            writer->write(e);
        }
        writer->finish();
    }
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    // Pairs each entry read with the one written, in file order; the comparison at the end shows
    // whether any were missing.
    qsizetype i = 0;
    const auto check = [&](const ExchangeEntry& e) {
        const QByteArray& text = entries.at(i++);
        if (text.startsWith("x|||||")) {
            // Within the callback QCOMPARE returns from the callback alone: a mismatch is recorded
            // and the reading goes on.
            QCOMPARE(e.fields, (std::vector<QByteArray>{"", "", "", "", all, all}));
            return;
        }
        const QByteArray field = text.left(text.indexOf('|'));
        QCOMPARE(e.program, field);
        // A serial's line breaks come back as a list holds them: CR LF.
        QByteArray serial = field;
        // Changes the copy in place, so a lone LF is expected as CR LF in the serial but still as
        // LF in the name and the other fields.
        toCrLf(serial);
        QCOMPARE(e.fields, (std::vector<QByteArray>{serial, field, field, field}));
    };
    if (json)
        EntryReader::readJson(in, QStringLiteral("in"), check);
    else
        EntryReader::readCsv(in, QStringLiteral("in"), check);
    QCOMPARE(i, entries.size());
}

void TestEntryFormats::fieldsLongerThanABlock_data()
{
    // Calling the other _data slot adds its column and rows to this test's own table.
    everyStorableByteRoundTrips_data();
}

void TestEntryFormats::fieldsLongerThanABlock()
{
    QFETCH(bool, json);
    const auto format = json ? EntryWriter::Format::Json : EntryWriter::Format::Csv;
    // Long quoted texts with quotes, line breaks and accents falling on every block edge.
    QByteArray serial;
    // The run of 0 to 12 letters keeps shifting where the next three bytes fall: i = 0 gives
    // comma, E9, backslash, and i = 1 gives a, quote, CR, LF. The breaks are CR LF already, so
    // reading leaves the serial unchanged, and there is no '|' in it for entryOf() to split at.
    for (int i = 0; serial.size() < 700000; ++i)
        serial += QByteArray(i % 13, 'a') + (i % 3 ? "\"\r\n" : ",\xE9\\");
    // The short second entry shows that the reader goes on at the right spot after the long one.
    // Both have four fields, so nothing is filled up.
    const QByteArrayList entries{"first|" + serial + "|c|o|v", "second|s|c|o|v"};
    QCOMPARE(read(format, written(format, entries)), entries);
}

QTEST_GUILESS_MAIN(TestEntryFormats)
#include "tst_entryformats.moc"

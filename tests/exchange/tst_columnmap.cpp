/*
 * Checks how CSV files, the program's own and those of other programs, become entries. Bytes first
 * yield a dialect (separator, encoding, whether there is a heading line), the headings then yield
 * a column map, and dialect and map together turn rows into entries handed to a sink. Table-driven
 * tests cover each stage and then the whole path, including where a refused file is said to be
 * wrong. The last two tests use the row reader and the preview directly. Expected entries are
 * written as single byte strings, in Windows-1252.
 */
#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/CsvPreview.h"
#include "exchange/CsvRowSource.h"
#include "exchange/EntryReader.h"
#include "exchange/ExchangeError.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QtTest>

namespace {
using Field = ColumnMap::Field;
using Encoding = CsvDialect::Encoding;

// "name|field|field..." as list text.
QByteArray shown(const ExchangeEntry& e)
{
    // Each field is preceded by '|', so empty ones stay visible. "A|1||||5|6" is program A, serial
    // 1, empty company, OS and version, then the extra fields 5 and 6.
    QByteArray out = e.program;
    for (const QByteArray& f : e.fields)
        out += '|' + f;
    return out;
}

QByteArray utf16le(const QString& text)
{
    // The mark FF FE is followed by the string's 16-bit units as they lie in memory, two bytes
    // each, which agrees with the mark on a little-endian machine.
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Reads a file through `words` (the map in ColumnMap's words) in the detected dialect, or
// as the program reads a CSV file it has no map for when `words` is empty.
QByteArrayList readThrough(QByteArray file, const QString& words)
{
    // QBuffer works on the array it is given and needs it to be modifiable, hence the parameter by
    // value. It must outlive the buffer, which it does here.
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QByteArrayList out;
    const auto sink = [&](const ExchangeEntry& e) { out << shown(e); };
    if (words.isEmpty()) {
        EntryReader::readCsvAsGuessed(buffer, QStringLiteral("in.csv"), sink);
    } else {
        // True says that the bytes are the whole file and not just its beginning.
        const CsvDialect dialect = CsvDialect::detect(file, true);
        // The result of fromWords() is dereferenced unchecked, so a table row must spell its map
        // correctly.
        EntryReader::readCsv(buffer, QStringLiteral("in.csv"), dialect,
                             *ColumnMap::fromWords(words), sink);
    }
    return out;
}
} // namespace

class TestColumnMap : public QObject
{
    Q_OBJECT
private slots:
    void detects_data();
    void detects();
    void guesses_data();
    void guesses();
    void exportsOfOtherProgramsLoseNothing_data();
    void exportsOfOtherProgramsLoseNothing();
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void rowsKnowTheirLines();
    void previewFollowsTheDialect();
};

void TestColumnMap::detects_data()
{
    QTest::addColumn<QByteArray>("start");
    // False means that the bytes are only the beginning of a file, so a character may be cut off
    // at their end.
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("separator");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("header");

    QTest::newRow("our own export") << QByteArray("Program,Serial,Company,OS,Version,Extra\r\n")
                                    << true << int(',') << int(Encoding::Utf8) << true;
    // FC followed by an ASCII letter is not valid UTF-8, which leaves Windows-1252. Semicolons
    // split both lines into three, while the commas appear in the second line only.
    QTest::newRow("German spreadsheet: semicolons, Windows-1252, commas inside fields")
        << QByteArray("Programm;Seriennummer;Hersteller\r\nB\xFCro;1,5;M\xFCller, Inc\r\n") << true
        << int(';') << int(Encoding::Cp1252) << true;
    QTest::newRow("UTF-16 LE with its mark, tabs")
        << utf16le(QStringLiteral("Title\tPassword\r\nA\tB\r\n")) << true << int('\t')
        << int(Encoding::Utf16Le) << true;
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end: 2 bytes of mark and 8 characters of 2 bytes make 18.
    QTest::newRow("UTF-16 BE with its mark") << QByteArray("\xFE\xFF\0N\0a\0m\0e\0|\0K\0e\0y", 18)
                                             << true << int('|') << int(Encoding::Utf16Be) << true;
    QTest::newRow("UTF-8 mark, no header: the first line holds no heading")
        << QByteArray("\xEF\xBB\xBFZip;ZZ-1\nRar;RR-2\n") << true << int(';') << int(Encoding::Utf8)
        << false;
    // Counted blindly, semicolons would occur 2 and 1 times. Outside quotes there are none, and
    // one comma on each line.
    QTest::newRow("quoted separators do not count; the most even split wins")
        << QByteArray("\"a;b;c\",x\n\"d;e\",y\n") << true << int(',') << int(Encoding::Utf8)
        << false;
    // C3 opens a two-byte sequence whose second byte lies beyond the sample. This is the one row
    // where complete is false.
    QTest::newRow("a UTF-8 sequence cut by the sample's end is still UTF-8")
        << QByteArray("Name,Key\nCaf\xC3") << false << int(',') << int(Encoding::Utf8) << true;
    QTest::newRow("one column: comma")
        << QByteArray("Product\nA\n") << true << int(',') << int(Encoding::Utf8) << true;
}

void TestColumnMap::detects()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, complete);
    QFETCH(int, separator);
    QFETCH(int, encoding);
    QFETCH(bool, header);
    const CsvDialect d = CsvDialect::detect(start, complete);
    // The table holds plain ints, so the separator and encoding are converted to match.
    QCOMPARE(int(d.separator), separator);
    QCOMPARE(int(d.encoding), encoding);
    QCOMPARE(d.header, header);
}

void TestColumnMap::guesses_data()
{
    QTest::addColumn<QStringList>("headings");
    // One word per column, in the order of the headings.
    QTest::addColumn<QString>("map");
    QTest::addColumn<bool>("ownExport");

    QTest::newRow("our own export")
        << QStringList{"Program", "Serial", "Company", "OS", "Version", "Extra"}
        << "program,serial,company,os,version,extra" << true;
    // An own export may lack columns and order them freely. The space before "version" does not
    // matter either.
    QTest::newRow("our own headings, some, any order and case")
        << QStringList{" version", "PROGRAM"} << "version,program" << true;
    // The guesses find a role for each column, yet the file is not an own export because most
    // headings are not the program's own words.
    QTest::newRow("German, letter case aside")
        << QStringList{"PROGRAMM", "Lizenzschlüssel", "Hersteller", "Betriebssystem", "version"}
        << "program,serial,company,os,version" << false;
    // Serial may be given to several columns, but program and company go to the first that fits.
    // "Title" comes after "Name" and "Publisher" after "Vendor", so both become extra.
    QTest::newRow("several serials; a second program or company kept as an extra field")
        << QStringList{"Name",   "License key", "Product key", "Title",
                       "Vendor", "Publisher",   "Platform",    "Serial number"}
        << "program,serial,serial,extra,company,extra,os,serial" << false;
    QTest::newRow("keys under other common headings, in English and German")
        << QStringList{"Application", "Activation code", "Licence key", "Produktschlüssel"}
        << "program,serial,serial,serial" << false;
    QTest::newRow("an unknown heading is not our own export")
        << QStringList{"Program", "Notes"} << "program,extra" << false;
    // "os" equals "OS" when case is ignored. The first keeps the role and the second is kept as an
    // extra field.
    QTest::newRow("a heading twice is not our own export")
        << QStringList{"Program", "OS", "os"} << "program,os,extra" << false;
}

void TestColumnMap::guesses()
{
    QFETCH(QStringList, headings);
    QFETCH(QString, map);
    QFETCH(bool, ownExport);
    QCOMPARE(ColumnMap::guessed(headings).toWords(), map);
    QCOMPARE(ColumnMap::isOwnExport(headings), ownExport);
}

void TestColumnMap::exportsOfOtherProgramsLoseNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QStringList>("extra"); // the columns kept as extra fields
    QTest::addColumn<QByteArray>("entry");

    // A password column is taken as the serial. The other columns follow the four fixed fields as
    // "heading: value".
    QTest::newRow("a browser's passwords")
        << QByteArray("name,url,username,password,note\n"
                      "Example,https://example.org,me,pw-1,remember\n")
        << "program,extra,extra,serial,extra" << QStringList{"url", "username", "note"}
        << QByteArray("Example|pw-1||||url: https://example.org|username: me|note: remember");
    // "fields" and "login_totp" are listed as kept columns but are empty in this row, so the entry
    // has no field for them.
    QTest::newRow("a password manager's export, its key login_password")
        << QByteArray("folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                      "login_password,login_totp\n"
                      "Work,0,login,Photo Pro,bought 2024,,0,https://p.example,me,PP-1,\n")
        << "extra,extra,extra,program,extra,extra,extra,extra,extra,serial,extra"
        << QStringList{"folder",   "favorite",  "type",           "notes",     "fields",
                       "reprompt", "login_uri", "login_username", "login_totp"}
        << QByteArray("Photo Pro|PP-1||||folder: Work|favorite: 0|type: login|notes: bought "
                      "2024|reprompt: 0|login_uri: https://p.example|login_username: me");
    // The notes cell holds a bare LF inside its quotes, and the entry gets CR LF in its place. The
    // empty TOTP value is left out.
    QTest::newRow("another password manager's export")
        << QByteArray(
               "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\","
               "\"Icon\",\"Last Modified\",\"Created\"\n"
               "\"Root/Work\",\"Photo Pro\",\"me\",\"PP-1\",\"https://p.example\","
               "\"two\nlines\",\"\",\"0\",\"2024-01-02T10:00:00Z\",\"2023-05-06T07:08:09Z\"\n")
        << "extra,program,extra,serial,extra,extra,extra,extra,extra,extra"
        << QStringList{"Group", "Username", "URL",           "Notes",
                       "TOTP",  "Icon",     "Last Modified", "Created"}
        << QByteArray("Photo Pro|PP-1||||Group: Root/Work|Username: me|URL: "
                      "https://p.example|Notes: two\r\nlines|Icon: 0|Last Modified: "
                      "2024-01-02T10:00:00Z|Created: 2023-05-06T07:08:09Z");
    QTest::newRow("a spreadsheet typed in English")
        << QByteArray("Software,License Key,Purchase date,Seats,Price,Notes\n"
                      "Zip Pro,ZP-1,2024-03-01,5,49.90,site licence\n")
        << "program,serial,extra,extra,extra,extra"
        << QStringList{"Purchase date", "Seats", "Price", "Notes"}
        << QByteArray("Zip Pro|ZP-1||||Purchase date: 2024-03-01|Seats: 5|Price: 49.90|Notes: "
                      "site licence");
    // The file is UTF-8 but the entry is in Windows-1252: C3 BC comes out as the single byte FC.
    QTest::newRow("a spreadsheet typed in German")
        << QByteArray("Programm;Lizenzschl\xC3\xBCssel;Firma;Kaufdatum\n"
                      "B\xC3\xBCro;K-1;M\xC3\xBCller;01.02.2024\n")
        << "program,serial,company,extra" << QStringList{"Kaufdatum"}
        << QByteArray("B\xFCro|K-1|M\xFCller|||Kaufdatum: 01.02.2024");
    QTest::newRow("a German password manager's headings")
        << QByteArray("Titel;Benutzername;Passwort;Notizen\nBank;ich;pw;x\n")
        << "program,extra,serial,extra" << QStringList{"Benutzername", "Notizen"}
        << QByteArray("Bank|pw||||Benutzername: ich|Notizen: x");
    // The empty heading takes over both the role and the name of the column to its left, so both
    // keys are labelled "License Key".
    QTest::newRow("two keys under a merged heading")
        << QByteArray("Software,License Key,,Notes\nZip,K-1,K-2,n\n")
        << "program,serial,serial,extra" << QStringList{"Notes"}
        << QByteArray("Zip|License Key: K-1\r\nLicense Key: K-2||||Notes: n");
}

void TestColumnMap::exportsOfOtherProgramsLoseNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, map);
    QFETCH(QStringList, extra);
    QFETCH(QByteArray, entry);
    const CsvDialect dialect = CsvDialect::detect(file, true);
    QVERIFY(dialect.header);
    // The headings are taken apart by hand, independently of the reader. This holds as long as no
    // heading in the table contains a separator or a line break, quoted or not.
    QByteArray first = file.left(file.indexOf('\n'));
    QStringList headings;
    for (const QByteArray& h : first.split(dialect.separator))
        headings << QString::fromUtf8(h).remove(QLatin1Char('"'));
    const ColumnMap guessed = ColumnMap::guessed(headings);
    QCOMPARE(guessed.toWords(), map);
    // Every column is a field of the entry or named as kept; none is skipped unasked.
    const ColumnMap::Leftovers left = guessed.leftovers(headings, headings.size());
    QCOMPARE(left.extra, extra);
    QVERIFY(left.skipped.isEmpty());
    // An empty map makes readThrough() take the guessing route, so the reader has to arrive by
    // itself at the map checked above.
    QCOMPARE(readThrough(file, {}), QByteArrayList{entry});
}

void TestColumnMap::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("map"); // empty: the guesses
    QTest::addColumn<QByteArrayList>("expected");

    // In an own export the lines of the Extra cell become separate fields, 5 and 6, without the
    // heading in front.
    QTest::newRow("our own export: Extra holds the fields after the fourth, a line each")
        << QByteArray("Program,Serial,Extra\r\nA,1,\"5\r\n6\"\r\n") << ""
        << QByteArrayList{"A|1||||5|6"};
    QTest::newRow("German spreadsheet, guessed; empty rows skipped")
        << QByteArray("Produkt;Schl\xFCssel;Firma;Betriebssystem;Version\r\n;;;;\r\n"
                      "\xC4rger;K\xF6-1;M\xFCller;Linux;2\r\n")
        << "" << QByteArrayList{"\xC4rger|K\xF6-1|M\xFCller|Linux|2"};
    // With two serial columns each value is labelled with its heading. Entry B keeps the label
    // "Pass: " although its other serial is empty.
    QTest::newRow("several serials become lines, each extra a field; empty ones left out")
        << QByteArray("Title,User,Pass,Notes,URL\nA,me,pw,n,u\nB,,p2,,\n")
        << "program,serial,serial,extra,extra"
        << QByteArrayList{"A|User: me\r\nPass: pw||||Notes: n|URL: u", "B|Pass: p2|||"};
    // With only one serial column there is no label, and the line break inside the cell is kept.
    QTest::newRow("a single serial as it stands, lines and all")
        << QByteArray("Title,Pass\nA,\"l1\r\nl2\"\n") << "program,serial"
        << QByteArrayList{"A|l1\r\nl2|||"};
    // Row "A" has one cell of three, and the missing ones count as empty. The map names two
    // columns, so URL is treated as extra.
    QTest::newRow("short rows filled, columns past the map kept as extra fields")
        << QByteArray("Title,Pass,URL\nA\nB,2,u\n") << "program,serial"
        << QByteArrayList{"A||||", "B|2||||URL: u"};
    QTest::newRow("a skipped column is left out")
        << QByteArray("Title,Pass,URL\nB,2,u\n") << "program,serial,skip"
        << QByteArrayList{"B|2|||"};
    // Without headings there is nothing to label with: the serials are joined by a line break and
    // the extra value stands alone.
    QTest::newRow("no header: values without headings")
        << QByteArray("Zip\tZ1\tZ2\tn\n") << "program,serial,serial,extra"
        << QByteArrayList{"Zip|Z1\r\nZ2||||n"};
    // The euro sign U+20AC becomes the byte 80 and U+00E9 becomes E9, as in Windows-1252.
    QTest::newRow("UTF-16 LE with a byte-order mark, tab-separated")
        << utf16le(QStringLiteral("Software\tKey\tOS\r\nCaf\u00E9 \u20AC\tK-1\tWin\r\n")) << ""
        << QByteArrayList{"Caf\xE9 \x80|K-1||Win|"};
    QTest::newRow("Windows-1252 with accents") << QByteArray("Name;Licence\n\xC9t\xE9;\xDC-\x80\n")
                                               << "" << QByteArrayList{"\xC9t\xE9|\xDC-\x80|||"};
}

void TestColumnMap::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, map);
    QFETCH(QByteArrayList, expected);
    QCOMPARE(readThrough(file, map), expected);
}

void TestColumnMap::refuses_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("map"); // empty: the guesses
    // Compared in full, whereas the problem text only has to contain its fragment.
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("problem"); // a part of the reason
    // Rows are handed on as they are read, so the good entries before the bad row have already
    // reached the sink.
    QTest::addColumn<int>("entriesBefore");

    QTest::newRow("no Program column: the headings named")
        << QByteArray("Group;User\nw;me\n") << ""
        << "line 1"
        << "no column is taken as the program name; the first line holds \"Group\", \"User\"" << 0;
    // A name of spaces only counts as missing. The first data row is fine, hence one entry before
    // the error.
    QTest::newRow("a row without a program name") << QByteArray("Title,Key\nA,1\n  ,2\n") << ""
                                                  << "line 3"
                                                  << "no program name" << 1;
    // Two headings but three cells: the place is the first cell too many. A row that is too short
    // is filled instead, as the reading table shows.
    QTest::newRow("a ragged row") << QByteArray("Title,Key\nA,1\nB,2,3\n") << ""
                                  << "line 3, column 3"
                                  << "3 fields" << 1;
    QTest::newRow("a character a list cannot hold, a line into its cell")
        << QByteArray("Title,Key\nA,\"1\n\xE2\x9C\x93\"\n") << ""
        << "line 3, column 2 (Key)"
        << "cannot be stored" << 0;
    // As an extra field the value would be written "K~ey: 1", which brings the heading's "~" into
    // the entry. The error is therefore placed at the first data row, not at the heading line.
    QTest::newRow("a separator in a heading that becomes text")
        << QByteArray("Title,K~ey\nA,1\n") << "program,extra"
        << "line 2, column 2 (K~ey)"
        << "\"~\" separates" << 0;
    // The 70000 filler bytes push the invalid byte beyond what detection looks at, so the encoding
    // is settled as UTF-8 and the error comes up while reading.
    QTest::newRow("UTF-8 broken after the sample told it")
        << QByteArray("Title,Key\nA,1\n") + QByteArray(70000, 'x') + ",\xFC\n"
        << ""
        << "line 3, column 2"
        << "not valid UTF-8" << 1;
}

void TestColumnMap::refuses()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, map);
    QFETCH(QString, place);
    QFETCH(QString, problem);
    QFETCH(int, entriesBefore);
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    // Counts entries as they arrive. readThrough() would not do here, because its list is lost
    // when the error is thrown.
    int handed = 0;
    const auto sink = [&](const ExchangeEntry&) { ++handed; };
    try {
        if (map.isEmpty())
            EntryReader::readCsvAsGuessed(buffer, QStringLiteral("in.csv"), sink);
        else
            EntryReader::readCsv(buffer, QStringLiteral("in.csv"), CsvDialect::detect(file, true),
                                 *ColumnMap::fromWords(map), sink);
        // Reached only when nothing was thrown; without it a file that reads without an error
        // could pass.
        QFAIL("the file was read without an error");
    } catch (const ExchangeError& e) {
        QCOMPARE(e.place().text(), place);
        QVERIFY2(e.problem().contains(problem), qPrintable(e.problem()));
        QCOMPARE(e.file(), QStringLiteral("in.csv"));
    }
    QCOMPARE(handed, entriesBefore);
}

void TestColumnMap::rowsKnowTheirLines()
{
    QByteArray file("a;\"b\r\nc\"\r\n\r\nd;e\r\n\"f\"");
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    CsvDialect dialect;
    dialect.separator = ';';
    CsvRowSource rows(buffer, QStringLiteral("in.csv"), dialect);
    QStringList cells;
    QList<qint64> lines;
    QList<QStringList> all;
    while (rows.next(cells)) {
        lines << rows.rowNumber();
        all << cells;
    }
    // The extra parentheses keep the commas inside the braces from being taken as separate macro
    // arguments.
    QCOMPARE(all, (QList<QStringList>{{"a", "b\r\nc"}, {"d", "e"}, {"f"}}));
    // A row is numbered by the line it starts on, and the blank line counts although it yields no
    // row.
    QCOMPARE(lines, (QList<qint64>{1, 4, 5}));
    QCOMPARE(rows.bytesRead(), file.size());
}

void TestColumnMap::previewFollowsTheDialect()
{
    TempDir dir;
    const QString path = dir.file("keys.csv");
    dir.write("keys.csv", "Eins;Zwei;Drei\nB\xFCro;P-1;x,y\nZwei;P-2;\n");
    CsvPreview preview(path);
    QCOMPARE(preview.dialect().separator, ';');
    QCOMPARE(preview.dialect().encoding, Encoding::Cp1252);
    // Without a recognised heading the first line is data too, hence three rows below.
    QVERIFY(!preview.dialect().header); // no heading the guesses know
    QCOMPARE(preview.rows().size(), 3);
    // The index starts at 0, the name shown to the user at 1.
    QCOMPARE(preview.columnName(1), QStringLiteral("Column 2"));
    QCOMPARE(preview.guessedMap().hasProgram(), false);

    CsvDialect d = preview.dialect();
    d.header = true;
    d.separator = ',';
    // The same file is read again with the changed dialect, as when the user corrects a wrong
    // detection.
    preview.reread(d);
    QCOMPARE(preview.headings(), QStringList{"Eins;Zwei;Drei"});
    // Split at commas, only "x,y" gives a second cell. Rows are not padded to equal length, and
    // the column count follows the widest row, not the single heading.
    QCOMPARE(preview.rows(), (QList<QStringList>{{"B\u00FCro;P-1;x", "y"}, {"Zwei;P-2;"}}));
    QCOMPARE(preview.columnCount(), 2);

    d.separator = ';';
    d.encoding = Encoding::Utf8;
    preview.reread(d);
    QCOMPARE(preview.headings(), (QStringList{"Eins", "Zwei", "Drei"}));
    QVERIFY(preview.rows().isEmpty());
    QVERIFY(preview.problem());
    QCOMPARE(preview.problem()->place().text(), QStringLiteral("line 2, column 1"));
    QVERIFY(!preview.isOwnExport());

    dir.write("own.csv", "Program,Serial\r\nA,1\r\n");
    const CsvPreview own(dir.file("own.csv"));
    QVERIFY(own.isOwnExport());
    QCOMPARE(own.rows(), QList<QStringList>{(QStringList{"A", "1"})});
}

// No widgets are involved, so a core application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestColumnMap)
#include "tst_columnmap.moc"

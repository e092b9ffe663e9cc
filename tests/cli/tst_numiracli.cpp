/*
 * Runs the numira-cli commands on small lists written byte by byte and checks exit status, both
 * output streams and the files left behind. Most test functions take their rows from a _data twin,
 * write them into a fresh TempDir and call cli(), which runs the command in-process with buffers
 * as its streams. Other tests start the real program, feed commands through a named pipe, or point
 * XDG_CONFIG_HOME at settings of their own while versions of a list are kept and restored.
 * Statuses follow one scheme: 0 for done, 1 for nothing found or a damaged list, 2 for a refusal
 * or an error.
 */
#include "cli/NumiraCli.h"
#include "support/SampleLists.h"
#include "support/TempDir.h"
#include "support/XlsxParts.h"

#include <QBuffer>
#include <QProcess>
#include <QtTest>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct Outcome
{
    int status;
    QByteArray out;
    // The folder's path is turned back into "{dir}" here but not in out, so a test that expects a
    // path on standard output has to replace it itself, as check and changes do.
    QByteArray err;
};

// Runs numira-cli in the test's folder: "{dir}" in an argument stands for that folder.
Outcome cli(const TempDir& dir, const QStringList& args)
{
    QStringList all{QStringLiteral("numira-cli")};
    for (QString a : args)
        all << a.replace(QLatin1String("{dir}"), dir.path());
    QByteArray out;
    QByteArray err;
    QBuffer outBuffer(&out);
    QBuffer errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    const int status = NumiraCli::run(all, outBuffer, errBuffer);
    return {status, out, err.replace(dir.path().toUtf8(), "{dir}")};
}

// Six entries, deliberately not in name order. Two names differ only in the case of their letters,
// one of them an accented letter, one name starts with "_", one serial has two lines, and "zip"
// has six fields where the format's usual count is four.
const QByteArray Sample("NRQ^b~2~Acme~Linux~1.0^Caf\xE9~\xC9t\xE9~~~^Z1~s\r\nt~~~^_a~~~~"
                        "^caf\xC9~x~~~^zip~1~2~3~4~5~6\xA8");
} // namespace

// QtTest runs a test function once for each row its _data twin added and calls init before each
// run. The class has no members to carry state from row to row: what a row needs on disk is
// written into the TempDir its run creates, so rows can be added, removed or run alone.
class TestNumiraCli : public QObject
{
    Q_OBJECT
private slots:
    // What Qt warns of reaches the user's standard error: no command may give cause.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void commands_data();
    void commands();
    void check_data();
    void check();
    void changes_data();
    void changes();
    void exportToFile_data();
    void exportToFile();
    void roundTrips_data();
    void roundTrips();
    void namedPipesAreRead_data();
    void namedPipesAreRead();
    void programRunsWithoutDisplay();
    void shippedSampleIsSound();
    void backupsAndRestore();
    void addImportAndRestoreKeepVersions();
    void newerLeftoverOfAKilledSave_data();
    void newerLeftoverOfAKilledSave();
    void helpTexts_data();
    void helpTexts();
};

void TestNumiraCli::commands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QString>("err"); // a part of standard error; empty: nothing there

    const QString list = QStringLiteral("{dir}/list.nrq");
    // Sorting by bytes would give Café, Z1, _a, b, cafÉ, zip. The order expected here sets letter
    // case aside and puts "_a" after the letters. The stored Windows-1252 byte \xC9 comes out as
    // the UTF-8 pair \xC3\x89.
    QTest::newRow("list: the window's name order, UTF-8")
        << QStringList{"list", list} << 0
        << QByteArray("b\ncaf\xC3\x89\nCaf\xC3\xA9\nZ1\nzip\n_a\n") << "";
    // Entries come in the order of the file, Café before cafÉ, whereas list and find put cafÉ
    // first. Empty fields keep their label, and a blank line parts two entries.
    QTest::newRow("show: every entry of the name, letter case aside")
        << QStringList{"show", list, "CAFÉ"} << 0
        << QByteArray("Program: Caf\xC3\xA9\nSerial:  \xC3\x89t\xC3\xA9\nCompany: \nOS:      \n"
                      "Version: \n\nProgram: caf\xC3\x89\nSerial:  x\nCompany: \nOS:      \n"
                      "Version: \n")
        << "";
    // The serial counts as the first field, so the named labels cover fields 1 to 4 and the
    // numbering goes on with "Field 5".
    QTest::newRow("show: serial lines and further fields")
        << QStringList{"show", list, "zip"} << 0
        << QByteArray("Program: zip\nSerial:  1\nCompany: 2\nOS:      3\nVersion: 4\n"
                      "Field 5: 5\nField 6: 6\n")
        << "";
    QTest::newRow("show --json")
        << QStringList{"show", "--json", list, "z1"} << 0
        << QByteArray("[\n{\"program\":\"Z1\",\"serial\":\"s\\r\\nt\",\"company\":\"\",\"os\":\"\","
                      "\"version\":\"\",\"extra\":[]}\n]\n")
        << "";
    // The name must match as a whole: "ca" begins two names here and still finds neither. Finding
    // nothing is status 1, kept apart from the 2 of a command that could not do its work.
    QTest::newRow("show: no such entry")
        << QStringList{"show", list, "ca"} << 1 << QByteArray() << "no entry named \"ca\"";
    // Unlike show, find takes a part of a name. The typed "fé" meets both \xC9 and \xE9, so
    // accented letters are folded as well as plain ones.
    QTest::newRow("find: names, accents upper-cased by the code page")
        << QStringList{"find", list, "fé"} << 0 << QByteArray("caf\xC3\x89\nCaf\xC3\xA9\n") << "";
    QTest::newRow("find: fields only with --all-fields")
        << QStringList{"find", list, "acme", "--all-fields"} << 0 << QByteArray("b\n") << "";
    QTest::newRow("find: a field after the fourth is searched too")
        << QStringList{"find", list, "6", "--all-fields"} << 0 << QByteArray("zip\n") << "";
    // The same text is found in the row with --all-fields, because "Acme" is a company and no part
    // of a name. Unlike show, find says nothing on standard error when it comes back empty.
    QTest::newRow("find: nothing") << QStringList{"find", list, "acme"} << 1 << QByteArray() << "";
    // The list holds "c\nd" first and "a\r\nb" second. Printed raw, two names would fill four
    // lines and a script reading one name a line would miscount.
    QTest::newRow("list: a name's line breaks printed as \\n and \\r, one name a line")
        << QStringList{"list", "{dir}/breaks.nrq"} << 0 << QByteArray("a\\r\\nb\nc\\nd\n") << "";
    QTest::newRow("find: the same for a name found")
        << QStringList{"find", "{dir}/breaks.nrq", "d"} << 0 << QByteArray("c\\nd\n") << "";
    QTest::newRow("find: empty text finds nothing")
        << QStringList{"find", list, ""} << 1 << QByteArray() << "";
    // Rows follow the file's order, not the name order of list. There is one Extra column, so the
    // fifth and sixth fields of "zip" are joined by CR LF inside one quoted cell; import splits
    // them again.
    QTest::newRow("export csv to standard output: byte-order mark, every field quoted")
        << QStringList{"export", list, "--format", "csv"} << 0
        << QByteArray("\xEF\xBB\xBF\"Program\",\"Serial\",\"Company\",\"OS\",\"Version\","
                      "\"Extra\"\r\n\"b\",\"2\",\"Acme\",\"Linux\",\"1.0\",\"\"\r\n"
                      "\"Caf\xC3\xA9\",\"\xC3\x89t\xC3\xA9\",\"\",\"\",\"\",\"\"\r\n"
                      "\"Z1\",\"s\r\nt\",\"\",\"\",\"\",\"\"\r\n\"_a\",\"\",\"\",\"\",\"\",\"\"\r\n"
                      "\"caf\xC3\x89\",\"x\",\"\",\"\",\"\",\"\"\r\n"
                      "\"zip\",\"1\",\"2\",\"3\",\"4\",\"5\r\n6\"\r\n")
        << "";
    // A workbook is refused on standard output even though the format is known; the message points
    // to -o FILE instead.
    QTest::newRow("export xlsx to standard output")
        << QStringList{"export", list, "--format", "xlsx"} << 2 << QByteArray() << "-o FILE";
    QTest::newRow("export without a format")
        << QStringList{"export", list} << 2 << QByteArray() << "--format csv";
    QTest::newRow("export with an unknown format")
        << QStringList{"export", list, "-f", "yaml"} << 2 << QByteArray() << "Unknown format";
    QTest::newRow("a file that is no list")
        << QStringList{"list", "{dir}/other.txt"} << 2 << QByteArray()
        << "numira-cli list: {dir}/other.txt: Not a list";
    QTest::newRow("a missing list") << QStringList{"find", "{dir}/none.nrq", "x"} << 2
                                    << QByteArray() << "Cannot open the list";
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QByteArray("numira-cli " NUMIRA_TEST_VERSION "\n") << "";
    QTest::newRow("no command") << QStringList{} << 2 << QByteArray() << "a command is missing";
    QTest::newRow("unknown command")
        << QStringList{"remove", list} << 2 << QByteArray() << "unknown command \"remove\"";
    QTest::newRow("unknown option")
        << QStringList{"list", list, "--all"} << 2 << QByteArray() << "Unknown option 'all'";
    QTest::newRow("backups keeps nothing, so takes no count to keep")
        << QStringList{"backups", list, "--keep", "1"} << 2 << QByteArray()
        << "Unknown option 'keep'";
    QTest::newRow("help of an unknown command")
        << QStringList{"help", "remove"} << 2 << QByteArray() << "unknown command \"remove\"";
    // The count in the message leaves out the command itself: show was given the list alone, hence
    // "got 1".
    QTest::newRow("an argument missing")
        << QStringList{"show", list} << 2 << QByteArray() << "expected LIST NAME, got 1";
    QTest::newRow("an argument too many")
        << QStringList{"check", list, list} << 2 << QByteArray() << "expected LIST, got 2";
    QTest::newRow("a folder is no list")
        << QStringList{"list", "{dir}"} << 2 << QByteArray() << "is not a regular file";
    // The format is given with -f, so the refusal must be about the folder and cannot come from a
    // format that could not be told.
    QTest::newRow("a folder is nothing to import")
        << QStringList{"import", "{dir}/new.nrq", "{dir}", "-f", "csv"} << 2 << QByteArray()
        << "is not a regular file";
}

void TestNumiraCli::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QString, err);
    TempDir dir;
    dir.write("list.nrq", Sample);
    // Differs from a list only in the third byte of its identifier, which is enough for "Not a
    // list".
    dir.write("other.txt", "NRX^a\xA8");
    dir.write("breaks.nrq", "NRQ^c\nd~2^a\r\nb~1\xA8");
    const Outcome o = cli(dir, args);
    QCOMPARE(o.out, out);
    QCOMPARE(o.status, status);
    if (err.isEmpty())
        QCOMPARE(o.err, QByteArray());
    else
        QVERIFY2(QString::fromUtf8(o.err).contains(err), o.err.constData());
}

void TestNumiraCli::check_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("sound") << QByteArray("NRQ^a~1~2~3~4^b~\r\n~~~\xA8") << 0
                           << QByteArray("{dir}/l.nrq: sound, 2 entries\n");
    QTest::newRow("one entry") << QByteArray("NRQ^a~1~2~3~4\xA8") << 0
                               << QByteArray("{dir}/l.nrq: sound, 1 entry\n");
    // Numbers before the colon are byte offsets from 0 to the "^" of the entry. "NRQ" takes 3
    // bytes and "^a~1~2~3~4" takes 10, so "six" starts at 13; its own 16 bytes put "b" at 29.
    // Notes are counted apart and leave the status at 0.
    QTest::newRow("fields after the fourth are a note, not damage")
        << QByteArray("NRQ^a~1~2~3~4^six~1~2~3~4~5~6^b~1~2~3~4~5\xA8") << 0
        << QByteArray("13: note: entry \"six\" has 6 fields, more than four\n29: note: entry "
                      "\"b\" has 5 fields, more than four\n{dir}/l.nrq: sound, 3 entries, 2 "
                      "notes\n");
    QTest::newRow("empty list") << QByteArray("NRQ\xA8") << 0
                                << QByteArray("{dir}/l.nrq: sound, 0 entries\n");
    // A wrong identifier does not stop the check: the entry behind it is still counted, so the
    // summary describes the whole file.
    QTest::newRow("wrong identifier")
        << QByteArray("nrq^a~1\xA8") << 1
        << QByteArray(
               "0: wrong identifier: not \"NRQ\"\n{dir}/l.nrq: damaged, 1 entry, 1 problem\n");
    // Two faults from two bytes: the identifier is cut off, and no end byte follows. The second is
    // reported at offset 2, the file's length.
    QTest::newRow("short identifier")
        << QByteArray("NR") << 1
        << QByteArray(
               "0: identifier too short: the file has 2 bytes\n2: no end byte: the list "
               "stops at the end of the file\n{dir}/l.nrq: damaged, 0 entries, 2 problems\n");
    // "ab" at offset 3 stands between the identifier and the first "^", and the "~" at offset 5
    // starts a field that belongs to no name. Only "x" counts as an entry.
    QTest::newRow("bytes and a field before the first name")
        << QByteArray("NRQab~f^x~1\xA8") << 1
        << QByteArray("3: 2 bytes before the first name\n5: field before the first name\n"
                      "{dir}/l.nrq: damaged, 1 entry, 2 problems\n");
    // A name without a single "~" is a problem, more than four fields only a note. An entry with
    // fewer than four, such as "a~1", is neither.
    QTest::newRow("entries without fields or with more than four")
        << QByteArray("NRQ^a~1^none^six~1~2~3~4~5~6^last\xA8") << 1
        << QByteArray("7: entry \"none\" has no fields\n12: note: entry \"six\" has 6 fields, "
                      "more than four\n28: entry \"last\" has no fields\n{dir}/l.nrq: damaged, 4 "
                      "entries, 2 problems, 1 note\n");
    QTest::newRow("missing end byte")
        << QByteArray("NRQ^a~1") << 1
        << QByteArray("7: no end byte: the list stops at the end of the file\n{dir}/l.nrq: "
                      "damaged, 1 entry, 1 problem\n");
    // The end byte is at offset 7, so the 4 bytes from 8 on are outside the list and "b" is not
    // counted as an entry.
    QTest::newRow("bytes after the end byte")
        << QByteArray("NRQ^a~1\xA8^b~2") << 1
        << QByteArray("8: 4 bytes after the end byte\n{dir}/l.nrq: damaged, 1 entry, 1 problem\n");
}

void TestNumiraCli::check()
{
    QFETCH(QByteArray, list);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    TempDir dir;
    dir.write("l.nrq", list);
    Outcome o = cli(dir, {"check", "{dir}/l.nrq"});
    // cli() replaces the folder's path in err alone, so the report on standard output gets its
    // "{dir}" here.
    QCOMPARE(o.out.replace(dir.path().toUtf8(), "{dir}"), out);
    QCOMPARE(o.status, status);

    // Status 2 tells a file that could not be checked from one that was checked and found damaged,
    // which is 1.
    const Outcome unreadable = cli(dir, {"check", "{dir}"});
    QCOMPARE(unreadable.status, 2);
    QVERIFY(unreadable.out.isEmpty());
}

void TestNumiraCli::changes_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no list yet
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("after"); // empty: as before
    QTest::addColumn<QString>("message");

    const QByteArray list("NRQ^a~1~2~3~4\xA8");
    // The file name "in" has no extension, so import has to tell the format from the first bytes
    // or be told with --format.
    const QStringList import{"import", "{dir}/l.nrq", "{dir}/in"};
    // Quotes and a comma inside a cell are undone on the way in. The line break in the serial
    // stays part of the serial, while the one in Extra parts two fields: "e\r\nf" becomes "~e~f".
    QTest::newRow("import csv: commas, quotes, line breaks, byte-order mark")
        << list << "in.csv"
        << QByteArray("\xEF\xBB\xBFProgram,Serial,Company,OS,Version,Extra\r\n"
                      "\"x, y\",\"l1\r\nl2\",\"say \"\"hi\"\"\",Linux,2,\"e\r\nf\"\r\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 0
        << QByteArray("NRQ^a~1~2~3~4^x, y~l1\r\nl2~say \"hi\"~Linux~2~e~f\xA8")
        << "1 entry added to {dir}/l.nrq";
    // Keys an entry lacks become empty fields, and the unknown "rating" is dropped. The second
    // entry has no program and is still taken with an empty name; the tables further down refuse
    // that.
    QTest::newRow("import json: missing and extra keys, creates the list")
        << QByteArray() << "in.json"
        << QByteArray("[{\"program\":\"p\",\"os\":\"L\",\"rating\":5},{\"serial\":\"s\"}]")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.json"} << 0
        << QByteArray("NRQ^p~~~L~^~s~~~\xA8") << "2 entries added";
    // Both files are damaged around their entries. Of the target "junk" and "tail" go, of the
    // source the stray "~x" and the "z" after the end byte. The entries between are not tidied:
    // "b" stays without fields and "c" keeps all five.
    QTest::newRow("import a list: byte for byte, damage around it left out")
        << QByteArray("NRQjunk^a~1\xA8tail") << "in.nrq" << QByteArray("NRQ~x^b^c~1~2~3~4~5\xA8z")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.nrq"} << 0
        << QByteArray("NRQ^a~1^b^c~1~2~3~4~5\xA8") << "2 entries added";
    QTest::newRow("import: a list known by its first bytes")
        << list << "in" << QByteArray("NRQ^b~2\xA8") << import << 0
        << QByteArray("NRQ^a~1~2~3~4^b~2\xA8") << "1 entry added";
    QTest::newRow("import: --format over the extension")
        << list << "in" << QByteArray("Program\nq\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in", "--format", "csv"} << 0
        << QByteArray("NRQ^a~1~2~3~4^q~~~~\xA8") << "1 entry added";
    QTest::newRow("import refused: line and column, nothing written")
        << list << "in.csv" << QByteArray("Program,Serial\r\nok,1\r\nbad,\"2\r\n\xE2\x9C\x93\"\r\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2 << QByteArray()
        << "{dir}/in.csv: Line 4, column 2 (Serial): \"\u2713\" cannot be stored in a list "
           "(Windows-1252 text); nothing was written";
    QTest::newRow("import refused: a new list is not created")
        << QByteArray() << "in.json" << QByteArray("[{\"program\":\"a^b\"}]")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.json"} << 2 << QByteArray()
        << "Entry 1, \"program\": \"^\" separates names and fields";
    // Windows-1252 by its "é", so the UTF-8 "ü" after it reads garbled.
    const QByteArray misread("Program,Serial\r\nCaf\xE9,0\r\nB\xC3\xBC"
                             "cher,1\r\n");
    // The byte \xE9 alone is not valid UTF-8, so the file is read as Windows-1252, and there the
    // pair \xC3\xBC turns into two characters. Such text stops the import unless --accept-garbled
    // is given.
    QTest::newRow("import refused: garbled text, with its place")
        << list << "in.csv" << misread << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2
        << QByteArray()
        << "Line 3 (Program): the text looks garbled, as UTF-8 read as Windows-1252: "
           "\"B\u00C3\u00BCcher\" (--accept-garbled imports it as it is); nothing was written";
    // The literal is split before "cher" because a hex escape takes in every hex digit that
    // follows; "\xBCcher" would be read as \xBCc.
    QTest::newRow("import: garbled text taken when accepted")
        << list << "in.csv" << misread
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--accept-garbled"} << 0
        << QByteArray("NRQ^a~1~2~3~4^Caf\xE9~0~~~^B\xC3\xBC"
                      "cher~1~~~\xA8")
        << "2 entries added";
    QTest::newRow("import: garbled text of a UTF-8 file taken and counted")
        << list << "in.csv"
        << QByteArray("Program,Serial\r\nB\xC3\x83\xC2\xBC"
                      "cher,1\r\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 0
        << QByteArray("NRQ^a~1~2~3~4^B\xC3\xBC"
                      "cher~1~~~\xA8")
        << "1 entry added to {dir}/l.nrq\n1 entry holds text that looks garbled, kept as it was "
           "in the file (first at line 2 (Program): B\u00C3\u00BCcher)";
    QTest::newRow("import refused: a workbook that is no zip archive")
        << list << "in.xlsx" << QByteArray("Program\r\nx\r\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx"} << 2 << QByteArray()
        << "not an XLSX workbook";
    // The target is neither a list nor missing, so import must not write over it; the empty
    // "after" column demands that it still says "hello".
    QTest::newRow("import into a file that is no list")
        << QByteArray("hello") << "in.csv" << QByteArray("Program\r\nx\r\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2 << QByteArray()
        << "The file is no list";
    QTest::newRow("import of an unknown kind of file")
        << list << "in" << QByteArray("Program\r\nx\r\n") << import << 2 << QByteArray()
        << "cannot tell the format";
    // The row's file has no contents, so changes() does not write it, and the "{dir}/in" the
    // command asks for does not exist.
    QTest::newRow("import of a missing file")
        << list << "other" << QByteArray() << import << 2 << QByteArray() << "Cannot open";

    // Tables from spreadsheets and other programs, read through the column map.
    QTest::newRow("import: a German spreadsheet's CSV, semicolons, Windows-1252")
        << list << "in.csv"
        << QByteArray("Programm;Seriennummer;Hersteller;Betriebssystem;Version\r\n"
                      "B\xFCrowelt;AB-12;M\xFCller GmbH;Windows 10;2.0\r\n;;;;\r\n"
                      "Z\xE4hler;\"Z;1\";;;\r\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 0
        << QByteArray("NRQ^a~1~2~3~4^B\xFCrowelt~AB-12~M\xFCller GmbH~Windows 10~2.0^"
                      "Z\xE4hler~Z;1~~~\xA8")
        << "2 entries added";
    // With two serial columns, each value is put on its own line behind its heading; an empty one
    // is left out, yet "Password: " stays for the one that remains. Further fields follow the
    // order of the columns, not of the map, and empty cells add none. "title" finds the heading
    // "Title", so letter case is set aside.
    QTest::newRow("import: a password manager's CSV with a map, extra and two serials")
        << list << "in.csv"
        << QByteArray("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n"
                      "\"Work\",\"Photo Pro\",\"me\",\"PP-1\",\"http://x\",\"paid\"\r\n"
                      "\"Home\",\"Tax\",\"\",\"T-2\",\"\",\"\"\r\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--map",
                       "title=program,Username=serial,Password=serial,Notes=extra,Group=extra"}
        << 0
        << QByteArray("NRQ^a~1~2~3~4^Photo Pro~Username: me\r\nPassword: PP-1~~~~Group: Work~"
                      "URL: http://x~Notes: paid^Tax~Password: T-2~~~~Group: Home\xA8")
        << "2 entries added to {dir}/l.nrq\nKept as extra fields (\"Heading: value\"): "
           "\"Group\", \"URL\", \"Notes\"\n";
    // Without a map, Title is taken as the program and Password as the serial. Username is no
    // second serial then but a further field, and a serial from a single column has no heading in
    // front.
    QTest::newRow("import: a password manager's CSV guessed: Title and Password")
        << list << "in.csv"
        << QByteArray("Group,Title,Username,Password,URL,Notes\nWork,Photo Pro,me,PP-1,u,n\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 0
        << QByteArray(
               "NRQ^a~1~2~3~4^Photo Pro~PP-1~~~~Group: Work~Username: me~URL: u~Notes: n\xA8")
        << "1 entry added to {dir}/l.nrq\nKept as extra fields (\"Heading: value\"): \"Group\", "
           "\"Username\", \"URL\", \"Notes\"\n";
    // A column can be given by its heading or by its number counted from 1: "4=skip" means URL.
    QTest::newRow("import: columns skipped are named")
        << list << "in.csv" << QByteArray("Title,Password,Icon,URL\nA,1,0,u\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--map", "Icon=skip,4=skip"} << 0
        << QByteArray("NRQ^a~1~2~3~4^A~1~~~\xA8")
        << "1 entry added to {dir}/l.nrq\nSkipped: \"Icon\", \"URL\"\n";
    // The map wins over the guess. Title would have been the program on its own; once Software is
    // named, Title is not lost but kept as a further field.
    QTest::newRow("import: --map names a second program, the guessed one kept as extra")
        << list << "in.csv" << QByteArray("Title,Software,Key\nt,S,1\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--map", "Software=program"} << 0
        << QByteArray("NRQ^a~1~2~3~4^S~1~~~~Title: t\xA8")
        << "Kept as extra fields (\"Heading: value\"): \"Title\"\n";
    QTest::newRow("import refused: no column taken as the serial")
        << list << "in.csv" << QByteArray("Title,Notes\nA,n\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2 << QByteArray()
        << "no column is taken as the serial (the columns: \"Title\", \"Notes\"); say which "
           "with --map HEADING=serial, or --no-serial";
    QTest::newRow("import: the serial's column named with --map")
        << list << "in.csv" << QByteArray("Title,Code\nA,C-1\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--map", "Code=serial"} << 0
        << QByteArray("NRQ^a~1~2~3~4^A~C-1~~~\xA8") << "1 entry added to {dir}/l.nrq\n";
    // The five "~" after the name are an empty serial, company, OS and version, and then the first
    // further field.
    QTest::newRow("import: --no-serial")
        << list << "in.csv" << QByteArray("Title,Notes\nA,n\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--no-serial"} << 0
        << QByteArray("NRQ^a~1~2~3~4^A~~~~~Notes: n\xA8") << "1 entry added";
    QTest::newRow("import refused: --no-serial for a table with a serial")
        << list << "in.csv" << QByteArray("Title,Key\nA,1\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--no-serial"} << 2 << QByteArray()
        << "--no-serial, but \"Key\" is taken as the serial";
    QTest::newRow("import: a sheet guessed: Product and License key")
        << list << "in.xlsx"
        << XlsxParts::textSheet({{"Product", "Notes", "License key"}, {"Tool", "n", "0042"}})
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx"} << 0
        << QByteArray("NRQ^a~1~2~3~4^Tool~0042~~~~Notes: n\xA8")
        << "1 entry added to {dir}/l.nrq\nKept as extra fields (\"Heading: value\"): "
           "\"Notes\"\n";
    // Without headings, values are stored bare, "0042" and not "Column 2: 0042"; the made-up
    // column names appear only in the message. Column 2 is not in the map and is kept all the
    // same.
    QTest::newRow("import: a sheet without headings, --no-header --map")
        << list << "in.xlsx" << XlsxParts::textSheet({{"Tool", "0042", "n"}})
        << QStringList{"import", "{dir}/l.nrq",       "{dir}/in.xlsx", "--no-header",
                       "--map",  "1=program,3=extra", "--no-serial"}
        << 0 << QByteArray("NRQ^a~1~2~3~4^Tool~~~~~0042~n\xA8")
        << "1 entry added to {dir}/l.nrq\nKept as extra fields (\"Heading: value\"): "
           "\"Column 2\", \"Column 3\"\n";
    QTest::newRow("import refused: a sheet whose headings name no program")
        << list << "in.xlsx" << XlsxParts::textSheet({{"Notes", "Code"}, {"n", "1"}})
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx"} << 2 << QByteArray()
        << "no column is taken as the program name (the headings: \"Notes\", \"Code\")";
    QTest::newRow("import refused: a separator for a sheet")
        << list << "in.xlsx" << XlsxParts::textSheet({{"Program"}, {"x"}})
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx", "--delimiter", ";"} << 2
        << QByteArray() << "are for CSV files";
    QTest::newRow("import: no header, columns by number")
        << list << "in.csv" << QByteArray("Zip,ZZ-1\nRar,RR-2,x\n")
        << QStringList{"import",      "{dir}/l.nrq", "{dir}/in.csv",
                       "--no-header", "--map",       "1=program,2=serial"}
        << 2 << QByteArray() << "Line 2, column 3: the line has 3 fields, the first line 2";
    QTest::newRow("import: no header, --no-header --map 1=program,2=serial")
        << list << "in.csv" << QByteArray("Zip,ZZ-1\nRar,RR-2\n")
        << QStringList{"import",      "{dir}/l.nrq", "{dir}/in.csv",
                       "--no-header", "--map",       "1=program,2=serial"}
        << 0 << QByteArray("NRQ^a~1~2~3~4^Zip~ZZ-1~~~^Rar~RR-2~~~\xA8") << "2 entries added";
    QTest::newRow("import: UTF-16 LE with a byte-order mark, tabs")
        << list << "in.csv"
        << QByteArray("\xFF\xFEP\0r\0o\0g\0r\0a\0m\0\t\0K\0e\0y\0\r\0\n\0C\0a\0f\0\xE9\0\t\0"
                      "K\0-\0\x31\0\r\0\n\0",
                      46)
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 0
        << QByteArray("NRQ^a~1~2~3~4^Caf\xE9~K-1~~~\xA8") << "1 entry added";
    // In Windows-1252 \x80 is the euro sign. The encoding and the separator are both given, so
    // neither has to be guessed.
    QTest::newRow("import: Windows-1252 accents, said on the command line")
        << list << "in.csv" << QByteArray("Name|Licence\n\xC9t\xE9 \x80|\xDC-1\n")
        << QStringList{"import",     "{dir}/l.nrq", "{dir}/in.csv",
                       "--encoding", "cp1252",      "--delimiter",
                       "|"}
        << 0 << QByteArray("NRQ^a~1~2~3~4^\xC9t\xE9 \x80~\xDC-1~~~\xA8") << "1 entry added";
    QTest::newRow("import refused: no column guessed as the program, headings named")
        << list << "in.csv" << QByteArray("Group,User,Secret\nw,me,s\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2 << QByteArray()
        << "no column is taken as the program name (the headings: \"Group\", \"User\", "
           "\"Secret\"); say which with --map";
    QTest::newRow("import refused: a map taking the program column away")
        << list << "in.csv" << QByteArray("Title,Password\nw,s\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--map", "Title=extra"} << 2
        << QByteArray() << "no column is taken as the program name (the headings: \"Title\"";
    QTest::newRow("import refused: an unknown heading in --map")
        << list << "in.csv" << QByteArray("Title,Password\nw,s\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--map", "Name=program"} << 2
        << QByteArray()
        << "--map: no column is headed \"Name\"; the headings are \"Title\", "
           "\"Password\"";
    QTest::newRow("import refused: an unknown field in --map")
        << list << "in.csv" << QByteArray("Title,Password\nw,s\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--map", "Title=name"} << 2
        << QByteArray() << "\"Title=name\" is no HEADING=FIELD";
    QTest::newRow("import refused: the wrong encoding")
        << list << "in.csv" << QByteArray("Program;Serial\nok;1\nB\xFCro;2\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--encoding", "utf-8"} << 2
        << QByteArray() << "Line 3, column 1: the text is not valid UTF-8";
    QTest::newRow("import refused: a ragged row")
        << list << "in.csv" << QByteArray("Title;Key\nA;1\nB;2;3\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2 << QByteArray()
        << "Line 3, column 3: the line has 3 fields, the header 2";
    // The name of the last row is a single space, and that counts as no name at all.
    QTest::newRow("import refused: a row without a program name")
        << list << "in.csv" << QByteArray("Title;Key\nA;1\n ;2\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2 << QByteArray()
        << "Line 3: the line has no program name (--skip-incomplete skips them)";
    // A title alone above the headings, "License Key" merged over two columns, a second
    // sheet: the headings found below the title, as the window's dialog finds them.
    const QByteArray titled = XlsxParts::textSheet({{"Licences 2025", "", "", ""},
                                                    {},
                                                    {"Product", "License Key", "", "Notes"},
                                                    {"Tool", "K-1", "K-2", "n1"}});
    // The title stands alone in row 1 and row 2 is empty, so the headings are found in row 3. The
    // empty heading beside "License Key" takes the name to its left, which makes two serial
    // columns, and both values are stored under that heading.
    QTest::newRow("import: a title row above the headings")
        << list << "in.xlsx" << titled << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx"} << 0
        << QByteArray("NRQ^a~1~2~3~4^Tool~License Key: K-1\r\nLicense Key: K-2~~~~Notes: n1\xA8")
        << "1 entry added to {dir}/l.nrq\nHeadings in row 3; the rows above it not read\n";
    // The same import as the row above. A row can look for just one unbroken piece of the output,
    // so the line about the other sheet is checked by a row of its own.
    QTest::newRow("import: the other sheets named")
        << list << "in.xlsx" << titled << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx"} << 0
        << QByteArray("NRQ^a~1~2~3~4^Tool~License Key: K-1\r\nLicense Key: K-2~~~~Notes: n1\xA8")
        << "1 more sheet not read: Second\n";
    QTest::newRow("import: --sheet reads another")
        << list << "in.xlsx" << titled
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx", "--sheet", "Second", "--no-serial"}
        << 0 << QByteArray("NRQ^a~1~2~3~4^Wrong sheet~~~~\xA8")
        << "1 entry added to {dir}/l.nrq\n1 more sheet not read: First\n";
    QTest::newRow("import refused: --sheet the workbook lacks")
        << list << "in.xlsx" << titled
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx", "--sheet", "Notes"} << 2
        << QByteArray() << "the workbook has no sheet \"Notes\"; its sheets: First, Second";
    // An explicit row overrides the search for headings: the title becomes the heading of the
    // first column, and no program name is found among the headings.
    QTest::newRow("import: --header-row chooses the headings")
        << list << "in.xlsx" << titled
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx", "--header-row", "1"} << 2
        << QByteArray()
        << "no column is taken as the program name (the headings: \"Licences 2025\"";
    QTest::newRow("import: --header-row of a CSV file")
        << list << "in.csv" << QByteArray("Exported today\nName,Key\nA,1\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--header-row", "2"} << 0
        << QByteArray("NRQ^a~1~2~3~4^A~1~~~\xA8")
        << "1 entry added to {dir}/l.nrq\nHeadings in line 2; the lines above it not read\n";
    QTest::newRow("import refused: every row without a name at once")
        << list << "in.csv" << QByteArray("Title;Key\nA;1\n ;2\n;3\nB;4\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv"} << 2 << QByteArray()
        << "{dir}/in.csv: 2 lines have no program name: 3, 4 (--skip-incomplete skips them); "
           "nothing was written";
    QTest::newRow("import: --skip-incomplete skips them, named")
        << list << "in.csv" << QByteArray("Title;Key\nA;1\n ;2\n;3\nB;4\n")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.csv", "--skip-incomplete"} << 0
        << QByteArray("NRQ^a~1~2~3~4^A~1~~~^B~4~~~\xA8")
        << "2 entries added to {dir}/l.nrq\n2 lines without a program name skipped: 3, 4\n";
    // Rows are numbered as a spreadsheet shows them, with the headings in row 1, and columns by
    // letter. Faults of different kinds are collected into one message.
    QTest::newRow("import refused: every faulty row of a sheet at once")
        << list << "in.xlsx"
        << XlsxParts::textSheet({{"Name", "Key"}, {"", "1"}, {"b", "\u2713"}, {"", "3"}})
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.xlsx"} << 2 << QByteArray()
        << "{dir}/in.xlsx: 3 rows cannot be imported:\nRow 2: the row has no program name\nRow 3, "
           "column B (Key): \"\u2713\" cannot be stored in a list (Windows-1252 text)\nRow 4: "
           "the row has no program name; nothing was written";
    QTest::newRow("import refused: table options for a JSON file")
        << list << "in.json" << QByteArray("[]")
        << QStringList{"import", "{dir}/l.nrq", "{dir}/in.json", "--no-header"} << 2 << QByteArray()
        << "are for CSV files";

    // Every serial line gets CR LF, the last one too, so "A\nB" is stored as "A\r\nB\r\n". The "Ü"
    // of the company is stored as the single byte \xDC.
    QTest::newRow("add: every field, serial lines end in CR LF")
        << list << "" << QByteArray()
        << QStringList{"add",       "{dir}/l.nrq", "--program", "Zip Pro", "--serial",  "A\nB",
                       "--company", "Ütil",        "--os",      "Linux",   "--version", "2"}
        << 0 << QByteArray("NRQ^a~1~2~3~4^Zip Pro~A\r\nB\r\n~\xDCtil~Linux~2\xA8")
        << "Added \"Zip Pro\"";
    // An empty serial stays empty and gets no CR LF; the four "~" are the four usual fields with
    // nothing in them.
    QTest::newRow("add: creates the list, fields left out are empty")
        << QByteArray() << "" << QByteArray() << QStringList{"add", "{dir}/l.nrq", "--program", "p"}
        << 0 << QByteArray("NRQ^p~~~~\xA8") << "Added";
    QTest::newRow("add: a separator refused")
        << list << "" << QByteArray()
        << QStringList{"add", "{dir}/l.nrq", "--program", "p", "--os", "a~b"} << 2 << QByteArray()
        << "--os: \"~\" separates names and fields";
    QTest::newRow("add: a character outside the code page refused")
        << list << "" << QByteArray() << QStringList{"add", "{dir}/l.nrq", "--program", "\u65E5"}
        << 2 << QByteArray() << "--program: \"\u65E5\" cannot be stored";
    QTest::newRow("add: --program is required")
        << list << "" << QByteArray() << QStringList{"add", "{dir}/l.nrq", "--os", "x"} << 2
        << QByteArray() << "--program is required";
}

void TestNumiraCli::changes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, file);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, after);
    QFETCH(QString, message);
    TempDir dir;
    // An empty column means no file, not an empty one: the list does not exist until the command
    // makes it.
    if (!before.isEmpty())
        dir.write("l.nrq", before);
    if (!fileName.isEmpty() && !file.isEmpty())
        dir.write(fileName, file);
    const Outcome o = cli(dir, args);
    QCOMPARE(o.status, status);
    // What a command did is told on standard output, why it refused on standard error. The row's
    // message is looked for in the stream that fits the actual status.
    const QByteArray shown = o.status == 0 ? o.out : o.err;
    QVERIFY2(QString::fromUtf8(shown).replace(dir.path(), "{dir}").contains(message),
             shown.constData());
    // An empty "after" stands for no change. With an empty "before" as well the list must not have
    // come into being, and "<missing>" is then the text expected from TempDir::read.
    QCOMPARE(TempDir::read(dir.file("l.nrq")),
             after.isEmpty() ? (before.isEmpty() ? QByteArray("<missing>") : before) : after);
    // Nothing is left beside the list: no temporary file of a refused write.
    QDir folder(dir.path());
    for (const QString& name : folder.entryList(QDir::Files))
        QVERIFY2(name == "l.nrq" || name == fileName, qPrintable(name));
}

void TestNumiraCli::exportToFile_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("format by the output's extension")
        << QStringList{"export", "{dir}/l.nrq", "-o", "{dir}/out.json"} << 0
        << QByteArray("[\n{\"program\":\"a\",\"serial\":\"1\",\"company\":\"\",\"os\":\"\","
                      "\"version\":\"\",\"extra\":[]}\n]\n");
    QTest::newRow("--format over the extension, no byte-order mark")
        << QStringList{"export",   "{dir}/l.nrq",    "--format", "csv",
                       "--output", "{dir}/out.json", "--no-bom"}
        << 0
        << QByteArray("\"Program\",\"Serial\",\"Company\",\"OS\",\"Version\",\"Extra\"\r\n"
                      "\"a\",\"1\",\"\",\"\",\"\",\"\"\r\n");
    // out.json is a file, so nothing can be made beneath it as if it were a folder. The old
    // contents must survive the failed export.
    QTest::newRow("an output that cannot be written leaves the old file")
        << QStringList{"export", "{dir}/l.nrq", "-f", "csv", "-o", "{dir}/out.json/x.csv"} << 2
        << QByteArray("old");
}

void TestNumiraCli::exportToFile()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QByteArray, written);
    TempDir dir;
    dir.write("l.nrq", "NRQ^a~1\xA8");
    dir.write("out.json", "old");
    const Outcome o = cli(dir, args);
    QCOMPARE(o.status, status);
    QVERIFY(o.out.isEmpty());
    QCOMPARE(TempDir::read(dir.file("out.json")), written);
}

void TestNumiraCli::roundTrips_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("csv") << "csv";
    QTest::newRow("json") << "json";
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("ods") << "ods";
    QTest::newRow("KeePass XML") << "xml";
}

// Exports a list, imports that file into a new list and exports the new list again. CSV and JSON
// must give the same bytes both times. CSV is not held to giving the first list back, because it
// puts an entry's further fields together in one cell.
void TestNumiraCli::roundTrips()
{
    QFETCH(QString, format);
    TempDir dir;
    const QByteArray list = sampleList(400);
    dir.write("l.nrq", list);
    const QString first = "{dir}/first." + format;
    QCOMPARE(cli(dir, {"export", "{dir}/l.nrq", "-o", first}).status, 0);
    QCOMPARE(cli(dir, {"import", "{dir}/new.nrq", first}).status, 0);
    QCOMPARE(cli(dir, {"export", "{dir}/new.nrq", "-o", "{dir}/second." + format}).status, 0);
    // A spreadsheet's bytes hold the time it was made, KeePass XML's identifiers of its
    // own: their entries are compared instead.
    if (format == "xlsx" || format == "ods" || format == "xml") {
        // The second file is imported once more, so that two lists are compared and the parts of
        // the files that differ from one export to the next play no role.
        QCOMPARE(cli(dir, {"import", "{dir}/again.nrq", "{dir}/second." + format}).status, 0);
        QCOMPARE(TempDir::read(dir.file("again.nrq")), TempDir::read(dir.file("new.nrq")));
        // ODS and KeePass XML keep every further field apart, so the list comes back byte
        // for byte.
        if (format != "xlsx")
            QCOMPARE(TempDir::read(dir.file("new.nrq")), list);
        return;
    }
    QCOMPARE(TempDir::read(dir.file("second." + format)),
             TempDir::read(dir.file("first." + format)));
    // JSON keeps every field apart, so the list comes back byte for byte.
    if (format == "json")
        QCOMPARE(TempDir::read(dir.file("new.nrq")), list);
}

void TestNumiraCli::namedPipesAreRead_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("fed");
    QTest::addColumn<QByteArray>("out");
    // A pipe has no size to ask for and cannot be rewound, so the command has to read it once from
    // start to end. The identifier must be recognised from that same reading.
    QTest::newRow("a list") << QStringList{"list", "{dir}/pipe"} << QByteArray("NRQ^b~1^a~2\xA8")
                            << QByteArray("a\nb\n");
    QTest::newRow("a file to import")
        << QStringList{"import", "{dir}/new.nrq", "{dir}/pipe", "-f", "csv"}
        << QByteArray("Program,Serial\r\nz,9\r\n")
        << QByteArray("1 entry added to {dir}/new.nrq\n");
    QTest::newRow("a file to import, a column named as it is kept")
        << QStringList{"import", "{dir}/new.nrq", "{dir}/pipe", "-f", "csv"}
        << QByteArray("Program,Serial,Notes\r\nz,9,n\r\n")
        << QByteArray("1 entry added to {dir}/new.nrq\nKept as extra fields (\"Heading: "
                      "value\"): \"Notes\"\n");
}

void TestNumiraCli::namedPipesAreRead()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, fed);
    QFETCH(QByteArray, out);
    TempDir dir;
    const QByteArray pipe = QFile::encodeName(dir.file("pipe"));
    QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
    // The writer waits until the command opens the pipe for reading.
    std::thread feeder([&] {
        QFile in(dir.file("pipe"));
        if (in.open(QIODevice::WriteOnly))
            in.write(fed);
    });
    // Opening a named pipe for writing blocks until a reader opens it, which is why the writer has
    // its own thread while the command runs in this one.
    const Outcome o = cli(dir, args);
    // Should the command not have opened the pipe, this lets the writer go.
    const int reader = ::open(pipe.constData(), O_RDONLY | O_NONBLOCK);
    // Joined before the extra reader is closed, since a write to a pipe without readers would
    // raise SIGPIPE. The checks wait until after the join too: a failing QCOMPARE returns at once,
    // and destroying a thread that can still be joined ends the program.
    feeder.join();
    if (reader >= 0)
        ::close(reader);
    QCOMPARE(o.err, QByteArray());
    QCOMPARE(o.status, 0);
    QCOMPARE(o.out, QByteArray(out).replace("{dir}", dir.path().toUtf8()));
}

void TestNumiraCli::programRunsWithoutDisplay()
{
    TempDir dir;
    dir.write("l.nrq", "NRQ^b~1^a~2\xA8");
    // The program itself is started here, not NumiraCli::run, so its own startup is tested as
    // well. With the display variables taken out of its environment, it has to work without a
    // window system.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(NUMIRA_CLI_PATH), {"list", dir.file("l.nrq")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.readAllStandardOutput(), QByteArray("a\nb\n"));
    QCOMPARE(p.exitCode(), 0);
    // The QProcess object is used again and keeps its environment. The second run shows that
    // status 1 and the message on standard error get out of the real process, too.
    p.start(QStringLiteral(NUMIRA_CLI_PATH), {"show", dir.file("l.nrq"), "c"});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("no entry named"));
}

void TestNumiraCli::shippedSampleIsSound()
{
    TempDir dir;
    const Outcome o = cli(dir, {"check", NUMIRA_SAMPLE_LIST});
    QCOMPARE(o.status, 0);
    // Demands a note as well as a sound list, so the sample must hold at least one entry with more
    // than four fields.
    QVERIFY2(o.out.contains(": sound, ") && o.out.contains("note: "), o.out.constData());
}

void TestNumiraCli::backupsAndRestore()
{
    TempDir dir;
    const QString list = dir.write("keys.nrq", Sample);
    // No version has been kept yet, which is status 1 and not an error.
    QCOMPARE(cli(dir, {"backups", "{dir}/keys.nrq"}).status, 1);

    // A restore of a version puts it back and keeps what it replaced.
    const QByteArray older = "NRQ^old~1~2~3~4\xA8";
    dir.write("older.nrq", older);
    Outcome o = cli(dir, {"restore", "{dir}/keys.nrq", "{dir}/older.nrq"});
    QCOMPARE(o.status, 0);
    QCOMPARE(TempDir::read(list), older);
    o = cli(dir, {"backups", "{dir}/keys.nrq"});
    QCOMPARE(o.status, 0);
    const QList<QByteArray> lines = o.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    // One line of backups: date and time, the size in bytes, the number of entries and the path as
    // group 1. The time stamp stands between "keys" and ".nrq", so a version keeps the extension
    // of a list.
    const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  %1 bytes  6 entries  "
                       "(.*keys\\.[-0-9T]+\\.nrq)$")
            .arg(Sample.size()));
    const auto match = line.match(QString::fromUtf8(lines[0]));
    QVERIFY2(match.hasMatch(), lines[0].constData());
    QCOMPARE(TempDir::read(match.captured(1)), Sample);

    // By its name as backups prints it: the first version comes back, and the second is kept.
    o = cli(dir, {"restore", "{dir}/keys.nrq", QFileInfo(match.captured(1)).fileName()});
    QCOMPARE(o.status, 0);
    QCOMPARE(TempDir::read(list), Sample);
    QCOMPARE(cli(dir, {"backups", "{dir}/keys.nrq"}).out.count('\n'), 2);

    // With --keep 1 only the newest stays; a chosen folder holds them apart.
    o = cli(dir, {"restore", "--keep", "1", "--backup-folder", "{dir}/chosen", "{dir}/keys.nrq",
                  "{dir}/older.nrq"});
    QCOMPARE(o.status, 0);
    QCOMPARE(
        cli(dir, {"backups", "--backup-folder", "{dir}/chosen", "{dir}/keys.nrq"}).out.count('\n'),
        1);

    // What is no version, or no list, is refused and nothing is written.
    const QByteArray before = TempDir::read(list);
    // A bare name is looked for among the kept versions, and there is none of this name. The file
    // junk.nrq below exists, but its contents are no list; both refusals leave the list alone.
    o = cli(dir, {"restore", "{dir}/keys.nrq", "nothing.nrq"});
    QCOMPARE(o.status, 2);
    QVERIFY(o.err.contains("no backup"));
    dir.write("junk.nrq", "not a list");
    o = cli(dir, {"restore", "{dir}/keys.nrq", "{dir}/junk.nrq"});
    QCOMPARE(o.status, 2);
    QVERIFY(o.err.contains("nothing was written"));
    // A backup folder that cannot be made stops the restore.
    dir.write("plain", "a file");
    // "plain" is a file, so no folder can be made beneath it. older.nrq would be a fine version to
    // restore, but the list may not be replaced while its present state cannot be kept.
    o = cli(dir,
            {"restore", "--backup-folder", "{dir}/plain/sub", "{dir}/keys.nrq", "{dir}/older.nrq"});
    QCOMPARE(o.status, 2);
    QCOMPARE(TempDir::read(list), before);
}

namespace {
// The settings folder the window and the command line read, the test's own for a while.
class SettingsFolder
{
public:
    // Remembers the variable before changing it and makes the Numira folder, so that a test can
    // write Numira.ini into it right after. The change holds for the whole process and the
    // programs it starts, so the object has to live as long as the commands that should see it.
    explicit SettingsFolder(const QString& folder) : before_(qgetenv("XDG_CONFIG_HOME"))
    {
        QDir().mkpath(folder + QStringLiteral("/Numira"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    // A variable that was unset comes back as an empty one, which the XDG base directory rules
    // treat as unset.
    ~SettingsFolder() { qputenv("XDG_CONFIG_HOME", before_); }

private:
    QByteArray before_;
};

// The versions backups finds, newest first.
QStringList versions(const TempDir& dir, const QStringList& args)
{
    QStringList paths;
    // The path is the only part of a line that starts with "/" after two spaces, so the size and
    // the count, parted by two spaces as well, do not match. MultilineOption lets "$" end each
    // line; without it only the last version could be found.
    const QRegularExpression line(QStringLiteral("  (/.*)$"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(cli(dir, QStringList{"backups"} + args).out));
         it.hasNext();)
        paths << it.next().captured(1);
    return paths;
}
} // namespace

void TestNumiraCli::addImportAndRestoreKeepVersions()
{
    TempDir dir;
    // Made before Numira.ini is written, because the constructor creates the folder that file goes
    // into. Declared after dir, it is destroyed first, so the variable is set back before the
    // folder goes.
    const SettingsFolder settings(dir.file("config"));
    // The window's settings: versions in a folder of their own, two of them per list.
    dir.write("config/Numira/Numira.ini",
              "[Main]\nBackupFolder=" + dir.file("versions").toUtf8() + "\nBackupCount=2\n");
    const QString list = dir.file("keys.nrq");

    // A new list replaces nothing, so nothing is kept.
    QCOMPARE(cli(dir, {"add", "{dir}/keys.nrq", "--program", "First"}).status, 0);
    QVERIFY(versions(dir, {"{dir}/keys.nrq"}).isEmpty());

    // add and import keep the list as it was, where the settings say; backups finds it there.
    QByteArray before = TempDir::read(list);
    QCOMPARE(cli(dir, {"add", "{dir}/keys.nrq", "--program", "Second"}).status, 0);
    QStringList kept = versions(dir, {"{dir}/keys.nrq"});
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept[0].startsWith(dir.file("versions/")), qPrintable(kept[0]));
    QCOMPARE(TempDir::read(kept[0]), before);

    dir.write("more.csv", "Program,Serial\r\nThird,3\r\n");
    before = TempDir::read(list);
    QCOMPARE(cli(dir, {"import", "{dir}/keys.nrq", "{dir}/more.csv"}).status, 0);
    kept = versions(dir, {"{dir}/keys.nrq"});
    QCOMPARE(kept.size(), 2);
    // The newest version comes first and holds the list as it was just before the import, with
    // First and Second in it.
    QCOMPARE(TempDir::read(kept[0]), before);

    // BackupCount holds: the oldest goes.
    before = TempDir::read(list);
    // Before this add the versions are {First, Second} and {First}. It keeps {First, Second,
    // Third} as the newest, and with BackupCount=2 the version with First alone goes, so the count
    // stays 2.
    QCOMPARE(cli(dir, {"add", "{dir}/keys.nrq", "--program", "Fourth"}).status, 0);
    kept = versions(dir, {"{dir}/keys.nrq"});
    QCOMPARE(kept.size(), 2);
    QCOMPARE(TempDir::read(kept[0]), before);

    // --no-backup keeps none; a refused import none either, and leaves the list.
    const QStringList still = kept;
    QCOMPARE(cli(dir, {"add", "{dir}/keys.nrq", "--program", "Fifth", "--no-backup"}).status, 0);
    QCOMPARE(cli(dir, {"import", "{dir}/keys.nrq", "{dir}/more.csv", "--no-backup"}).status, 0);
    // Refused as garbled text: \xE9 makes the file Windows-1252, and the \xC3\xBC after it reads
    // as two characters. The list is read again just before, since the two commands with
    // --no-backup did change it.
    dir.write("bad.csv", "Program,Serial\r\nCaf\xE9,0\r\nB\xC3\xBC"
                         "cher,1\r\n");
    before = TempDir::read(list);
    QCOMPARE(cli(dir, {"import", "{dir}/keys.nrq", "{dir}/bad.csv"}).status, 2);
    QCOMPARE(TempDir::read(list), before);
    QCOMPARE(versions(dir, {"{dir}/keys.nrq"}), still);

    // restore keeps what it replaces unless told not to.
    const QString older = dir.write("older.nrq", "NRQ^old~1\xA8");
    QCOMPARE(cli(dir, {"restore", "{dir}/keys.nrq", older, "--no-backup"}).status, 0);
    QCOMPARE(TempDir::read(list), TempDir::read(older));
    QCOMPARE(versions(dir, {"{dir}/keys.nrq"}), still);

    // A version that cannot be kept stops the add before the list is touched.
    dir.write("plain", "a file");
    // Taking --backup-folder from the command line overrides the folder in the settings, and this
    // one cannot be made because "plain" is a file.
    const Outcome o = cli(
        dir, {"add", "{dir}/keys.nrq", "--program", "Sixth", "--backup-folder", "{dir}/plain/sub"});
    QCOMPARE(o.status, 2);
    QVERIFY2(o.err.contains("nothing was written"), o.err.constData());
    QCOMPARE(TempDir::read(list), TempDir::read(older));

    // Without settings, versions stand beside the list.
    QFile::remove(dir.file("config/Numira/Numira.ini"));
    // The settings are read anew by each command, so removing the file is enough. The one version
    // found holds older.nrq's bytes: the restore put them into the list, and the refused add of
    // Sixth did not change it.
    QCOMPARE(cli(dir, {"add", "{dir}/keys.nrq", "--program", "Seventh"}).status, 0);
    kept = versions(dir, {"{dir}/keys.nrq"});
    QCOMPARE(kept.size(), 1);
    QVERIFY2(kept[0].startsWith(dir.file(".numira-backups/")), qPrintable(kept[0]));
    QCOMPARE(TempDir::read(kept[0]), TempDir::read(older));
}

void TestNumiraCli::newerLeftoverOfAKilledSave_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("kept");     // the leftover became a version, said so
    QTest::addColumn<bool>("replaced"); // the list was written
    const QString list = QStringLiteral("{dir}/keys.nrq");
    // A hidden file beside the list: a dot, the list's name, six characters and ".saving". The
    // commands have to recognise it by that pattern, as no argument names it except in the restore
    // rows.
    const QString leftover = QStringLiteral("{dir}/.keys.nrq.Ab12Cd.saving");
    // Reading tells of it and leaves it.
    QTest::newRow("list") << QStringList{"list", list} << 0 << false << false;
    QTest::newRow("check") << QStringList{"check", list} << 0 << false << false;
    QTest::newRow("export") << QStringList{"export", list, "-o", "{dir}/out.csv"} << 0 << false
                            << false;
    // Status 1 although the leftover is there: it is told of but is not a version until a command
    // that replaces the list keeps it as one.
    QTest::newRow("backups") << QStringList{"backups", list} << 1 << false << false;
    // Replacing the list keeps it as a version first.
    QTest::newRow("add") << QStringList{"add", list, "--program", "New"} << 0 << true << true;
    QTest::newRow("import") << QStringList{"import", list, "{dir}/more.csv"} << 0 << true << true;
    QTest::newRow("restore of a version")
        << QStringList{"restore", list, "{dir}/older.nrq"} << 0 << true << true;
    // Two is the least that works, because the change keeps both the leftover and the list it
    // replaces. With one, the next row but one, the older of the two would be lost, so the command
    // refuses.
    QTest::newRow("add keeping two")
        << QStringList{"add", list, "--program", "New", "--keep", "2"} << 0 << true << true;
    // Where no room for it is, nothing is written and it stays.
    QTest::newRow("add keeping none")
        << QStringList{"add", list, "--program", "New", "--no-backup"} << 2 << false << false;
    QTest::newRow("add keeping one")
        << QStringList{"add", list, "--program", "New", "--keep", "1"} << 2 << false << false;
    QTest::newRow("import keeping none")
        << QStringList{"import", list, "{dir}/more.csv", "--keep", "0"} << 2 << false << false;
    QTest::newRow("restore keeping none")
        << QStringList{"restore", list, "{dir}/older.nrq", "--no-backup"} << 2 << false << false;
    // Restoring it is choosing it: it becomes the list.
    QTest::newRow("restore of it") << QStringList{"restore", list, leftover} << 0 << false << true;
    QTest::newRow("restore of it keeping none")
        << QStringList{"restore", list, leftover, "--no-backup"} << 0 << false << true;
}

void TestNumiraCli::newerLeftoverOfAKilledSave()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(bool, kept);
    QFETCH(bool, replaced);
    TempDir dir;
    const SettingsFolder settings(dir.file("config"));
    const QString list = dir.write("keys.nrq", Sample);
    QFile listFile(list);
    QVERIFY(listFile.open(QIODevice::ReadWrite));
    // Sets the list an hour back. Both files are written within moments of each other, and the
    // leftover has to be plainly the newer one to be taken as a save that came after the list.
    // setFileTime needs the file open, hence the QFile.
    QVERIFY(listFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    listFile.close();
    // What a save killed before its rename left: complete, and newer than the list.
    const QByteArray newer = "NRQ^b~2~Acme~Linux~1.0^saved~later~~~\xA8";
    const QString leftover = dir.write(".keys.nrq.Ab12Cd.saving", newer);
    dir.write("more.csv", "Program,Serial\r\nThird,3\r\n");
    dir.write("older.nrq", "NRQ^old~1\xA8");

    const Outcome o = cli(dir, args);
    QCOMPARE(o.status, status);
    const QString err = QString::fromUtf8(o.err);
    // The rows that replace the list do so with something other than Sample, so a difference from
    // it proves a write and equality proves there was none.
    QCOMPARE(TempDir::read(list) != Sample, replaced);
    if (!replaced)
        QCOMPARE(TempDir::read(leftover), newer); // still there, as it was

    const QStringList versionsNow = versions(dir, {"{dir}/keys.nrq"});
    const auto holdsIt = [&](const QString& v) { return TempDir::read(v) == newer; };
    QCOMPARE(std::any_of(versionsNow.begin(), versionsNow.end(), holdsIt), kept);
    if (kept) {
        // The message names the version, and the command it names brings it back.
        QVERIFY(!QFileInfo::exists(leftover));
        // The command is read out of the first line of the message, list first and version second.
        // Neither may hold a space for \S+ to match it whole; "{dir}" put in place of the folder
        // does not, and cli() turns it into the real path again when the command is run.
        const auto named = QRegularExpression(QStringLiteral("numira-cli restore (\\S+) (\\S+)"))
                               .match(err.split(QLatin1Char('\n')).first());
        QVERIFY2(named.hasMatch(), qPrintable(err));
        QVERIFY2(holdsIt(named.captured(2).replace("{dir}", dir.path())), qPrintable(err));
        QCOMPARE(cli(dir, {"restore", named.captured(1), named.captured(2)}).status, 0);
        QCOMPARE(TempDir::read(list), newer);
    } else if (replaced) {
        // Written but not kept: these are the rows that restore the leftover itself. It has become
        // the list, and nothing of the old name stays beside it.
        QCOMPARE(TempDir::read(list), newer);
        QVERIFY(!QFileInfo::exists(leftover));
    } else {
        // Told where it is, and how it becomes the list.
        QVERIFY2(err.contains("numira-cli restore {dir}/keys.nrq {dir}/.keys.nrq.Ab12Cd.saving"),
                 qPrintable(err));
        // Both ways: a refusal must say that nothing was written, and a command that only reads
        // must not, since it had nothing to write.
        QVERIFY2((status == 2) == err.contains("nothing was written"), qPrintable(err));
    }
}

void TestNumiraCli::helpTexts_data()
{
    QTest::addColumn<QString>("command");
    // A command that is not named here goes without the checks of its help, so a new one has to be
    // added to this list.
    for (const char* command :
         {"list", "show", "find", "check", "export", "import", "add", "backups", "restore"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void TestNumiraCli::helpTexts()
{
    QFETCH(QString, command);
    TempDir dir;
    // "help COMMAND" is the command's own help.
    const Outcome asked = cli(dir, {"help", command});
    const Outcome own = cli(dir, {command, "--help"});
    QCOMPARE(asked.status, 0);
    QCOMPARE(asked.out, own.out);
    QVERIFY2(asked.out.startsWith("Usage: numira-cli " + command.toUtf8() + ' '),
             asked.out.constData());
    QCOMPARE(asked.err, QByteArray());

    // Every option a help names is one the command takes: given with a value, it never
    // meets "Unknown option".
    const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?--([a-z-]+)( <)?"),
                                    QRegularExpression::MultilineOption);
    bool helpNamed = false;
    for (auto it = option.globalMatch(QString::fromUtf8(own.out)); it.hasNext();) {
        const auto m = it.next();
        // Not tried like the others, because it prints the help and ends. It is still noted: the
        // check after the loop needs it, or a pattern that matched no line at all would let the
        // test pass with nothing tried.
        if (m.captured(1) == QLatin1String("help")) {
            helpNamed = true;
            continue;
        }
        // Nothing but the option is given, so the command may well fail for want of its list. Only
        // "Unknown option" counts here, and the value "1" is there so that the option is not
        // turned down for lacking one.
        QStringList args{command, "--" + m.captured(1)};
        if (!m.captured(2).isEmpty())
            args << QStringLiteral("1");
        const Outcome o = cli(dir, args);
        QVERIFY2(!o.err.contains("Unknown option"), o.err.constData());
    }
    QVERIFY(helpNamed);

    // The general help as UTF-8: the garbled example reads as it is meant, not garbled again.
    const Outcome general = cli(dir, {"--help"});
    QCOMPARE(general.status, 0);
    // The help shows the garbled word on purpose, as two characters of two bytes each. If its text
    // were converted once too often or not at all, these bytes would differ.
    QVERIFY2(general.out.contains("\"B\xC3\x83\xC2\xBC"
                                  "cher\""),
             general.out.constData());
    QVERIFY(cli(dir, {"help", "import"})
                .out.contains("\"B\xC3\x83\xC2\xBC"
                              "cher\""));
    QVERIFY(general.out.contains("help COMMAND"));
}

QTEST_GUILESS_MAIN(TestNumiraCli)
#include "tst_numiracli.moc"

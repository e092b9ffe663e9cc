/*
 * Moves entries between list documents and exchange files through DocumentExchange and compares
 * the results, mostly as whole files, byte for byte. Round trips go out of one ListDocument and
 * into a second, empty one, which is then exported or saved again. Other tests feed hand-written
 * tables, refused files and an unwritable path, and look at what is left behind. The lists here
 * are a head, then '^' before an entry, '~' between its name and fields, and the byte A8 at the
 * end.
 */
#include "StoredEntries.h"
#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/DocumentExchange.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExchangeFormat.h"
#include "storage/ListSaver.h"
#include "support/SampleLists.h"
#include "support/TempDir.h"
#include "support/XlsxParts.h"

#include <QtTest>

#include <sys/stat.h>

namespace {
struct Folders : TempDir
{
    Folders() { QDir().mkpath(file("prog")); }
    QString prog() const { return file("prog"); }
};

std::unique_ptr<ListDocument> opened(const Folders& dir, const QByteArray& content)
{
    auto doc = std::make_unique<ListDocument>(dir.prog());
    const QString path = dir.write(QStringLiteral("list.nrq"), content);
    // QVERIFY can't stand here: it leaves by a bare return, which doesn't compile in a function
    // with a result. qFatal ends the whole program instead.
    if (!doc->OpenList(path))
        qFatal("no list");
    doc->Scan();
    return doc;
}

EntryWriter::Format formatOf(bool json)
{
    return json ? EntryWriter::Format::Json : EntryWriter::Format::Csv;
}
} // namespace

// Qt Test calls the private slots one by one. A slot with _data at the end of its name is no test
// itself: it fills the table for its namesake, which then runs once a row.
class TestDocumentExchange : public QObject
{
    Q_OBJECT
private slots:
    // There is no test of this name; two other _data slots call it, so a row added here runs in
    // both their tests.
    void formats_data();
    void exportImportExportGivesTheSameBytes_data() { formats_data(); }
    void exportImportExportGivesTheSameBytes();
    void listThroughJsonKeepsEveryByte();
    void everyFieldComesBack_data();
    void everyFieldComesBack();
    void furtherFieldsOfOlderExports_data();
    void furtherFieldsOfOlderExports();
    void exportWritesShownRowsAndAppliedFields_data() { formats_data(); }
    void exportWritesShownRowsAndAppliedFields();
    void importAppendsNumberedEntries();
    void importTakesOtherTablesThroughAColumnMap();
    void refusedImportLeavesEverything_data();
    void refusedImportLeavesEverything();
    void failedExportLeavesTheOldFile();
    void exportPermissions();
};

void TestDocumentExchange::formats_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("csv") << false;
    QTest::newRow("json") << true;
}

// Export, import into an empty list, export again. The second document is neither sorted nor
// scanned, so the import has to keep the file's order, here by name, and leave rows that can be
// exported at once.
void TestDocumentExchange::exportImportExportGivesTheSameBytes()
{
    QFETCH(bool, json);
    Folders dir;
    auto doc = opened(dir, sampleList(500));
    doc->entryList().sortByName(true);
    const QString first = dir.file(json ? "first.json" : "first.csv");
    DocumentExchange::exportRows(*doc, first, formatOf(json));

    ListDocument empty(dir.prog());
    empty.NewList();
    const auto result = DocumentExchange::importEntries(empty, first, formatOf(json));
    QCOMPARE(result.added, 501);
    const QString second = dir.file(json ? "second.json" : "second.csv");
    DocumentExchange::exportRows(empty, second, formatOf(json));
    QCOMPARE(TempDir::read(second), TempDir::read(first));
    // Two empty or cut files would match as well; the size rules that out.
    QVERIFY(TempDir::read(first).size() > 30000);
}

// Here the list file itself is the measure. No sort is applied, as rows go out in the order shown
// and the saved list would then have its entries in another order.
void TestDocumentExchange::listThroughJsonKeepsEveryByte()
{
    Folders dir;
    const QByteArray list = sampleList(300);
    auto doc = opened(dir, list);
    const QString json = dir.file("all.json");
    DocumentExchange::exportRows(*doc, json, EntryWriter::Format::Json);

    ListDocument back(dir.prog());
    back.NewList();
    DocumentExchange::importEntries(back, json, EntryWriter::Format::Json);
    const QString saved = dir.file("back.nrq");
    ListSaver(back).Save(saved);
    QCOMPARE(TempDir::read(saved), list);
}

void TestDocumentExchange::everyFieldComesBack_data()
{
    QTest::addColumn<EntryWriter::Format>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("csv") << EntryWriter::Format::Csv << "all.csv";
    QTest::newRow("json") << EntryWriter::Format::Json << "all.json";
    QTest::newRow("xlsx") << EntryWriter::Format::Xlsx << "all.xlsx";
    QTest::newRow("ods") << EntryWriter::Format::Ods << "all.ods";
    QTest::newRow("keepass xml") << EntryWriter::Format::KeePassXml << "all.xml";
}

void TestDocumentExchange::everyFieldComesBack()
{
    QFETCH(EntryWriter::Format, format);
    QFETCH(QString, name);
    // Serials and further fields of several lines, CR LF alone or mixed with a lone LF and
    // CR; further fields with line breaks and empty lines of their own, empty ones, one
    // empty one alone; accents, spaces at either end, six fields and more.
    QByteArray list = sampleList(300);
    // Takes off the end byte so that entries can be put after the last one; the final literal
    // brings it back.
    list.chop(1);
    // The number of '~' is part of the data. After the name come four fixed fields, then further
    // ones: a text ending in '~v~' has one empty further field, '~v~~' has two, and a format that
    // keeps them in one cell must tell these apart. Line breaks of mixed kinds must not be evened
    // out.
    list += "^Multi~K1\r\nK2\r\n~Acme~Linux~2.10~Notes: Version 2.10\r\nBought 2024\r\n"
            "~Mehrplatz-Lizenz\r\n\r\nzweite Zeile~Seats: 5"
            "^Mixed~a\r\nb\nc\rd~c\nLF~o\rCR~v\r\n~x\ny\rz\r\n~\r\n starts broken~ends broken\r\n"
            "^One empty further~s~c~o~v~"
            "^Two empty further~s~c~o~v~~"
            "^Empty fields~~~~~~last"
            "^ Caf\xE9 \xC0 la \xAB carte \xBB ~\xE9\r\n\xFC~\xC6~~\xDF~\xE9t\xE9: \xE0 \xF4"
            "^Six~1~2~3~4~5~6\xA8";
    Folders dir;
    auto doc = opened(dir, list);
    const QString out = dir.file(name);
    DocumentExchange::exportRows(*doc, out, format);

    ListDocument back(dir.prog());
    back.NewList();
    QCOMPARE(DocumentExchange::importEntries(back, out, format).added, doc->EntryCount());
    const QString saved = dir.file("back.nrq");
    ListSaver(back).Save(saved);
    QCOMPARE(TempDir::read(saved), list);
}

void TestDocumentExchange::furtherFieldsOfOlderExports_data()
{
    // Our exports before the list form: the fields after the fourth one a line.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    // The three empty cells are Company, OS and Version. The line break that ends Extra stands for
    // a third further field, an empty one.
    QTest::newRow("csv") << "old.csv"
                         << QByteArray("\xEF\xBB\xBF\"Program\",\"Serial\",\"Company\",\"OS\","
                                       "\"Version\",\"Extra\"\r\n\"A\",\"s\",\"\",\"\",\"\","
                                       "\"one\r\ntwo words\r\n\"\r\n");
    // The same Extra with bare LF breaks; xml:space keeps the last one from being dropped as white
    // space. The columns that are missing here must come out as empty fields.
    QTest::newRow("xlsx") << "old.xlsx"
                          << XlsxParts::zipOf(XlsxParts::workbook(
                                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Program</t></is>"
                                 "</c><c r=\"B1\" t=\"inlineStr\"><is><t>Serial</t></is></c>"
                                 "<c r=\"C1\" t=\"inlineStr\"><is><t>Extra</t></is></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>A</t></is></c>"
                                 "<c r=\"B2\" t=\"inlineStr\"><is><t>s</t></is></c><c r=\"C2\" "
                                 "t=\"inlineStr\"><is><t xml:space=\"preserve\">one\ntwo words\n"
                                 "</t></is></c></row>"));
    // A cell holds its text as one paragraph a line, so the empty text:p at the end gives the
    // third, empty field.
    const QByteArray cell = "<table:table-cell office:value-type=\"string\">";
    QTest::newRow("ods")
        << "old.ods"
        << XlsxParts::zipOf(
               {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                {QStringLiteral("content.xml"),
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body>"
                 "<office:spreadsheet><table:table table:name=\"Entries\"><table:table-row>" +
                     cell + "<text:p>Program</text:p></table:table-cell>" + cell +
                     "<text:p>Serial</text:p></table:table-cell>" + cell +
                     "<text:p>Extra</text:p></table:table-cell></table:table-row>"
                     "<table:table-row>" +
                     cell + "<text:p>A</text:p></table:table-cell>" + cell +
                     "<text:p>s</text:p></table:table-cell>" + cell +
                     "<text:p>one</text:p><text:p>two words</text:p><text:p/>"
                     "</table:table-cell></table:table-row></table:table></office:spreadsheet>"
                     "</office:body></office:document-content>"}});
}

void TestDocumentExchange::furtherFieldsOfOlderExports()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    Folders dir;
    const QString path = dir.write(name, file);
    ListDocument doc(dir.prog());
    doc.NewList();
    QCOMPARE(DocumentExchange::importEntries(doc, path, *ExchangeFormat::ofPath(path)).added, 1);
    QCOMPARE(rowEntries(doc), QStringList{"A~s~~~~one~two words~"});
}

// The list stores b, none, a, but the rows must go out as shown: a, b, none. For b the fields
// stored over it count, not those in the list's bytes, and the junk in the head must not turn up.
void TestDocumentExchange::exportWritesShownRowsAndAppliedFields()
{
    QFETCH(bool, json);
    Folders dir;
    auto doc = opened(dir, "NRQjunk^b~2~c~o~v^none^a~1~c\xA8");
    doc->entryList().sortByName(true); // a, b, none
    const EntryId b = doc->entryList().rows()[1];
    // The text has no name in it: its four parts take the place of 2, c, o and v.
    doc->overlay().store(b, EntryRecord::split("new~C~O~V"));
    const QString out = dir.file("out");
    DocumentExchange::exportRows(*doc, out, formatOf(json));
    // Missing fields are filled up: 'none' has no fields and still gets five empty cells in CSV,
    // or four empty strings and an empty array in JSON.
    const QByteArray expected =
        json ? QByteArray("[\n{\"program\":\"a\",\"serial\":\"1\",\"company\":\"c\",\"os\":\"\","
                          "\"version\":\"\",\"extra\":[]},\n"
                          "{\"program\":\"b\",\"serial\":\"new\",\"company\":\"C\",\"os\":\"O\","
                          "\"version\":\"V\",\"extra\":[]},\n"
                          "{\"program\":\"none\",\"serial\":\"\",\"company\":\"\",\"os\":\"\","
                          "\"version\":\"\",\"extra\":[]}\n]\n")
             : QByteArray("\xEF\xBB\xBF\"Program\",\"Serial\",\"Company\",\"OS\",\"Version\","
                          "\"Extra\"\r\n\"a\",\"1\",\"c\",\"\",\"\",\"\"\r\n"
                          "\"b\",\"new\",\"C\",\"O\",\"V\",\"\"\r\n"
                          "\"none\",\"\",\"\",\"\",\"\",\"\"\r\n");
    QCOMPARE(TempDir::read(out), expected);
}

void TestDocumentExchange::importAppendsNumberedEntries()
{
    Folders dir;
    auto doc = opened(dir, "NRQ^a~1\xA8");
    const QString csv = dir.write("in.csv", "Program,Serial,Extra\r\nx,s,\"e1\r\ne2\"\r\ny,,\r\n");
    const auto result = DocumentExchange::importEntries(*doc, csv, EntryWriter::Format::Csv);
    QCOMPARE(result.added, 2);
    QCOMPARE(result.total, 3);
    QCOMPARE(doc->EntryCount(), 3);
    QVERIFY(doc->Edited());
    // The work file has the new entries before any save. The old 'a~1' keeps its single field,
    // while imported entries get at least four, so y becomes 'y~~~~'. The end byte moves behind
    // the last entry.
    QCOMPARE(TempDir::read(doc->WorkPath()), QByteArray("NRQ^a~1^x~s~~~~e1~e2^y~~~~\xA8"));
    // A tag is the name and the offset just past the '~' after it. Counting from 0, '^' is at 3, a
    // at 4 and '~' at 5, hence a@6. The next '^' is at 7, hence x@10; the one at 20 gives y@23.
    QCOMPARE(rowTags(*doc), (QStringList{"a@6", "x@10", "y@23"}));
}

void TestDocumentExchange::importTakesOtherTablesThroughAColumnMap()
{
    Folders dir;
    auto doc = opened(dir, "NRQ^a~1\xA8");
    // Import as the window has it: a German spreadsheet's file through the guesses.
    const QString sheet = dir.write("sheet.csv", "Programm;Seriennummer;Hersteller\r\n"
                                                 "B\xFCro;S-1;M\xFCller\r\n;;\r\n");
    // The row of bare semicolons is not added, hence 1. No dialect or map is passed, so separator,
    // German headings and the Windows-1252 byte FC are worked out from the file.
    QCOMPARE(DocumentExchange::importEntries(*doc, sheet, EntryWriter::Format::Csv).added, 1);
    // A chosen map and dialect, as the column choice gives them.
    const QString vault = dir.write("vault.csv", "x|Title|Pass\nw|Mail|pw\n");
    CsvDialect dialect;
    dialect.separator = '|';
    // The words give the columns their targets from left to right: x goes to extra, Title to
    // program, Pass to serial.
    const auto result = DocumentExchange::importCsv(*doc, vault, dialect,
                                                    *ColumnMap::fromWords("extra,program,serial"));
    QCOMPARE(result.added, 1);
    QCOMPARE(result.total, 3);
    QVERIFY(doc->Edited());
    // A column taken as extra brings its heading along, so w under x becomes 'x: w'.
    QCOMPARE(rowEntries(*doc),
             (QStringList{"a~1", "B\u00FCro~S-1~M\u00FCller~~", "Mail~pw~~~~x: w"}));
}

void TestDocumentExchange::refusedImportLeavesEverything_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("map"); // a chosen map, in its words; empty: none
    QTest::newRow("csv")
        << "in.csv"
        << QByteArray("Program,OS\r\nx,1\r\ny,2\r\nz,\xE2\x82\xAC \xE2\x84\xA2 \xE2\x98\x83\r\n")
        << "line 4, column 2 (OS)"
        << "";
    QTest::newRow("json") << "in.json" << QByteArray("[{\"program\":\"x\"},{\"program\":\"y~\"}]")
                          << "entry 2, \"program\""
                          << "";
    QTest::newRow("csv guessed: no program column")
        << "in.csv" << QByteArray("Group;User\nw;me\n") << "line 1"
        << "";
    QTest::newRow("csv, chosen map: a ragged row")
        << "in.csv" << QByteArray("Title;Key\nA;1\nB;2;3\n") << "line 3, column 3"
        << "program,serial";
    QTest::newRow("csv, chosen map: no program column")
        << "in.csv" << QByteArray("Title;Key\nA;1\n") << ""
        << "skip,serial";
    // Refused after many entries have been read, and written, ahead of the refusal.
    QByteArray many("Program,Serial\r\n");
    for (int i = 0; i < 20000; ++i)
        many += "Program " + QByteArray::number(i) + ",S-" + QByteArray::number(i) + "\r\n";
    // The '+' here works on a copy, but replace() in the next row changes many itself, so that row
    // must stay the last to use it. Its literal is split before 'cher' because the c would
    // otherwise be read as a further hex digit of \xBC.
    QTest::newRow("csv: a ragged row after many") << "in.csv" << many + "x,1,2\r\n"
                                                  << "line 20002, column 3"
                                                  << "";
    // Windows-1252 by its first entry, so its UTF-8 reads garbled.
    QTest::newRow("csv: garbled text after many")
        << "in.csv"
        << many.replace("Program 0,", "Caf\xE9,") + "x,B\xC3\x83\xC2\xBC"
                                                    "cher\r\n"
        << "line 20002 (Serial)"
        << "";
}

void TestDocumentExchange::refusedImportLeavesEverything()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, place);
    QFETCH(QString, map);
    Folders dir;
    const QByteArray list("NRQ^a~1\xA8");
    auto doc = opened(dir, list);
    const QString path = dir.write(name, file);
    try {
        if (map.isEmpty())
            DocumentExchange::importEntries(*doc, path, *ExchangeFormat::ofPath(path));
        else
            DocumentExchange::importCsv(*doc, path, CsvDialect::detect(file, true),
                                        *ColumnMap::fromWords(map));
        QFAIL("the file was imported");
    } catch (const ExchangeError& e) {
        QCOMPARE(e.place().text(), place);
    }
    // Entries may have been written ahead of the refusal, so the old state is looked for in
    // several places: the work file, the bytes work() gives, the count, the offset of a and the
    // edited mark.
    QCOMPARE(TempDir::read(doc->WorkPath()), list);
    QCOMPARE(doc->work().bytes(), QByteArrayView(list));
    QCOMPARE(doc->EntryCount(), 1);
    QCOMPARE(rowTags(*doc), QStringList{"a@6"});
    QVERIFY(!doc->Edited());
}

void TestDocumentExchange::failedExportLeavesTheOldFile()
{
    Folders dir;
    auto doc = opened(dir, "NRQ^a~1\xA8");
    const QString blocker = dir.write("file", "old");
    // blocker is a plain file used as if it were a folder, so nothing can be created below it and
    // the export has to throw.
    QVERIFY_THROWS_EXCEPTION(FileError, DocumentExchange::exportRows(*doc, blocker + "/out.csv",
                                                                     EntryWriter::Format::Csv));
    QCOMPARE(TempDir::read(blocker), QByteArray("old"));
    // No half-written file may stay behind. The prog folder is not listed, as the filter takes
    // files and not folders.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"file", "list.nrq"}));
}

void TestDocumentExchange::exportPermissions()
{
    Folders dir;
    // With this mask a plainly created file would get 0644, so the 0600 expected below can't come
    // from the mask.
    const mode_t oldMask = ::umask(022);
    // A failing check returns early, and the mask belongs to the whole process, so a guard puts it
    // back.
    const auto restoreMask = qScopeGuard([&] { ::umask(oldMask); });
    const QString list = dir.write("list.nrq", sampleList(20));
    // This has to come before the list is opened, so opened(), which writes and opens in one go,
    // won't do.
    QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner));
    ListDocument doc(dir.prog());
    QVERIFY(doc.OpenList(list));
    doc.Scan();
    const auto modeOf = [](const QString& path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777)
                                                                       : -1;
    };

    // A new export is no more open than the list its serials come from.
    const QString fresh = dir.file("fresh.csv");
    DocumentExchange::exportRows(doc, fresh, EntryWriter::Format::Csv);
    QCOMPARE(modeOf(fresh), 0600);

    // A replaced file keeps its own permissions.
    const QString shared = dir.write("shared.json", "old");
    // 0640 differs from the list's 0600 and from the 0644 the mask would give, so the check can
    // tell a kept mode from both.
    QVERIFY(QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    DocumentExchange::exportRows(doc, shared, EntryWriter::Format::Json);
    QCOMPARE(modeOf(shared), 0640);
}

// Gives a main() with a QCoreApplication, so no display is needed. The .moc include serves the
// Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestDocumentExchange)
#include "tst_documentexchange.moc"

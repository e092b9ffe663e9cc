/*
 * Checks OpenDocument spreadsheets: a list exported and imported again must save to the same
 * bytes, and hand-made sheets must be read as they are displayed. The helpers nest: cells go into
 * rows, rows into a table, and the table into a content.xml that is zipped in memory, written to a
 * temporary folder and read back through OdsRowSource. Small files that would unfold into huge
 * rows, texts or archives must be refused with an ExchangeError that names the reason and the
 * file.
 */
#include "exchange/DocumentExchange.h"
#include "exchange/EntryReader.h"
#include "exchange/ExchangeError.h"
#include "exchange/ImportRequest.h"
#include "exchange/OdsRowSource.h"
#include "storage/ListSaver.h"
#include "support/SampleLists.h"
#include "support/TempDir.h"
#include "support/XlsxParts.h"

#include <QtTest>

namespace {
struct Folders : TempDir
{
    Folders() { QDir().mkpath(file("prog")); }
    QString prog() const { return file("prog"); }
};

// Returns the list opened and scanned, ready for export. A failure ends the whole program with
// qFatal, because QVERIFY returns without a value and can't be used in a function that has to
// return one.
std::unique_ptr<ListDocument> opened(const Folders& dir, const QByteArray& content)
{
    auto doc = std::make_unique<ListDocument>(dir.prog());
    if (!doc->OpenList(dir.write(QStringLiteral("list.nrq"), content)))
        qFatal("no list");
    doc->Scan();
    return doc;
}

// The namespaces have to be declared here, since the cells built below use their prefixes. The
// line break after the XML declaration matters too: the "entities declared" row looks for it to
// put a document type in between.
const QByteArray ContentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
    "<office:body><office:spreadsheet>";
const QByteArray ContentEnd = "</office:spreadsheet></office:body></office:document-content>";

// A spreadsheet whose content.xml holds the sheets given (XML of <table:table> elements).
QByteArray
spreadsheet(const QByteArray& tables,
            const QByteArray& mimetype = "application/vnd.oasis.opendocument.spreadsheet")
{
    // The type goes in as the first member, the order the exported file is checked for as well.
    return XlsxParts::zipOf({{QStringLiteral("mimetype"), mimetype},
                             {QStringLiteral("content.xml"), ContentStart + tables + ContentEnd}});
}

QByteArray sheet(const QByteArray& rows)
{
    return "<table:table table:name=\"S\">" + rows + "</table:table>";
}

// The text is put in as XML, not escaped, so callers can pass elements such as <text:s/> or an
// entity.
QByteArray textCell(const QByteArray& text)
{
    return "<table:table-cell office:value-type=\"string\"><text:p>" + text +
           "</text:p></table:table-cell>";
}

// Reads the first sheet to its end. If a list for numbers is given, it gets the sheet row of each
// row returned, which differs from the position in the result once empty rows are skipped.
// ExchangeError passes through to the caller.
QList<QStringList> rowsOf(const QString& path, QList<qint64>* numbers = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    // The file is declared before the source that reads from it, so it is destroyed after it.
    OdsRowSource source(file, path);
    QList<QStringList> rows;
    QStringList cells;
    while (source.next(cells)) {
        rows << cells;
        if (numbers)
            *numbers << source.rowNumber();
    }
    return rows;
}
} // namespace

class TestOds : public QObject
{
    Q_OBJECT
private slots:
    void listComesBackByteForByte();
    void readsCellsAsTheSheetShowsThem_data();
    void readsCellsAsTheSheetShowsThem();
    void refusesBombsAndOtherFiles_data();
    void refusesBombsAndOtherFiles();
};

void TestOds::listComesBackByteForByte()
{
    // Every storable byte, serials and further fields of several lines, and the cells a
    // spreadsheet's white space rules make hard: each must come back as it was.
    QByteArray list = sampleList(300);
    list.chop(1);
    // White space at the ends and in runs would be collapsed if written plainly, the three kinds
    // of line break must stay distinct, and & and < need escaping in XML.
    list += "^  two  spaces  ~a\r\nb\nc\rd~ lead~trail ~\t~x\ny\rz~~Notes: Version 2.10\r\nBought"
            "~\r\n starts broken~Caf\xE9 & <b>"
            "^Line\r\nin name~one\r\nCR~CR LF\r\nin company~~\r\n"
            "^empty fields~~~~~~last\xA8";
    Folders dir;
    auto doc = opened(dir, list);
    const QString ods = dir.file("all.ods");
    DocumentExchange::exportRows(*doc, ods, EntryWriter::Format::Ods);
    // Zip archives begin with these two letters.
    QVERIFY(TempDir::read(ods).startsWith("PK"));
    // The type first, stored, as the format asks.
    QCOMPARE(TempDir::read(ods).mid(30, 8), QByteArray("mimetype"));
    // A zip member's header takes 30 bytes and its 8-byte name follows, so the content starts at
    // byte 38 if there is no extra field. Finding the 46 characters of the type there also proves
    // they aren't compressed.
    QCOMPARE(TempDir::read(ods).mid(38, 46),
             QByteArray("application/vnd.oasis.opendocument.spreadsheet"));

    ListDocument back(dir.prog());
    back.NewList();
    const auto result = DocumentExchange::importEntries(back, ods, EntryWriter::Format::Ods);
    // Counts the sample's entries and the three appended ones.
    QCOMPARE(result.added, 304);
    const QString saved = dir.file("back.nrq");
    ListSaver(back).Save(saved);
    QCOMPARE(TempDir::read(saved), list);
}

void TestOds::readsCellsAsTheSheetShowsThem_data()
{
    QTest::addColumn<QByteArray>("tables");
    QTest::addColumn<QList<QStringList>>("rows");
    // Rows are numbered as in the sheet, from 1, with skipped empty rows counted.
    QTest::addColumn<QList<qint64>>("numbers");

    // The paragraph text wins over the stored value, so 1234.5 appears as 1,234.50. The last cell
    // has no paragraph and falls back to its value.
    QTest::newRow("numbers, dates and booleans as shown")
        << sheet("<table:table-row>"
                 "<table:table-cell office:value-type=\"float\" office:value=\"1234.5\">"
                 "<text:p>1,234.50</text:p></table:table-cell>"
                 "<table:table-cell office:value-type=\"date\" office:date-value=\"2024-03-01\">"
                 "<text:p>01.03.24</text:p></table:table-cell>"
                 "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\">"
                 "<text:p>TRUE</text:p></table:table-cell>"
                 "<table:table-cell office:value-type=\"float\" office:value=\"0.25\"/>"
                 "</table:table-row>")
        << QList<QStringList>{{"1,234.50", "01.03.24", "TRUE", "0.25"}} << QList<qint64>{1};
    // Plain white space shrinks to one space and disappears at the ends of a paragraph, while
    // text:s and text:tab are kept: one space plus two gives the three before c. Text in spans and
    // links counts, the annotation does not. Paragraphs are joined by CR LF, a line break within
    // one gives LF.
    QTest::newRow("white space, spans, notes and paragraphs")
        << sheet("<table:table-row>" +
                 textCell("  a \n  b<text:s/><text:s text:c=\"2\"/>c<text:tab/>d ") +
                 "<table:table-cell><text:p>x<text:span>y<text:a>z</text:a></text:span>"
                 "<office:annotation><text:p>note</text:p></office:annotation></text:p>"
                 "<text:p>second<text:line-break/>line</text:p></table:table-cell>"
                 "</table:table-row>")
        << QList<QStringList>{{"a b   c\td", "xyz\r\nsecond\nline"}} << QList<qint64>{1};
    // The covered cell under the merge still takes a column, which keeps "Last" in the fourth.
    // Empty cells at the end of a row are dropped. The header is row 1, the three repeats are rows
    // 2 to 4, and the 1048570 empty rows yield nothing but still count, so the last row is 4 +
    // 1048570 + 1 = 1048575.
    QTest::newRow("repeated, covered and trailing empty cells and rows")
        << sheet("<table:table-column table:number-columns-repeated=\"1024\"/>"
                 "<table:table-header-rows><table:table-row>" +
                 textCell("Program") +
                 "<table:table-cell table:number-columns-spanned=\"2\">"
                 "<text:p>Merged</text:p></table:table-cell><table:covered-table-cell/>" +
                 textCell("Last") +
                 "</table:table-row></table:table-header-rows>"
                 "<table:table-row table:number-rows-repeated=\"3\">"
                 "<table:table-cell table:number-columns-repeated=\"2\"/>" +
                 textCell("c") +
                 "<table:table-cell table:number-columns-repeated=\"16000\"/>"
                 "</table:table-row>"
                 "<table:table-row table:number-rows-repeated=\"1048570\">"
                 "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>"
                 "<table:table-row><table:table-cell table:number-columns-repeated=\"3\">"
                 "<text:p>r</text:p></table:table-cell></table:table-row>")
        << QList<QStringList>{{"Program", "Merged", "", "Last"},
                              {"", "", "c"},
                              {"", "", "c"},
                              {"", "", "c"},
                              {"r", "r", "r"}}
        << QList<qint64>{1, 2, 3, 4, 1048575};
    // Rows are found inside a group as well, and reading stops at the end of the first table.
    QTest::newRow("only the first sheet, in row groups")
        << sheet("<table:table-row-group><table:table-row>" + textCell("one") +
                 "</table:table-row></table:table-row-group>") +
               sheet("<table:table-row>" + textCell("other sheet") + "</table:table-row>")
        << QList<QStringList>{{"one"}} << QList<qint64>{1};
}

void TestOds::readsCellsAsTheSheetShowsThem()
{
    QFETCH(QByteArray, tables);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<qint64>, numbers);
    TempDir dir;
    const QString path = dir.write(QStringLiteral("in.ods"), spreadsheet(tables));
    QList<qint64> read;
    // This call also fills the numbers compared on the next line, so the order matters.
    QCOMPARE(rowsOf(path, &read), rows);
    QCOMPARE(read, numbers);
}

void TestOds::refusesBombsAndOtherFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    // Letters that do not compress, so that only the row's size is refused.
    QByteArray big(1 << 20, 'k');
    // The fixed seed gives the same letters on every run.
    quint32 seed = 7;
    for (char& c : big) {
        // Unsigned arithmetic wraps at 2^32 by definition. The upper bits pick the letter, since
        // the low bits of such a generator repeat after short periods. From seed 7 the first step
        // gives 3429651764; shifted by 16 that is 52332, and 52332 % 26 is 20, the letter u.
        seed = seed * 1103515245u + 12345u;
        c = char('a' + (seed >> 16) % 26);
    }
    QTest::newRow("not a zip archive") << QByteArray("Program,Serial\r\n") << "no sound zip";
    QTest::newRow("no content") << XlsxParts::zipOf(
                                       {{QStringLiteral("mimetype"),
                                         "application/vnd.oasis.opendocument.spreadsheet"}})
                                << "holds no content.xml";
    // The content is a valid sheet, so the mimetype member alone must lead to the refusal.
    QTest::newRow("a text document")
        << spreadsheet(sheet(""), "application/vnd.oasis.opendocument.text") << "not a spreadsheet";
    QTest::newRow("no sheet") << spreadsheet("") << "has no sheet";
    // The empty cells alone fill the 16384 columns and would be accepted, as in the reading test
    // above. The text after them falls into column 16385.
    QTest::newRow("columns past the last")
        << spreadsheet(sheet(
               "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>" +
               textCell("x") + "</table:table-row>"))
        << "past a sheet's last column";
    // Here the text itself is repeated, so a short element asks for two thousand million filled
    // cells.
    QTest::newRow("repeated text past the last column")
        << spreadsheet(
               sheet("<table:table-row><table:table-cell table:number-columns-repeated="
                     "\"2000000000\"><text:p>x</text:p></table:table-cell></table:table-row>"))
        << "past a sheet's last column";
    // One more than the 1048576 rows of a sheet.
    QTest::newRow("rows past the last")
        << spreadsheet(sheet("<table:table-row table:number-rows-repeated=\"1048577\">" +
                             textCell("x") + "</table:table-row>"))
        << "past a sheet's last row";
    // The column count is within the limit, but 64 copies of one megabyte make 64 MB in a single
    // row, though the file holds the text once.
    QTest::newRow("a megabyte in every column")
        << spreadsheet(sheet("<table:table-row><table:table-cell table:number-columns-repeated="
                             "\"64\"><text:p>" +
                             big + "</text:p></table:table-cell></table:table-row>"))
        << "more than 32 MB of text";
    // A single count attribute asks for the text, so neither the size of the file nor its
    // compression gives it away.
    QTest::newRow("a billion spaces")
        << spreadsheet(
               sheet("<table:table-row><table:table-cell><text:p><text:s text:c=\"1000000000\"/>"
                     "</text:p></table:table-cell></table:table-row>"))
        << "spaces";
    // Eight megabytes of one character, which deflate shrinks to about a thousandth. The letters
    // made above avoid exactly this, so that their row reaches the limit on text.
    QTest::newRow("a content.xml that unpacks a thousandfold")
        << spreadsheet(sheet("<table:table-row>" + textCell(QByteArray(8 << 20, ' ')) +
                             "</table:table-row>"))
        << "zip bomb";
    // The start of the content is cut after its first line, because an XML declaration may stand
    // just once, at the very beginning, and the document type must come before the root element.
    // The entity b would grow to 100 letters, but the declaration alone is reason enough to
    // refuse.
    QTest::newRow("entities declared")
        << XlsxParts::zipOf(
               {{QStringLiteral("content.xml"),
                 "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">"
                 "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
                     ContentStart.mid(ContentStart.indexOf('\n') + 1) +
                     sheet("<table:table-row>" + textCell("&b;") + "</table:table-row>") +
                     ContentEnd}})
        << "document type";
    // The row is closed by the end tag of a cell.
    QTest::newRow("not well formed")
        << spreadsheet(sheet("<table:table-row>" + textCell("x") + "</table:table-cell>"))
        << "no well-formed XML";
}

void TestOds::refusesBombsAndOtherFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    TempDir dir;
    const QString path = dir.write(QStringLiteral("in.ods"), file);
    // The sheet has to be read to its end, because some rows fail at a cell and others before the
    // first one.
    try {
        rowsOf(path);
        QFAIL("the file was read");
    } catch (const ExchangeError& e) {
        QVERIFY2(e.problem().contains(reason), qPrintable(e.problem()));
        // The error must carry the path given to the source, so that a message can name the file.
        QCOMPARE(e.file(), path);
    }
}

// Needs no display; the included .moc holds the meta-object code of the class declared above.
QTEST_GUILESS_MAIN(TestOds)
#include "tst_ods.moc"

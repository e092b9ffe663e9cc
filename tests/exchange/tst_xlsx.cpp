/*
 * Checks that list entries survive a trip through an XLSX workbook, and that a file which cannot
 * be imported leaves the open list as it was. The round-trip tests send entries through
 * EntryWriter into a SafeFile and read the committed file back with EntryReader, or look at its
 * XML directly. Tests of foreign workbooks assemble them with XlsxParts and compare the decoded
 * cell or the text of the error. The last tests also take CSV, ODS, JSON and KeePass XML files
 * through the same import calls. No state is shared: a test that needs files makes its own
 * TempDir.
 */
#include "exchange/DocumentExchange.h"
#include "exchange/EntryReader.h"
#include "exchange/EntryWriter.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/GarbledText.h"
#include "exchange/ImportRequest.h"
#include "exchange/RowFaults.h"
#include "format/Cp1252.h"
#include "format/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/XlsxParts.h"

#include <QXmlStreamReader>
#include <QtTest>

#include <cerrno>
#include <cstring>

namespace {
// Entries hold Windows-1252 bytes, so expected values are encoded the same way before they are
// compared. The result is dereferenced unchecked: the text must consist of characters that
// Windows-1252 has.
QByteArray listText(const QString& text)
{
    return *Cp1252::encode(text);
}

// The first text becomes the program name and the others the fields in order, so {"P1", "S1",
// "C1"} gives the name P1, field 0 = S1 and field 1 = C1.
ExchangeEntry entryOf(const QStringList& texts)
{
    // value(0) yields an empty string for an empty list, where texts[0] would be out of range.
    ExchangeEntry e;
    e.program = listText(texts.value(0));
    for (qsizetype i = 1; i < texts.size(); ++i)
        e.fields.push_back(listText(texts[i]));
    return e;
}

// The entries of an XLSX file as the import reads them.
std::vector<ExchangeEntry> readBack(const QString& path)
{
    QFile file(path);
    // A helper that returns a value cannot use QVERIFY, which returns from the function without
    // one; qFatal ends the whole test program instead.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    std::vector<ExchangeEntry> entries;
    EntryReader::readXlsx(file, path, [&](const ExchangeEntry& e) { entries.push_back(e); });
    return entries;
}

// Opens a list document on the given bytes, with its program folder and its list file both inside
// dir. Callers declare dir before the document, so the document is destroyed first, while its
// files still exist.
std::unique_ptr<ListDocument> opened(const TempDir& dir, const QByteArray& content)
{
    QDir().mkpath(dir.file(QStringLiteral("prog")));
    auto doc = std::make_unique<ListDocument>(dir.file(QStringLiteral("prog")));
    if (!doc->OpenList(dir.write(QStringLiteral("list.nrq"), content)))
        qFatal("no list");
    doc->Scan();
    return doc;
}

// A workbook written as the export writes it: through the safe writer.
void writeWorkbook(const QString& path, const std::function<void(EntrySink&)>& fill)
{
    // The order matters. The writer works on the device of the SafeFile, so it is declared after
    // it and destroyed before it. finish() completes the workbook, and only commit() then puts it
    // at path; when fill or finish() throws, commit() is not reached and whatever stood at path
    // stays.
    SafeFile file(path);
    const auto writer = EntryWriter::create(EntryWriter::Format::Xlsx, file.device(), path);
    fill(*writer);
    writer->finish();
    file.commit();
}

// Rows enough to reach the workbook in many blocks: a name, a serial of two lines, a company.
void writeMany(EntrySink& writer, int rows)
{
    // Names and serials carry the row number, so a lost, doubled or swapped row shows up on
    // reading; the company repeats every seven rows.
    for (int i = 0; i < rows; ++i)
        writer.write(entryOf({QStringLiteral("P%1").arg(i), QStringLiteral("S%1\r\nx").arg(i),
                              QStringLiteral("C%1").arg(i % 7)}));
}

// The four-byte number at offset, little-endian, set to value.
void setWord(QByteArray& bytes, qsizetype offset, quint32 value)
{
    // Byte i takes bits 8*i to 8*i+7: 0xFFFFFF00 is stored as 00 FF FF FF. The array keeps its
    // length, so offsets found earlier stay valid.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// A heading row that names column A alone. Tests append their own rows after it, and a text in
// column B therefore stands under no heading.
const QByteArray Header =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Program</t></is></c></row>";
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is no test of its own:
// it fills the table, and the slot without the suffix then runs once for each row, fetching the
// columns by name with QFETCH.
class TestXlsx : public QObject
{
    Q_OBJECT
private slots:
    void awkwardValuesComeBackAsTheyWere();
    void everyCellIsTextAndTheHeaderStays();
    void manyRowsComeBackInOrder();
    void aFullDiskLeavesNoWorkbook_data();
    void aFullDiskLeavesNoWorkbook();
    void cellLengthLimit_data();
    void cellLengthLimit();
    void readsCellsAsTheSheetShowsThem_data();
    void readsCellsAsTheSheetShowsThem();
    void refusesDamagedWorkbooks_data();
    void refusesDamagedWorkbooks();
    void garbledTextIsFound_data();
    void garbledTextIsFound();
    void faultyRowsAreReportedTogether_data();
    void faultyRowsAreReportedTogether();
    void garbledImportWaitsForTheCaller_data();
    void garbledImportWaitsForTheCaller();
};

void TestXlsx::awkwardValuesComeBackAsTheyWere()
{
    // What a spreadsheet would take for numbers, dates, formulas or booleans, and what
    // cells make hard: each must come back as the very text it was.
    const QList<QStringList> table{
        {"Leading zeros", "00123", "Acme", "Linux", "007"},
        {"Long digits", "123456789012345678", "", "", "1.0"},
        {"Versions", "6189E-00889", "", "", "2.10"},
        {"Date-like version", "1.1.0", "", "", "0.811"},
        {"=1+2", "=SUM(A1:A2)", "+49 30", "-x", "TRUE"},
        {"@name", "FALSE", "\tTab\tinside", "", "2024-03-01"},
        {"Two-line serial", "KEY-1\r\nKEY-2", "", "", ""},
        {"", "no name", "", "", ""},
        {"Extra fields", "s", "c", "o", "v", "first", "second: 00042", "=3"},
        {"Escapes _x0041_ & <b> \"q\"", "_x000D_", "Caf\u00e9 \u20ac \u2122", "", ""},
        {"Spaces  ", "  padded  ", "", "", " "},
        // XML holds no control character but tab and line breaks, and turns CR into LF.
        {"Bell\u0007 unit\u001F", "\u0001", "Line\rbreak", "", "\u000B"},
    };
    TempDir dir;
    const QString path = dir.file(QStringLiteral("out.xlsx"));
    // All rows go into one workbook, so a value that upset the XML would also spoil the rows
    // around it.
    writeWorkbook(path, [&](EntrySink& writer) {
        for (const QStringList& texts : table)
            writer.write(entryOf(texts));
    });
    const std::vector<ExchangeEntry> entries = readBack(path);
    QCOMPARE(qsizetype(entries.size()), table.size());
    for (qsizetype i = 0; i < table.size(); ++i) {
        // The expected entry is built by the same entryOf() that fed the writer, so the comparison
        // is byte for byte in Windows-1252.
        const ExchangeEntry expected = entryOf(table[i]);
        QCOMPARE(entries[std::size_t(i)].program, expected.program);
        for (std::size_t f = 0; f < std::max<std::size_t>(4, expected.fields.size()); ++f)
            QCOMPARE(entries[std::size_t(i)].field(f), expected.field(f));
        // The number of fields counts too. "Extra fields" has eight texts and so seven fields,
        // while the other rows have four: these must come back neither shortened by their empty
        // last cells nor padded to the width of the widest row.
        QCOMPARE(entries[std::size_t(i)].fields.size(),
                 std::max<std::size_t>(4, expected.fields.size()));
    }
}

void TestXlsx::manyRowsComeBackInOrder()
{
    // Enough rows that they reach the workbook in many parts, each row its own.
    constexpr int Rows = 20000;
    TempDir dir;
    const QString path = dir.file(QStringLiteral("many.xlsx"));
    writeWorkbook(path, [&](EntrySink& writer) { writeMany(writer, Rows); });
    const std::vector<ExchangeEntry> entries = readBack(path);
    QCOMPARE(int(entries.size()), Rows);
    // Comparing by index proves the order as well as the content: entry 8 must be P8 with the
    // serial S8 and company C1, as 8 % 7 is 1.
    for (int i = 0; i < Rows; ++i) {
        QCOMPARE(entries[std::size_t(i)].program, listText(QStringLiteral("P%1").arg(i)));
        QCOMPARE(entries[std::size_t(i)].field(0), listText(QStringLiteral("S%1\r\nx").arg(i)));
        QCOMPARE(entries[std::size_t(i)].field(1), listText(QStringLiteral("C%1").arg(i % 7)));
    }
}

void TestXlsx::aFullDiskLeavesNoWorkbook_data()
{
    // Where the disk fills up, as a share of the whole workbook's bytes: in the parts
    // before the sheet, in the sheet (on the compressing thread), in the closing directory.
    QTest::addColumn<double>("share");
    // A share of 0 would allow no byte at all; the test raises the limit to at least 100 bytes,
    // which still ends within the first parts.
    QTest::newRow("first parts") << 0.0;
    QTest::newRow("middle of the sheet") << 0.5;
    QTest::newRow("directory") << 0.9999;
}

// Writes the workbook once without a limit to learn its size, then again over an existing file
// with a limit below that size. The second attempt must fail with the system's reason and leave
// the existing file alone.
void TestXlsx::aFullDiskLeavesNoWorkbook()
{
    QFETCH(double, share);
    constexpr int Rows = 20000;
    TempDir dir;
    const QString whole = dir.file(QStringLiteral("whole.xlsx"));
    writeWorkbook(whole, [&](EntrySink& writer) { writeMany(writer, Rows); });
    const qint64 size = QFileInfo(whole).size();
    // The measured copy must go, because the folder listing at the end allows one file only.
    QVERIFY(QFile::remove(whole));

    const QString path = dir.file(QStringLiteral("out.xlsx"));
    // An earlier export stands at the target, so the test can tell a file left alone from one cut
    // short or removed.
    dir.write(QStringLiteral("out.xlsx"), "old");
    try {
        // The same rows give a workbook of the same size, so a share of it marks a place in the
        // second one. For 400,000 bytes, 0.5 gives a limit of 200,000; the conversion to qint64
        // rounds down, which keeps 0.9999 below the full size as well. The limit object lives in
        // the try block and is destroyed when the exception leaves it.
        const FileSizeLimit limit(rlim_t(std::max<qint64>(100, qint64(double(size) * share))));
        QVERIFY(limit.ok());
        writeWorkbook(path, [&](EntrySink& writer) { writeMany(writer, Rows); });
        QFAIL("a workbook was written past the file-size limit");
    } catch (const FileError& e) {
        // The error must name the file the user asked for, not a temporary one the safe writer may
        // be filling.
        QCOMPARE(e.file(), path);
        // The disk's own reason, wherever it struck.
        QVERIFY2(e.reason().contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(e.reason()));
    }
    QCOMPARE(TempDir::read(path), QByteArray("old"));
    // QDir::Hidden is included so that a leftover temporary file with a leading dot would be seen
    // too.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
}

void TestXlsx::cellLengthLimit_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("fits");
    // A cell holds 32,767 characters, however many bytes they take.
    QTest::newRow("plain letters at the limit") << QString(32767, QLatin1Char('a')) << true;
    // The letter é is one byte in Windows-1252 but two in UTF-8, so this text takes 65,534 bytes
    // in the sheet and must still fit: the limit counts characters, not bytes.
    QTest::newRow("accented letters at the limit") << QString(32767, QChar(0xE9)) << true;
    QTest::newRow("one letter more") << QString(32768, QChar(0xE9)) << false;
}

// A serial at the limit must come back whole; one character more must stop the export with an
// error that names the entry and the column, and leave no file behind.
void TestXlsx::cellLengthLimit()
{
    QFETCH(QString, serial);
    QFETCH(bool, fits);
    TempDir dir;
    const QString path = dir.file(QStringLiteral("long.xlsx"));
    // Both branches write the same two entries. The long serial is in the second one, so the error
    // has to count entries rather than always name the first.
    const auto write = [&] {
        writeWorkbook(path, [&](EntrySink& writer) {
            writer.write(entryOf({QStringLiteral("first"), QStringLiteral("short")}));
            writer.write(entryOf({QStringLiteral("second"), serial}));
        });
    };
    if (fits) {
        write();
        const std::vector<ExchangeEntry> entries = readBack(path);
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[1].field(0), listText(serial));
        return;
    }
    try {
        write();
        QFAIL("a text longer than a cell was written");
    } catch (const FileError& e) {
        QCOMPARE(e.file(), path);
        QVERIFY2(e.reason().contains(QLatin1String("Entry 2, Serial")), qPrintable(e.reason()));
    }
    // The exception left writeWorkbook() before commit(), so no workbook exists although the first
    // entry had been accepted.
    QVERIFY(!QFileInfo::exists(path));
}

// Looks into the sheet's XML itself, as reading back through EntryReader would not show how a cell
// is typed or formatted. A cell stored as inline text keeps a spreadsheet from turning 00123 into
// 123 or =1+2 into 3.
void TestXlsx::everyCellIsTextAndTheHeaderStays()
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("out.xlsx"));
    writeWorkbook(path, [&](EntrySink& writer) {
        // Six texts are a name, four fields and one more, so the sheet reaches column F.
        writer.write(entryOf({"1.0", "00123", "=1+2", "TRUE", "2024-03-01", "5"}));
        writer.write(entryOf({"Two", "L1\r\nL2"}));
    });
    const QByteArray sheet = XlsxParts::partOf(path, "xl/worksheets/sheet1.xml");
    QVERIFY(!sheet.isEmpty());
    QXmlStreamReader xml(sheet);
    QStringList firstRow;
    int cells = 0;
    bool frozen = false;
    QString serialStyle;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        // The header row stays in view when the pane is split after one row and marked frozen; a
        // split without that state would only divide the window.
        if (xml.name() == QLatin1String("pane"))
            frozen = a.value("ySplit") == QLatin1String("1") &&
                     a.value("state") == QLatin1String("frozen");
        if (xml.name() != QLatin1String("c"))
            continue;
        ++cells;
        QCOMPARE(a.value("t").toString(), QStringLiteral("inlineStr"));
        const QString ref = a.value("r").toString();
        // Row 1 is the header, so the second entry is row 3 and its two-line serial is cell B3.
        if (ref == QLatin1String("B3"))
            serialStyle = a.value("s").toString();
        // The length check keeps to references such as A1; A11 also ends in 1 but has three
        // characters.
        if (ref.endsWith(u'1') && ref.size() == 2)
            firstRow << ref;
    }
    // atEnd() is also true once the reader has met an error, so the counts below mean something
    // only when there was none.
    QVERIFY(!xml.hasError());
    // The header and the first entry fill six cells each. The second entry has two texts and gets
    // two cells: no empty cells are written for the columns it lacks.
    QCOMPARE(cells, 6 + 6 + 2);
    QCOMPARE(firstRow, (QStringList{"A1", "B1", "C1", "D1", "E1", "F1"}));
    QVERIFY(frozen);
    // The header is bold, the two-line serial wrapped: formats of their own, in styles.xml.
    const QByteArray styles = XlsxParts::partOf(path, "xl/styles.xml");
    QVERIFY(styles.contains("<b/>"));
    QVERIFY(styles.contains("wrapText=\"1\""));
    QVERIFY(!serialStyle.isEmpty());
    // A line break inside a cell is a lone LF in the sheet, though the entry holds CR LF. The read
    // side turns it back, as the two-line serials of the round-trip tests show.
    QVERIFY(sheet.contains("<t>L1\nL2</t>"));
}

// Each row is one cell A2 as another program may have saved it, with the text the import must make
// of it. The import has to take what the format shows, not the stored number, since a serial shown
// as 00123 is stored as 123.
void TestXlsx::readsCellsAsTheSheetShowsThem_data()
{
    QTest::addColumn<QByteArray>("cell");
    QTest::addColumn<QString>("expected");
    // The style is an index into the cellXfs list that the test function below puts in the
    // workbook, counted from 0; 1 is the format 00000, for example.
    const auto number = [](int style, const char* value) {
        return QByteArray("<c r=\"A2\" s=\"") + QByteArray::number(style) + "\"><v>" + value +
               "</v></c>";
    };
    QTest::newRow("general integer") << number(0, "123") << "123";
    // The stored value is 123456789012345680. Rounded to 15 significant digits it is
    // 123456789012346, and zeros fill the remaining three places.
    QTest::newRow("general: 15 significant digits at most, no exponent")
        << number(0, "1.2345678901234568E+17") << "123456789012346000";
    QTest::newRow("general: no digit the sheet does not hold")
        << number(0, "1.23456789012346E+18") << "1234567890123460000";
    QTest::newRow("general fraction") << number(0, "0.1") << "0.1";
    // Here the exponent stays: written out, the number would be a 1 followed by 300 zeros.
    QTest::newRow("general huge") << number(0, "1E+300") << "1E+300";
    QTest::newRow("leading zeros of the format") << number(1, "123") << "00123";
    QTest::newRow("two decimals") << number(2, "1.5") << "1.50";
    // The format multiplies by 100 and keeps two decimals: 0.125 becomes 12.50%.
    QTest::newRow("per cent") << number(3, "0.125") << "12.50%";
    // Whole days are counted so that 45292 is 2024-01-01; 60 days later, with 29 of them in
    // February, is 2024-03-01. Dates come out in ISO order whatever form the spreadsheet would
    // choose.
    QTest::newRow("date") << number(4, "45352") << "2024-03-01";
    // The fraction is a share of a day: 0.5625 * 24 is 13.5 hours, thus 13:30. Seconds are added
    // although the format shows none, and the same holds for the date with time below.
    QTest::newRow("time") << number(5, "0.5625") << "13:30:00";
    QTest::newRow("scientific") << number(6, "12345") << "1.23E+04";
    QTest::newRow("grouping") << number(7, "1234567.891") << "1,234,567.89";
    // The format is [Red]"SN-"000. Its three digits give 007; neither the colour nor the quoted
    // prefix reaches the text.
    QTest::newRow("literal text left out") << number(8, "7") << "007";
    QTest::newRow("date and time") << number(9, "45352.75") << "2024-03-01 18:00:00";
    // The cell is a number, so the final zero of 2.10 is lost as it would be on the sheet. Only a
    // text cell can keep such a version.
    QTest::newRow("no style") << QByteArray("<c r=\"A2\"><v>2.10</v></c>") << "2.1";
    QTest::newRow("boolean") << QByteArray("<c r=\"A2\" t=\"b\"><v>1</v></c>") << "TRUE";
    QTest::newRow("error") << QByteArray("<c r=\"A2\" t=\"e\"><v>#N/A</v></c>") << "#N/A";
    // The import takes the result stored beside the formula and does not calculate it.
    QTest::newRow("formula's text")
        << QByteArray("<c r=\"A2\" t=\"str\"><f>A1&amp;\"x\"</f><v>Programx</v></c>") << "Programx";
    QTest::newRow("formula's number") << QByteArray("<c r=\"A2\"><f>1+2</f><v>3</v></c>") << "3";
    // Index 1 is the second shared text: its runs are joined to one string, while the phonetic
    // text in rPh is not part of it.
    QTest::newRow("shared text with runs, reading aid left out")
        << QByteArray("<c r=\"A2\" t=\"s\"><v>1</v></c>") << "Bold and plain";
    // _x005F_ stands for an underscore, so a_x005F_x0041_ becomes a_x0041_. That result must not
    // be decoded a second time, which would make it aA. In the second run _x0009_ is a tab, and
    // the leading space is kept.
    QTest::newRow("inline runs and escapes")
        << QByteArray("<c r=\"A2\" t=\"inlineStr\"><is><r><t>a_x005F_x0041_</t></r><r><t "
                      "xml:space=\"preserve\"> b_x0009_</t></r></is></c>")
        << "a_x0041_ b\t";
    // A cell may omit its reference; as the first one of its row it then belongs to column A.
    QTest::newRow("no reference: the next column")
        << QByteArray("<c t=\"inlineStr\"><is><t>first</t></is></c>") << "first";
}

// Places the cell in row 2 of a workbook under the heading Program, so that its text arrives as
// the program name of the single entry.
void TestXlsx::readsCellsAsTheSheetShowsThem()
{
    QFETCH(QByteArray, cell);
    QFETCH(QString, expected);
    // The order of the xf elements in cellXfs gives the style numbers the data uses. The xf in
    // cellStyleXfs comes first in the file but must not be counted: if it were, style 0 would be a
    // date and each later number would be off by one.
    const QByteArray styles =
        "<numFmts><numFmt numFmtId=\"164\" formatCode=\"00000\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"[Red]&quot;SN-&quot;000\"/>"
        "<numFmt numFmtId=\"167\" formatCode=\"yyyy-mm-dd hh:mm\"/></numFmts>"
        "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs><cellXfs>"
        "<xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/><xf numFmtId=\"10\"/>"
        "<xf numFmtId=\"14\"/><xf numFmtId=\"20\"/><xf numFmtId=\"11\"/><xf numFmtId=\"165\"/>"
        "<xf numFmtId=\"166\"/><xf numFmtId=\"167\"/></cellXfs>";
    // Text 0 is the heading, which row 1 refers to by index; text 1 is split into runs and has a
    // phonetic part.
    const QByteArray shared = "<si><t>Program</t></si><si><r><t>Bold</t></r><r><t "
                              "xml:space=\"preserve\"> and plain</t></r><rPh><t>x</t></rPh></si>";
    TempDir dir;
    const QString path = dir.write(
        QStringLiteral("in.xlsx"),
        XlsxParts::zipOf(XlsxParts::workbook(
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\">" + cell + "</row>",
            shared, styles)));
    const std::vector<ExchangeEntry> entries = readBack(path);
    QCOMPARE(entries.size(), std::size_t(1));
    QCOMPARE(Cp1252::decode(entries[0].program), expected);
}

void TestXlsx::refusesDamagedWorkbooks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem"); // a part of the reason
    // A workbook that would be read without complaint. The cases below start from it or from the
    // same parts, so each refusal comes from the one thing changed.
    const QByteArray sound = XlsxParts::zipOf(XlsxParts::workbook(
        Header + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"));
    const auto withRows = [](const QByteArray& rows) {
        return XlsxParts::zipOf(XlsxParts::workbook(Header + rows));
    };
    QTest::newRow("no zip archive") << QByteArray("Program\r\nx\r\n") << "not an XLSX workbook";
    // A zip archive has its directory at the end, so the first half alone cannot be opened as one.
    QTest::newRow("truncated") << sound.left(sound.size() / 2) << "not an XLSX workbook";
    XlsxParts::Parts noSheet = XlsxParts::workbook(Header);
    noSheet.removeIf([](const auto& p) { return p.first.endsWith(QLatin1String("first.xml")); });
    QTest::newRow("the sheet missing") << XlsxParts::zipOf(noSheet) << "first sheet";
    XlsxParts::Parts noWorkbook = XlsxParts::workbook(Header);
    // The workbook part is the first in the list; the case after this one relies on the same order
    // when it replaces that part's content.
    noWorkbook.removeFirst();
    QTest::newRow("no workbook") << XlsxParts::zipOf(noWorkbook) << "xl/workbook.xml";
    XlsxParts::Parts noSheets = XlsxParts::workbook(Header);
    noSheets.first().second = "<workbook><sheets/></workbook>";
    QTest::newRow("a workbook without sheets") << XlsxParts::zipOf(noSheets) << "has no sheet";

    // The sheet declares an unpacked size of nearly 4 GB, in both of the archive's headers.
    QByteArray huge = sound;
    const QByteArray name = "xl/worksheets/first.xml";
    // The name occurs in the local header and again in the central directory. It follows 30 fixed
    // bytes in the first and 46 in the second, so the signature is looked for that far before it;
    // the unpacked size is at offset 22 or 24. An occurrence with neither signature before it,
    // such as in a reference from another part, is left alone.
    for (qsizetype at = huge.indexOf(name); at >= 0; at = huge.indexOf(name, at + 1)) {
        if (huge.mid(at - 30, 4) == "PK\x03\x04")
            setWord(huge, at - 30 + 22, 0xFFFFFF00u);
        else if (huge.mid(at - 46, 4) == "PK\x01\x02")
            setWord(huge, at - 46 + 24, 0xFFFFFF00u);
    }
    QTest::newRow("a huge declared size") << huge << "zip bomb";
    // Here the declared size is true: 8,388,608 spaces, which compress to a tiny part. It is the
    // ratio that must be refused.
    QTest::newRow("packed a thousandfold")
        << withRows("<row r=\"2\">" + QByteArray(8 << 20, ' ') + "</row>") << "zip bomb";
    QTest::newRow("malformed XML")
        << withRows("<row r=\"2\"><c r=\"A2\"><v>1</c></row>") << "no well-formed XML";
    // A sheet ends at row 1,048,576, which is 2 to the power of 20.
    QTest::newRow("a row past the last")
        << withRows("<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>") << "last row";
    // The last column is XFD, number 16,384. XFE is 24 * 676 + 6 * 26 + 5 = 16,385.
    QTest::newRow("a column past the last")
        << withRows("<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>") << "last column";
    // The cell refers to shared text 5, an index the workbook has no text for.
    QTest::newRow("a shared text that is not there")
        << withRows("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>5</v></c></row>") << "lacks";
    QTest::newRow("text in a column without heading")
        << withRows("<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c></row>")
        << "no heading";
}

// Imports a file that must be refused into a list of one entry. Each case has to end in an
// ExchangeError with the expected words, and the list must keep its bytes, its entry count and its
// unedited state.
void TestXlsx::refusesDamagedWorkbooks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);
    TempDir dir;
    const QByteArray list("NRQ^a~1\xA8");
    auto doc = opened(dir, list);
    const QString path = dir.write(QStringLiteral("in.xlsx"), file);
    try {
        DocumentExchange::importEntries(*doc, path, EntryWriter::Format::Xlsx);
        QFAIL("the file was imported");
    } catch (const ExchangeError& e) {
        // Only a part of the message is compared, so its wording may change around the decisive
        // words.
        QVERIFY2(e.problem().contains(problem), qPrintable(e.problem()));
    }
    QCOMPARE(doc->work().bytes(), QByteArrayView(list));
    QCOMPARE(doc->EntryCount(), 1);
    QVERIFY(!doc->Edited());
}

// UTF-8 writes a character beyond ASCII as a lead byte and one or more continuation bytes. Read as
// Windows-1252 each byte becomes a character of its own: ü is C3 BC and turns into Ã¼, ™ is E2 84
// A2 and turns into â„¢. The first group must be recognised by such sequences, the second must not
// be mistaken for them.
void TestXlsx::garbledTextIsFound_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("garbled");
    // UTF-8 read as Windows-1252: what the spreadsheet made of real names.
    QTest::newRow("ü") << "BÃ¼cherwurm" << true;
    QTest::newRow("é") << "CafÃ© Pro" << true;
    QTest::newRow("ß") << "StraÃŸe" << true;
    QTest::newRow("™") << "Sauna Timerâ„¢" << true;
    QTest::newRow("Œ") << "Å’uvre" << true;
    QTest::newRow("quotes") << "Donâ€™t panic" << true;
    QTest::newRow("€") << "Price â‚¬ 10" << true;
    QTest::newRow("no-break space") << "10Â\u00a0km" << true;
    QTest::newRow("ł") << "Åukasz WaÅ‚Ä™sa" << true;
    QTest::newRow("ƒ") << "Æ’ function" << true;
    QTest::newRow("after a long plain run") << "Licence key for the BÃ¼cherwurm" << true;
    // The sequence is the last two bytes, so the search must look right up to the end.
    QTest::newRow("at the very end") << "Licence key, Ã©" << true;
    // Real text, however accented.
    QTest::newRow("German") << "Bücherwurm Größe Ärger Öl Übermut straße" << false;
    QTest::newRow("French") << "Œuvre complète, Noël, garçon, « déjà vu »" << false;
    // The é, the no-break space and the » are the bytes E9 A0 BB, which would also be a
    // well-formed UTF-8 character. Being valid UTF-8 is therefore not enough to call a text
    // garbled.
    QTest::newRow("French, no-break spaces") << "café\u00a0» Élan\u00a0: À\u00a0la" << false;
    QTest::newRow("Spanish") << "Añoranza, ¿Qué tal? ¡Olé! PEÑA" << false;
    QTest::newRow("Nordic") << "Åsa Ærø Øystein Björk Þór Åke Ångström" << false;
    // Ã alone proves nothing: here an ordinary letter follows it, not a continuation byte.
    QTest::newRow("Portuguese capitals") << "SÃO PAULO, JOÃO" << false;
    // These signs lie in the range of the continuation bytes, but no lead byte stands before them.
    QTest::newRow("symbols") << "Timer™ 10 € ‘quoted’ — “this” …" << false;
    QTest::newRow("plain") << "Zip 2.0 (x64)" << false;
}

void TestXlsx::garbledTextIsFound()
{
    QFETCH(QString, text);
    QFETCH(bool, garbled);
    // find() returns a position, and a negative number when there is nothing garbled; position 0
    // counts as found.
    QCOMPARE(GarbledText::find(listText(text)) >= 0, garbled);
}

void TestXlsx::faultyRowsAreReportedTogether_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusal");  // the whole message's reason
    QTest::addColumn<bool>("incomplete");  // only rows without a name: they may be skipped
    QTest::addColumn<QStringList>("kept"); // the names imported when they are skipped

    // Rows 3, 5 and 6 have no name (one of them only spaces), row 4 is fine.
    const QList<QStringList> nameless{
        {"Program", "Serial"}, {"A", "1"}, {"", "2"}, {"B", "3"}, {" ", "4"}, {"", "5"}};
    const QString some = QStringLiteral("3 rows have no program name: 3, 5, 6");
    QTest::newRow("xlsx: rows without a name")
        << "in.xlsx" << XlsxParts::textSheet(nameless) << some << true << QStringList{"A", "B"};
    QTest::newRow("ods: rows without a name")
        << "in.ods" << XlsxParts::odsOf({{QStringLiteral("S"), nameless}}) << some << true
        << QStringList{"A", "B"};
    QTest::newRow("csv: lines without a name")
        << "in.csv" << QByteArray("Program,Serial\nA,1\n,2\nB,3\n ,4\n,5\n")
        << "3 lines have no program name: 3, 5, 6" << true << QStringList{"A", "B"};

    // Other faults are named with them, each with its place.
    QList<QStringList> mixed = nameless;
    // Index 3 is row 4, and index 1 its serial in column B. The check mark is not in Windows-1252,
    // so this row fails for another reason than a missing name.
    mixed[3][1] = QString::fromUtf8("\xE2\x9C\x93");
    // One fault of another kind changes the refusal: each row is listed with its own reason, and
    // skipping nameless rows is no longer offered.
    QTest::newRow("xlsx: every fault of the sheet")
        << "in.xlsx" << XlsxParts::textSheet(mixed)
        << "4 rows cannot be imported:\nRow 3: the row has no program name\nRow 4, column B "
           "(Serial): \"\u2713\" cannot be stored in a list (Windows-1252 text)\nRow 5: the row "
           "has no program name\nRow 6: the row has no program name"
        << false << QStringList();

    // Past twenty, the rest are counted.
    QByteArray many("Program,Serial\n");
    for (int i = 0; i < 25; ++i)
        many += ",x\n";
    QTest::newRow("csv: twenty named, then a count")
        << "in.csv" << many
        << "25 lines have no program name: 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, "
           "18, 19, 20, 21, … and 5 more"
        << true << QStringList();
}

// First imports without leave to skip, which must fail with the complete report and an unchanged
// list. Where missing names are the only fault, it then repeats the import with skipping allowed.
void TestXlsx::faultyRowsAreReportedTogether()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    QFETCH(bool, incomplete);
    QFETCH(QStringList, kept);
    TempDir dir;
    const QByteArray list("NRQ^a~1\xA8");
    auto doc = opened(dir, list);
    const QString path = dir.write(name, file);
    ImportRequest request;
    request.format = *ExchangeFormat::ofPath(path);
    // The columns are given by the caller, program then serial, instead of being taken from the
    // headings.
    request.columns = ImportRequest::Columns::Chosen;
    request.map = *ColumnMap::fromWords(QStringLiteral("program,serial"));
    try {
        DocumentExchange::importTable(*doc, path, request);
        // Which handler runs tells the kind of refusal, and the flag from the data must agree.
        // Incomplete is the kind a caller may answer by skipping rows, so it is caught before the
        // general error.
        QFAIL("the file was imported");
    } catch (const RowFaults::Incomplete& e) {
        QVERIFY(incomplete);
        QCOMPARE(e.summary(), refusal);
        QCOMPARE(e.reason(), refusal);
    } catch (const ExchangeError& e) {
        QVERIFY(!incomplete);
        QCOMPARE(e.reason(), refusal);
    }
    QCOMPARE(doc->work().bytes(), QByteArrayView(list));
    if (!incomplete)
        return;

    // Skipped when asked: the others come in, and the skipped ones are named.
    request.incomplete = ImportRequest::Incomplete::Skip;
    const auto result = DocumentExchange::importTable(*doc, path, request);
    QStringList names;
    for (const EntryId id : doc->entryList().rows())
        names << Cp1252::decode(doc->entries().name(id));
    // The entry a was in the list before, and the imported ones follow it in the order of the
    // file.
    QCOMPARE(names, QStringList{"a"} + kept);
    // Each skipped row is recorded, even those the message only counted: 25 in the long case, 3 in
    // the others.
    QCOMPARE(result.notes.skipped.size(), std::size_t(refusal.startsWith("25") ? 25 : 3));
    // Text files are counted in lines and sheets in rows; the unit tells a caller which word fits
    // the numbers.
    QCOMPARE(result.notes.unit, name.endsWith(".csv") ? ExchangeError::Place::Unit::Line
                                                      : ExchangeError::Place::Unit::Row);
}

void TestXlsx::garbledImportWaitsForTheCaller_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("place");
    // Refused unless accepted: only a CSV file read as Windows-1252 could have misread its
    // UTF-8; in any other file the text was garbled before, and it is taken and counted.
    QTest::addColumn<bool>("refused");
    // The bytes C3 83 C2 BC are the UTF-8 form of Ã¼: a ü that was already misread once and then
    // saved as UTF-8.
    const QByteArray garbled("B\xC3\x83\xC2\xBC");
    QTest::newRow("csv in utf-8")
        << "in.csv" << QByteArray("Program,Serial\r\nfine,1\r\nok,\"a\nB\xC3\x83\xC2\xBC\"\r\n")
        << "line 3 (Serial)" << false;
    QTest::newRow("csv with a byte-order mark")
        << "in.csv"
        << "\xEF\xBB\xBFProgram,Serial\r\n" + garbled + ",1\r\n"
        << "line 2 (Program)" << false;
    // FF FE marks little-endian UTF-16. The code units are copied as they lie in memory, so this
    // data fits the mark on a little-endian machine.
    QTest::newRow("csv in utf-16") << "in.csv" << QByteArray("\xFF\xFE") + [] {
        const QString text = QStringLiteral("Program,Serial\r\nB\u00C3\u00BC,1\r\n");
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), 2 * text.size());
    }() << "line 2 (Program)" << false;
    // A byte that is no UTF-8 makes it Windows-1252; the UTF-8 in it then reads garbled.
    QTest::newRow("csv read as windows-1252")
        << "in.csv"
        << "Program,Serial\r\nCaf\xE9,1\r\nB\xC3\xBC" + QByteArray(",2\r\n") << "line 3 (Program)"
        << true;
    // The text is the second item of a list, but the place names only the entry and its member.
    // The entry has no program name, which does not stop this import.
    QTest::newRow("json")
        << "in.json"
        << QByteArray("[{\"program\":\"fine\"},{\"extra\":[\"x\",\"\xC3\x83\xC2\xA9\"]}]")
        << "entry 2, \"extra\"" << false;
    // Rows 2 and 3 are absent from the sheet. The place must give the row number the sheet states,
    // 4, and not count the rows present.
    QTest::newRow("xlsx") << "in.xlsx"
                          << XlsxParts::zipOf(XlsxParts::workbook(
                                 Header +
                                 "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>B\xC3\x83"
                                 "\xC2\xBC</t></is></c></row>"))
                          << "row 4 (Program)" << false;
    QTest::newRow("ods") << "in.ods"
                         << XlsxParts::odsOf(
                                {{QStringLiteral("S"),
                                  {{QStringLiteral("Program")}, {QString::fromUtf8(garbled)}}}})
                         << "row 2 (Program)" << false;
    // The Title of a KeePass entry is imported as the program name, and the place uses the latter
    // word.
    QTest::newRow("keepass xml")
        << "in.xml"
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<KeePassFile><Root><Group><Name>R</Name>"
           "<Entry><String><Key>Title</Key><Value>" +
               garbled + "</Value></String></Entry></Group></Root></KeePassFile>"
        << "entry 1, \"program\"" << false;
}

// Inspects the file, then imports it. A file marked refused must first fail without touching the
// list and then be taken with Garbled::Accept; the others must pass under Garbled::Refuse, with
// the garbled entry counted.
void TestXlsx::garbledImportWaitsForTheCaller()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, place);
    QFETCH(bool, refused);
    TempDir dir;
    const QByteArray list("NRQ^a~1\xA8");
    auto doc = opened(dir, list);
    const QString path = dir.write(name, file);
    const auto format = *ExchangeFormat::ofPath(path);

    // Found first, without writing; then refused as a whole, or taken when accepted.
    const DocumentExchange::Inspection inspection = DocumentExchange::inspect(path, format);
    QCOMPARE(bool(inspection.garbled), refused);
    if (refused) {
        QCOMPARE(inspection.garbled->place.text(), place);
        QVERIFY(inspection.garbled->problem().contains(QStringLiteral("Ã")));
        try {
            DocumentExchange::importEntries(*doc, path, format);
            QFAIL("the garbled file was imported");
        } catch (const ExchangeError& e) {
            QCOMPARE(e.place().text(), place);
        }
        QCOMPARE(doc->work().bytes(), QByteArrayView(list));
    }
    // Passing Refuse for the other files is part of the test: their garbled text must not block
    // the import even under the strict setting.
    const auto result = DocumentExchange::importEntries(
        *doc, path, format, {},
        refused ? DocumentExchange::Garbled::Accept : DocumentExchange::Garbled::Refuse);
    QCOMPARE(result.added, inspection.entries);
    QCOMPARE(result.garbled, 1);
    QVERIFY(result.firstGarbled);
    QCOMPARE(result.firstGarbled->place.text(), place);
    // The text is stored as it was read: Ã¼ is C3 BC in the list's Windows-1252. Had the import
    // repaired it to ü, the byte would be FC.
    QVERIFY(doc->work().bytes().contains(QByteArrayView("\xC3\xBC")) ||
            doc->work().bytes().contains(QByteArrayView("\xC3\xA9")));
}

QTEST_GUILESS_MAIN(TestXlsx)
#include "tst_xlsx.moc"

// The reading of an import request: which reader each format takes, how a table's heading
// row chooses its columns, and the rows handed to the one converter (TableEntries).
#include "exchange/EntryReader.h"

#include "exchange/ColumnMap.h"
#include "exchange/CsvPreview.h"
#include "exchange/CsvRows.h"
#include "exchange/ImportNotes.h"
#include "exchange/ImportRequest.h"
#include "exchange/SheetSource.h"
#include "exchange/TableEntries.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <algorithm>

using Columns = ImportRequest::Columns;
using Kind = TableEntries::Kind;

ImportRequest ImportRequest::of(const CsvPreview& preview)
{
    ImportRequest request;
    request.format = preview.format();
    request.dialect = preview.dialect();
    request.headerRow = preview.headerRow();
    request.sheet = preview.sheet();
    // For our own export the map is left unset, because readTable() builds it from the heading row
    // it reads.
    if (preview.isOwnExport()) {
        request.columns = Columns::OwnExport;
    } else {
        request.columns = Columns::Chosen;
        request.map = preview.guessedMap();
    }
    return request;
}

ImportRequest ImportRequest::chosen(EntryWriter::Format format, const CsvDialect& dialect,
                                    ColumnMap map)
{
    ImportRequest request;
    request.format = format;
    request.dialect = dialect;
    request.columns = Columns::Chosen;
    request.map = std::move(map);
    // Row numbers start at 1, so 0 says that the table has no heading row and its first row is
    // data.
    request.headerRow = dialect.header ? 1 : 0;
    return request;
}

namespace {
QString quoted(const QStringList& cells)
{
    QStringList out;
    for (const QString& cell : cells)
        out << QStringLiteral("\"%1\"").arg(cell.trimmed());
    return out.join(QStringLiteral(", "));
}

ExchangeError::Place at(Kind kind, qint64 number)
{
    ExchangeError::Place p;
    p.unit = kind == Kind::Csv ? ExchangeError::Place::Unit::Line : ExchangeError::Place::Unit::Row;
    p.number = number;
    return p;
}

// Which of our own headings stands for a field of our own export's map.
std::size_t ownIndex(ColumnMap::Field field)
{
    // ExtraLines is matched to the last heading by hand; the other fields are indexed by their
    // distance from Program, 0 for Program itself, which relies on the enum following the order of
    // the headings.
    return field == ColumnMap::Field::ExtraLines
               ? ExchangeEntry::Headings.size() - 1
               : std::size_t(field) - std::size_t(ColumnMap::Field::Program);
}

// Our own export's map for the heading row at `number`; refuses a heading twice and a
// missing Program.
ColumnMap ownMap(const QString& fileName, Kind kind, const QStringList& headings, qint64 number)
{
    // Stays -1 unless ownExport() reports a repeated column. The repeat is tested first, so a
    // header with both faults is refused for the repeat.
    qsizetype twice = -1;
    ColumnMap map = ColumnMap::ownExport(headings, &twice);
    if (twice >= 0)
        throw ExchangeError(fileName, TableEntries::headingPlace(kind, headings, number, twice),
                            QCoreApplication::translate("CsvReader", "the column %1 appears twice")
                                .arg(ExchangeEntry::Headings[ownIndex(map.field(twice))]));
    if (!map.hasProgram())
        throw ExchangeError(
            fileName, at(kind, number),
            kind == Kind::Csv
                ? QCoreApplication::translate("CsvReader", "the header names no Program column "
                                                           "(the first line must name the "
                                                           "columns: Program, Serial, Company, "
                                                           "OS, Version, Extra)")
                : QCoreApplication::translate("RowEntries", "the first row names no Program "
                                                            "column (it must name the columns: "
                                                            "Program, Serial, Company, OS, "
                                                            "Version, Extra)"));
    return map;
}

[[noreturn]] void refuseEmpty(const QString& fileName, Kind kind)
{
    if (kind == Kind::Csv)
        throw ExchangeError(fileName, at(kind, 1),
                            QCoreApplication::translate("CsvReader",
                                                        "the file is empty: its first line must "
                                                        "name the columns (Program, Serial, "
                                                        "Company, OS, Version, Extra)"));
    throw ExchangeError(fileName, {},
                        QCoreApplication::translate("RowEntries",
                                                    "the sheet is empty: its first row must name "
                                                    "the columns (Program, Serial, Company, OS, "
                                                    "Version, Extra)"));
}

void refuseChosenWithoutProgram(const QString& fileName, const QStringList& headings)
{
    // No place is given, since the fault lies in the chosen columns and not in a row.
    throw ExchangeError(
        fileName, {},
        headings.isEmpty()
            ? QCoreApplication::translate("CsvReader", "no column is chosen as the program name")
            : QCoreApplication::translate("CsvReader", "no column is chosen as the program "
                                                       "name; the headings are %1")
                  .arg(quoted(headings)));
}

// A table's rows, whatever their source: the heading row (when there is one) chooses the
// map as the request says, every other row goes to the converter. nextRow(cells, number,
// checkUtf8) gives the next row that is not blank.
template <typename NextRow>
void readTable(const QString& fileName, Kind kind, const ImportRequest& request, bool plainDialect,
               NextRow&& nextRow, const EntryReader::Sink& sink, ImportNotes* notes)
{
    // Set before any row is read, so that the skipped row numbers have their unit even when the
    // reading ends in an exception.
    if (notes)
        notes->unit =
            kind == Kind::Csv ? ExchangeError::Place::Unit::Line : ExchangeError::Place::Unit::Row;
    // Views into the source's buffer, which for a sheet is filled anew by the next nextRow() call.
    // Whatever must last longer, such as the headings, has to be copied out first, as texts()
    // does.
    std::vector<QByteArrayView> cells;
    qint64 number = 0;
    const auto texts = [&] {
        QStringList out;
        for (const QByteArrayView c : cells)
            out << QString::fromUtf8(c);
        return out;
    };
    // The first row at or after `row`; those above it are a title and the like.
    const auto nextRowFrom = [&](qint64 row, bool check) {
        // With the heading row given as 3, a title in row 1 is read and dropped. If row 3 is
        // blank, nextRow() passes over it and the next row with content, say row 4, is taken
        // instead.
        while (nextRow(cells, number, check))
            if (number >= row)
                return true;
        return false;
    };
    QStringList headings;
    ColumnMap map = request.map;
    bool own = request.columns == Columns::OwnExport;
    switch (request.columns) {
    case Columns::OwnExport:
        // A heading row of 0 is raised to 1 here, because our own export cannot be read without
        // its headings.
        if (!nextRowFrom(std::max<qint64>(request.headerRow, 1), false))
            refuseEmpty(fileName, kind);
        headings = texts();
        map = ownMap(fileName, kind, headings, number);
        break;
    case Columns::Told: {
        // A sheet is always taken to have a heading row; for a CSV file the detected dialect
        // decides.
        const bool header = kind == Kind::Sheet || request.dialect.header;
        const bool any = nextRow(cells, number, true);
        // Nothing to guess from: refused as our own export is.
        if (!any && plainDialect)
            refuseEmpty(fileName, kind);
        const QStringList first = any ? texts() : QStringList();
        // Our own headings are not enough: in a file with another separator or encoding they are
        // treated as anyone's and go through the guess below. The difference matters, since own
        // rows keep empty names and are not checked whole.
        if (header && ColumnMap::isOwnExport(first) && plainDialect) {
            own = true;
            headings = first;
            map = ownMap(fileName, kind, headings, number);
            break;
        }
        map = ColumnMap::guessed(header ? first : QStringList());
        if (!map.hasProgram())
            throw ExchangeError(
                fileName, at(kind, any ? number : 1),
                kind == Kind::Csv
                    ? QCoreApplication::translate("CsvReader",
                                                  "no column is taken as the program name; the "
                                                  "first line holds %1")
                          .arg(quoted(first))
                    : QCoreApplication::translate("RowEntries",
                                                  "no column is taken as the program name; the "
                                                  "first row holds %1")
                          .arg(quoted(first)));
        // A guess needs headings: without them no column was taken, and the file refused.
        headings = first;
        break;
    }
    case Columns::Chosen:
        // If the table ends before the heading row is reached, headings stay empty and no rows are
        // left for the loop below, so the import yields no entries.
        if (request.headerRow > 0 && nextRowFrom(request.headerRow, true))
            headings = texts();
        // Tested after the headings are read, so that the refusal can list them.
        if (!map.hasProgram())
            refuseChosenWithoutProgram(fileName, headings);
        break;
    }
    // Called before the first entry reaches the sink, and before the map is moved into the
    // converter.
    if (request.columnsTaken)
        request.columnsTaken(headings, map);
    TableEntries entries(fileName, kind, std::move(map), headings, own,
                         request.incomplete == ImportRequest::Incomplete::Skip, notes);
    while (nextRow(cells, number, !own))
        entries.row(cells, number, sink);
    // Reached when the source has run out. If nextRow() throws instead, as for a damaged file,
    // that error goes to the caller and the row faults gathered so far are dropped with the
    // converter.
    entries.finish();
}

void readCsvRequest(QIODevice& in, const QString& fileName, ImportRequest request,
                    const EntryReader::Sink& sink, const Progress& progress,
                    ImportNotes* notes = nullptr)
{
    // The request is a copy, so its dialect can be replaced: a Told request gets the detected one,
    // header flag included, which readTable() consults later. A Chosen request keeps the dialect
    // it came with.
    if (request.columns == Columns::Told)
        request.dialect = CsvDialect::detect(in, fileName);
    else if (request.columns == Columns::OwnExport)
        request.dialect = CsvDialect();
    // Tells readTable() whether the file can be our own export at all, and whether an empty one is
    // refused as such.
    const bool plain =
        request.dialect.separator == ',' && request.dialect.encoding == CsvDialect::Encoding::Utf8;
    // Rows read in a dialect are checked whole, skipped columns too, as the preview shows
    // them; our own export's text is checked where it becomes a field, naming its column.
    CsvRows rows(in, fileName, request.dialect);
    const qint64 fileSize = in.size();
    qint64 lastBytes = -1;
    const auto nextRow = [&](std::vector<QByteArrayView>& cells, qint64& number, bool check) {
        // Set before next(), so that it holds for the row about to be read.
        rows.setCheckUtf8(check);
        // Progress is told before each read, and skipped when no more bytes were taken since. The
        // start value of -1 makes the first call report even at 0 bytes.
        if (progress && rows.bytesRead() != lastBytes) {
            lastBytes = rows.bytesRead();
            progress.step(lastBytes, fileSize);
        }
        if (!rows.next())
            return false;
        cells = rows.cells();
        number = rows.line();
        return true;
    };
    readTable(fileName, Kind::Csv, request, plain, nextRow, sink, notes);
    // What the last call of nextRow() read has not been reported yet, since that call reports
    // before it reads.
    if (rows.bytesRead() != lastBytes)
        progress.step(rows.bytesRead(), fileSize);
}

void readSheetRequest(QFile& in, const QString& fileName, const ImportRequest& request,
                      const EntryReader::Sink& sink, const Progress& progress,
                      ImportNotes* notes = nullptr)
{
    const std::unique_ptr<RowSource> source =
        SheetSource::open(request.format, in, fileName, request.sheet);
    RowSource& rows = *source;
    QStringList texts;
    QByteArray utf8;
    std::vector<qsizetype> ends;
    // Stateless, so half a surrogate pair at the end of one cell is not carried into the next.
    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qint64 fileSize = in.size();
    bool first = true;
    // The check flag is ignored: the cells come as QString and are encoded to UTF-8 here.
    const auto nextRow = [&](std::vector<QByteArrayView>& cells, qint64& number, bool) {
        if (!first)
            progress.step(rows.bytesRead(), fileSize);
        // Empty rows are passed over just until the first filled one. Later ones are handed on,
        // and TableEntries::row() drops them. The row number comes from the source, so skipped
        // rows still count.
        for (;;) {
            if (!rows.next(texts))
                return false;
            // A sheet's heading row is its first row that is not empty.
            if (!first || std::any_of(texts.cbegin(), texts.cend(),
                                      [](const QString& t) { return !t.isEmpty(); }))
                break;
        }
        first = false;
        // Into the same buffer each time: a new one for every cell cost a large import dear.
        qsizetype room = 0;
        for (const QString& t : std::as_const(texts))
            room += toUtf8.requiredSpace(t.size());
        // Sized for the worst case before the write pointer is taken: a resize while the cells are
        // being written could move the buffer and leave that pointer dangling.
        utf8.resize(room);
        ends.clear();
        char* to = utf8.data();
        for (const QString& t : std::as_const(texts)) {
            to = toUtf8.appendToBuffer(to, t);
            ends.push_back(to - utf8.constData());
        }
        // The views are cut once all cells are written. For the cells "ab", "" and "é" the ends
        // are 2, 2 and 4, giving two bytes, an empty view and two bytes; room left beyond the last
        // end is not used.
        cells.clear();
        qsizetype from = 0;
        for (const qsizetype end : ends) {
            cells.push_back(QByteArrayView(utf8).sliced(from, end - from));
            from = end;
        }
        number = rows.rowNumber();
        return true;
    };
    // A sheet has no separator or encoding to tell, so the headings alone decide whether it is our
    // own export.
    readTable(fileName, Kind::Sheet, request, true, nextRow, sink, notes);
    // Asked after the rows are read, because some sources learn of the later sheets as they go.
    // When readTable() throws, otherSheets is left as it was.
    if (notes) {
        notes->otherSheets = rows.sheetNames();
        notes->otherSheets.removeOne(rows.sheetName());
    }
}
} // namespace

namespace EntryReader {

void read(QFile& in, const QString& fileName, const ImportRequest& request, const Sink& sink,
          const Progress& progress, ImportNotes* notes)
{
    // The JSON and KeePass readers get neither the column choices nor the notes, so notes stay
    // untouched for them.
    switch (request.format) {
    case EntryWriter::Format::Csv:
        readCsvRequest(in, fileName, request, sink, progress, notes);
        return;
    case EntryWriter::Format::Json:
        readJson(in, fileName, sink, progress);
        return;
    case EntryWriter::Format::KeePassXml:
        readKeePassXml(in, fileName, sink, progress);
        return;
    case EntryWriter::Format::Xlsx:
    case EntryWriter::Format::Ods:
        readSheetRequest(in, fileName, request, sink, progress, notes);
        return;
    }
}

bool mayMisread(QIODevice& in, const QString& fileName, const ImportRequest& request)
{
    // Cp1252 has one byte for each character, so text in another encoding can decode to wrong
    // letters without any error. Told runs the same detection as the reading does, so both come to
    // the same encoding.
    if (request.format != EntryWriter::Format::Csv)
        return false;
    switch (request.columns) {
    case Columns::OwnExport:
        return false;
    case Columns::Told:
        return CsvDialect::detect(in, fileName).encoding == CsvDialect::Encoding::Cp1252;
    case Columns::Chosen:
        break;
    }
    return request.dialect.encoding == CsvDialect::Encoding::Cp1252;
}

void readCsv(QIODevice& in, const QString& fileName, const ImportRequest& request, const Sink& sink,
             const Progress& progress)
{
    // The request's format is not looked at here: the input is read as CSV whatever it says, and
    // no notes are kept.
    readCsvRequest(in, fileName, request, sink, progress);
}

void readCsv(QIODevice& in, const QString& fileName, const Sink& sink, const Progress& progress)
{
    ImportRequest request;
    request.columns = Columns::OwnExport;
    readCsvRequest(in, fileName, request, sink, progress);
}

void readCsv(QIODevice& in, const QString& fileName, const CsvDialect& dialect,
             const ColumnMap& map, const Sink& sink, const Progress& progress)
{
    readCsvRequest(in, fileName, ImportRequest::chosen(EntryWriter::Format::Csv, dialect, map),
                   sink, progress);
}

void readCsvAsGuessed(QIODevice& in, const QString& fileName, const Sink& sink,
                      const Progress& progress)
{
    readCsvRequest(in, fileName, ImportRequest(), sink, progress);
}

void readXlsx(QFile& in, const QString& fileName, const Sink& sink, const Progress& progress)
{
    ImportRequest request;
    // SheetSource::open() chooses the reader by this format.
    request.format = EntryWriter::Format::Xlsx;
    request.columns = Columns::OwnExport;
    readSheetRequest(in, fileName, request, sink, progress);
}

} // namespace EntryReader

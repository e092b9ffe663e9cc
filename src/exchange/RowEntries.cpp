/*
 * Turns the rows of a sheet into entries and picks the reader for a file's format. readRows goes
 * by the headings in the first row that is not empty: each column gets a role, and later rows are
 * sorted into the name, the four fields and the further fields by it. The xlsx readers open the
 * sheet and choose between readRows and a ColumnMap; the guessing one looks at the first row and,
 * where readRows is to have it, gives it back through RowAgain.
 */
#include "exchange/EntryReader.h"

#include "exchange/ColumnMap.h"
#include "exchange/ExchangeError.h"
#include "exchange/RowSource.h"
#include "exchange/Utf8Text.h"
#include "exchange/XlsxRowSource.h"

#include <QCoreApplication>

#include <array>

namespace {
// Roles are indexes into Headings, and Skipped marks a column whose heading is none of them. Roles
// 1 to 4 are the entry's fields 0 to 3, so the order of Headings must not change alone.
constexpr int Skipped = -1;
constexpr int ProgramRole = 0;
constexpr int ExtraRole = 5;
constexpr std::array<QLatin1StringView, 6> Headings = {
    QLatin1StringView("Program"), QLatin1StringView("Serial"),  QLatin1StringView("Company"),
    QLatin1StringView("OS"),      QLatin1StringView("Version"), QLatin1StringView("Extra")};

bool allEmpty(const QStringList& cells)
{
    // A row without cells counts as empty too, but a cell of blanks does not.
    return std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); });
}

// The fields after the fourth, one a line: CR LF between them, or LF in a text without
// CR, as a spreadsheet has it.
void splitLines(const QByteArray& text, std::vector<QByteArray>& into)
{
    // Once the text holds a CR, only CR LF separates, and a lone LF stays within its field.
    const QByteArrayView breakText =
        text.contains('\r') ? QByteArrayView("\r\n") : QByteArrayView("\n");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(breakText, from);
        // A length of -1 takes the rest of the text. Empty lines are kept as empty fields: "a",
        // LF, LF, "b" gives three, and a break at the end gives a last empty one.
        into.push_back(text.mid(from, at < 0 ? -1 : at - from));
        if (at < 0)
            break;
        from = at + breakText.size();
    }
}
// The rows of a source with one row already taken from it given again first, so that a
// reader that looked at the headings can hand the whole table on.
class RowAgain final : public RowSource
{
public:
    RowAgain(RowSource& rows, QStringList first) : rows_(rows), first_(std::move(first)) {}
    bool next(QStringList& cells) override
    {
        if (!given_) {
            given_ = true;
            cells = first_;
            return true;
        }
        return rows_.next(cells);
    }
    // Until the first row is given again, its number is the one noted when this object was made.
    qint64 rowNumber() const override { return given_ ? rows_.rowNumber() : firstNumber_; }
    qint64 bytesRead() const override { return rows_.bytesRead(); }

private:
    RowSource& rows_;
    QStringList first_;
    // Read at construction, while rows_ still stands on the row already taken. It is declared
    // after rows_, which must be bound first.
    qint64 firstNumber_ = rows_.rowNumber();
    bool given_ = false;
};

// The first row that is not empty, or false when the sheet has none.
bool firstRow(RowSource& rows, QStringList& cells)
{
    while (rows.next(cells))
        if (!allEmpty(cells))
            return true;
    return false;
}
} // namespace

namespace EntryReader {

void readRows(RowSource& rows, const QString& fileName, const Sink& sink, const Progress& progress)
{
    using Place = ExchangeError::Place;
    // Names the row the source stands on at the moment of the call. Columns count from 1, so index
    // 0 becomes column 1 and 0 is left to mean the whole row.
    const auto place = [&](qsizetype column, const QString& name = {}) {
        Place p;
        p.unit = Place::Unit::Row;
        p.number = rows.rowNumber();
        p.column = int(column) + 1;
        p.columnName = name;
        return p;
    };
    QStringList cells;
    QStringList headings;
    std::vector<int> roles;
    while (rows.next(cells)) {
        if (allEmpty(cells))
            continue;
        // One flag for each role, to catch a known heading that comes twice. Unknown headings may
        // repeat.
        std::array<bool, Headings.size()> seen{};
        for (qsizetype i = 0; i < cells.size(); ++i) {
            const QString heading = cells[i].trimmed();
            int role = Skipped;
            // Case and outer blanks do not matter: " os" gets role 3 and so fills fields[2].
            for (std::size_t r = 0; r < Headings.size(); ++r)
                if (heading.compare(Headings[r], Qt::CaseInsensitive) == 0)
                    role = int(r);
            if (role != Skipped && std::exchange(seen[std::size_t(role)], true))
                throw ExchangeError(
                    fileName, place(i, heading),
                    QCoreApplication::translate("CsvReader", "the column %1 appears twice")
                        .arg(Headings[std::size_t(role)]));
            roles.push_back(role);
            headings.append(heading);
        }
        if (!seen[ProgramRole]) {
            Place p = place(0);
            p.column = 0;
            throw ExchangeError(fileName, p,
                                QCoreApplication::translate(
                                    "RowEntries", "the first row names no Program column (it "
                                                  "must name the columns: Program, Serial, "
                                                  "Company, OS, Version, Extra)"));
        }
        break;
    }
    // Only a sheet without any filled row comes here, since a row that is not empty gives at least
    // one role.
    if (roles.empty())
        throw ExchangeError(fileName, {},
                            QCoreApplication::translate(
                                "RowEntries", "the sheet is empty: its first row must name the "
                                              "columns (Program, Serial, Company, OS, Version, "
                                              "Extra)"));

    ExchangeEntry entry;
    QByteArray extra;
    while (rows.next(cells)) {
        if (allEmpty(cells))
            continue;
        entry.program.resize(0);
        // Drops the further fields of the row before, then empties the four named ones. A row
        // shorter than the headings leaves the rest empty.
        entry.fields.resize(4);
        for (QByteArray& f : entry.fields)
            f.resize(0);
        extra.resize(0);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (cells[i].isEmpty())
                continue;
            // A text beyond the last heading is an error, while one under an unknown or empty
            // heading is passed over. Empty cells out there do no harm, as they were skipped
            // above.
            if (i >= qsizetype(roles.size()))
                throw ExchangeError(fileName, place(i),
                                    QCoreApplication::translate(
                                        "RowEntries", "the cell holds a text, but its column "
                                                      "has no heading"));
            const int role = roles[std::size_t(i)];
            if (role == Skipped)
                continue;
            // Version, role 4, goes to fields[3]. The Extra text is gathered apart and split only
            // after the whole row, so its column may stand anywhere.
            QByteArray& into = role == ProgramRole ? entry.program
                               : role == ExtraRole ? extra
                                                   : entry.fields[std::size_t(role - 1)];
            into.resize(0);
            const QByteArray utf8 = cells[i].toUtf8();
            if (const Utf8Text::Refusal refusal = Utf8Text::appendToList(utf8, into))
                throw ExchangeError(fileName, place(i, headings[i]), refusal.reason());
        }
        // An empty text must not be split, as splitLines would add one empty field for it.
        if (!extra.isEmpty())
            splitLines(extra, entry.fields);
        entry.place = place(0);
        entry.place.column = 0;
        entry.settleLineBreaks();
        // The entry is reused for the next row, so the sink must copy what it keeps.
        sink(entry);
        if (progress)
            progress(rows.bytesRead());
    }
}

void readXlsx(QFile& in, const QString& fileName, const Sink& sink, const Progress& progress)
{
    XlsxRowSource rows(in, fileName);
    readRows(rows, fileName, sink, progress);
}

void readXlsx(QFile& in, const QString& fileName, bool header, const ColumnMap& map,
              const Sink& sink, const Progress& progress)
{
    XlsxRowSource rows(in, fileName);
    QStringList headings;
    // Without a header the first row stays in the source and reaches the map as data.
    if (header && !firstRow(rows, headings))
        headings.clear();
    map.read(rows, fileName, headings, sink, progress);
}

void readXlsxAsGuessed(QFile& in, const QString& fileName, const Sink& sink,
                       const Progress& progress)
{
    XlsxRowSource rows(in, fileName);
    QStringList headings;
    // Our own export, and an empty sheet, which readRows refuses with its reason.
    if (!firstRow(rows, headings) || ColumnMap::isOwnExport(headings)) {
        // readRows looks for the headings itself, so the row taken above must be given again.
        RowAgain all(rows, headings);
        return readRows(all, fileName, sink, progress);
    }
    // The source already stands past the headings, so the map reads on from the first data row.
    ColumnMap::guessed(headings).read(rows, fileName, headings, sink, progress);
}

// Reads by the strict readers, without guessing columns: an xlsx sheet must name its columns in
// its first filled row.
void read(QFile& in, EntryWriter::Format format, const QString& fileName, const Sink& sink,
          const Progress& progress)
{
    switch (format) {
    case EntryWriter::Format::Csv:
        readCsv(in, fileName, sink, progress);
        return;
    case EntryWriter::Format::Json:
        readJson(in, fileName, sink, progress);
        return;
    case EntryWriter::Format::Xlsx:
        readXlsx(in, fileName, sink, progress);
        return;
    }
}

} // namespace EntryReader

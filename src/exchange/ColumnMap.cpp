/*
 * Decides which field of an entry each table column fills and turns table rows into entries by
 * that map. A map comes from headings through guess() and guessed(), from stored or typed words
 * through fromWords(), or column by column through set(); read() then uses it without changing it.
 * read() pulls rows from a RowSource, checks their width, gathers their cells as UTF-8 list text
 * and hands one entry per row to the sink. What it refuses is thrown as an ExchangeError with the
 * line and, where one cell is to blame, the column.
 */
#include "exchange/ColumnMap.h"

#include "exchange/ExchangeError.h"
#include "exchange/RowSource.h"
#include "exchange/Utf8Text.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <utility>

namespace {
using Field = ColumnMap::Field;

struct Guess
{
    // UTF-8 bytes, as the escapes in the German headings show, so guess() converts with fromUtf8
    // before it compares.
    const char* heading;
    Field field;
};

// Headings of spreadsheets and password managers' exports, in English and German.
constexpr std::array<Guess, 30> Guesses{{
    {"Program", Field::Program},
    {"Name", Field::Program},
    {"Title", Field::Program},
    {"Software", Field::Program},
    {"Product", Field::Program},
    {"Programm", Field::Program},
    {"Produkt", Field::Program},
    {"Serial", Field::Serial},
    {"Key", Field::Serial},
    {"License", Field::Serial},
    {"Licence", Field::Serial},
    {"License key", Field::Serial},
    {"Product key", Field::Serial},
    {"Serial number", Field::Serial},
    {"Password", Field::Serial},
    {"Seriennummer", Field::Serial},
    {"Lizenz", Field::Serial},
    {"Lizenzschl\xC3\xBCssel", Field::Serial},
    {"Schl\xC3\xBCssel", Field::Serial},
    {"Company", Field::Company},
    {"Vendor", Field::Company},
    {"Publisher", Field::Company},
    {"Manufacturer", Field::Company},
    {"Hersteller", Field::Company},
    {"Firma", Field::Company},
    {"OS", Field::OS},
    {"Platform", Field::OS},
    {"Operating system", Field::OS},
    {"Betriebssystem", Field::OS},
    {"Version", Field::Version},
}};

// Our own export's headings, in its order; Extra is its own.
constexpr std::array<const char*, 6> OwnHeadings{"Program", "Serial",  "Company",
                                                 "OS",      "Version", "Extra"};

// Indexed by Field's value: word() and fieldNamed() convert by position, so the order here must
// stay that of the enum. The size also measures the per-field flags in guessed() and read().
constexpr std::array<const char*, 7> Words{"skip", "program", "serial", "company",
                                           "os",   "version", "extra"};

// Counts line breaks, with CR LF as one: the CR is passed over when an LF follows, and the LF
// counts. "a\r\nb\rc" gives 2. A CR at the very end counts by itself.
qint64 countBreaks(QStringView text)
{
    qint64 breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++breaks;
    return breaks;
}

// A row with no cells at all counts as empty too; a cell of spaces does not.
bool isEmptyRow(const QStringList& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString& c) { return c.isEmpty(); });
}
} // namespace

Field ColumnMap::field(qsizetype column) const
{
    // The sign is tested before the cast, which would turn a negative column into a huge index.
    return column >= 0 && std::size_t(column) < fields_.size() ? fields_[std::size_t(column)]
                                                               : Field::Skip;
}

void ColumnMap::set(qsizetype column, Field field)
{
    // Columns skipped over on the way become Skip: setting column 3 of an empty map to Serial
    // gives Skip, Skip, Skip, Serial. The column must not be negative.
    if (std::size_t(column) >= fields_.size())
        fields_.resize(std::size_t(column) + 1, Field::Skip);
    fields_[std::size_t(column)] = field;
}

bool ColumnMap::hasProgram() const
{
    return std::find(fields_.begin(), fields_.end(), Field::Program) != fields_.end();
}

Field ColumnMap::guess(const QString& heading)
{
    const QString h = heading.trimmed();
    // The whole heading must match, not a part of it: " license KEY " is Serial, "License keys" is
    // Skip.
    for (const Guess& g : Guesses)
        if (h.compare(QString::fromUtf8(g.heading), Qt::CaseInsensitive) == 0)
            return g.field;
    if (h.compare(QLatin1String("Extra"), Qt::CaseInsensitive) == 0)
        return Field::Extra;
    return Field::Skip;
}

ColumnMap ColumnMap::guessed(const QStringList& headings)
{
    ColumnMap map;
    std::array<bool, Words.size()> taken{};
    for (qsizetype c = 0; c < headings.size(); ++c) {
        Field f = guess(headings[c]);
        // Serial and Extra may take several columns, and Skip takes no place. The headings Name,
        // Title, Key, Password thus give Program, Skip, Serial, Serial.
        const bool single = f != Field::Serial && f != Field::Extra && f != Field::Skip;
        if (single && taken[std::size_t(f)])
            f = Field::Skip;
        taken[std::size_t(f)] = true;
        // Skip is set as well, so the map ends up as long as the headings.
        map.set(c, f);
    }
    return map;
}

bool ColumnMap::isOwnExport(const QStringList& headings)
{
    std::array<bool, OwnHeadings.size()> seen{};
    for (const QString& heading : headings) {
        const auto at = std::find_if(OwnHeadings.begin(), OwnHeadings.end(), [&](const char* own) {
            return heading.trimmed().compare(QLatin1String(own), Qt::CaseInsensitive) == 0;
        });
        // An unknown heading, an empty one included, or a repeated one settles it. The order of
        // the headings does not matter.
        if (at == OwnHeadings.end() || seen[std::size_t(at - OwnHeadings.begin())])
            return false;
        seen[std::size_t(at - OwnHeadings.begin())] = true;
    }
    // Index 0 is Program in OwnHeadings; without it, or with no headings at all, the answer is no.
    return seen[0];
}

QString ColumnMap::word(Field field)
{
    return QLatin1String(Words[std::size_t(field)]);
}

std::optional<Field> ColumnMap::fieldNamed(const QString& word)
{
    for (std::size_t i = 0; i < Words.size(); ++i)
        if (word.trimmed().compare(QLatin1String(Words[i]), Qt::CaseInsensitive) == 0)
            return Field(i);
    return std::nullopt;
}

QString ColumnMap::toWords() const
{
    QStringList words;
    for (const Field f : fields_)
        words << word(f);
    return words.join(QLatin1Char(','));
}

std::optional<ColumnMap> ColumnMap::fromWords(const QString& words)
{
    ColumnMap map;
    // Splitting an empty string gives one empty word, which fieldNamed() does not know. Returning
    // here lets the text of an empty map, as toWords() writes it, be read back. An empty word
    // between commas is still refused.
    if (words.isEmpty())
        return map;
    for (const QString& w : words.split(QLatin1Char(','))) {
        const auto f = fieldNamed(w);
        if (!f)
            return std::nullopt;
        map.fields_.push_back(*f);
    }
    return map;
}

void ColumnMap::read(RowSource& rows, const QString& fileName, const QStringList& headings,
                     const EntryReader::Sink& sink, const EntryReader::Progress& progress) const
{
    // Tested before the first row is read, so a map without a Program column hands nothing to the
    // sink.
    if (!hasProgram()) {
        QStringList quoted;
        for (const QString& h : headings)
            quoted << QStringLiteral("\"%1\"").arg(h.trimmed());
        throw ExchangeError(
            fileName, {},
            headings.isEmpty()
                ? QCoreApplication::translate("CsvReader",
                                              "no column is chosen as the program name")
                : QCoreApplication::translate("CsvReader", "no column is chosen as the program "
                                                           "name; the headings are %1")
                      .arg(quoted.join(QStringLiteral(", "))));
    }
    // Counted over the map, not over a row's filled cells, so with two Serial columns a value gets
    // its heading even in rows where the other is empty.
    const qsizetype serials = std::count(fields_.begin(), fields_.end(), Field::Serial);
    // -1 means not known yet: without headings the first row that is not empty sets it.
    qsizetype width = headings.isEmpty() ? -1 : headings.size();
    QStringList cells;
    ExchangeEntry entry;
    QByteArray utf8;
    QByteArray text;
    // No byte count equals -1, so the first row reports progress even if the source still says 0.
    qint64 lastBytes = -1;

    // The place of a cell of the current row, `breaks` line breaks into it.
    const auto place = [&](qsizetype column, qint64 breaks) {
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Line;
        p.number = rows.rowNumber() + breaks;
        for (qsizetype c = 0; c < column && c < cells.size(); ++c)
            p.number += countBreaks(cells[c]);
        p.column = int(column) + 1;
        if (column < headings.size())
            p.columnName = headings[column].trimmed();
        return p;
    };
    // Appends the list text of a cell (after `lead`, a heading's "Heading: ") to out.
    QStringEncoder toUtf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const auto append = [&](qsizetype column, const QString& lead, QByteArray& out) {
        for (const QString* part : {&lead, &std::as_const(cells)[column]}) {
            // Into the same buffer each time: a new one for every cell cost a large import dear.
            utf8.resize(toUtf8.requiredSpace(part->size()));
            utf8.truncate(toUtf8.appendToBuffer(utf8.data(), *part) - utf8.constData());
            const Utf8Text::Refusal refusal = Utf8Text::appendToList(utf8, out);
            if (refusal) {
                // The refusal's offset is in UTF-8 bytes of this part, so the text before it is
                // decoded again to count its breaks. A heading's breaks are not in the row and
                // count as 0.
                const qint64 breaks =
                    part == &lead ? 0 : countBreaks(QString::fromUtf8(utf8.first(refusal.offset)));
                throw ExchangeError(fileName, place(column, breaks), refusal.reason());
            }
        }
    };
    const auto lead = [&](qsizetype column) {
        return column < headings.size() ? headings[column].trimmed() + QStringLiteral(": ")
                                        : QString();
    };

    while (rows.next(cells)) {
        if (progress && rows.bytesRead() != lastBytes) {
            lastBytes = rows.bytesRead();
            progress(lastBytes);
        }
        // Comes before the width is taken, so empty rows at the top do not fix it at their own
        // number of cells.
        if (isEmptyRow(cells))
            continue;
        if (width < 0)
            width = cells.size();
        // Only surplus cells are refused; a shorter row leaves its missing fields empty. With a
        // width of 3, a row of 5 cells is reported at column 4, the first one too many.
        if (cells.size() > width) {
            ExchangeError::Place p = place(width, 0);
            p.columnName.clear();
            throw ExchangeError(fileName, p,
                                headings.isEmpty()
                                    ? QCoreApplication::translate(
                                          "CsvReader", "the line has %1 fields, the first line %2")
                                          .arg(cells.size())
                                          .arg(width)
                                    : QCoreApplication::translate(
                                          "CsvReader", "the line has %1 fields, the header %2")
                                          .arg(cells.size())
                                          .arg(width));
        }
        entry.program.resize(0);
        // Back to the four fixed fields, which drops the Extra fields the row before added.
        entry.fields.resize(4);
        for (QByteArray& f : entry.fields)
            f.resize(0); // keeps its room for the next row
        qsizetype programColumn = -1;
        // A field named by several columns (other than Serial and Extra) takes the first.
        std::array<bool, Words.size()> filled{};
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const Field f = field(c);
            const bool single = f != Field::Serial && f != Field::Extra && f != Field::Skip;
            // The first column takes the field even when its cell is empty: with the map
            // program,company,company the row "A,,B" has no company.
            if (single && std::exchange(filled[std::size_t(f)], true))
                continue;
            switch (f) {
            case Field::Skip:
                break;
            case Field::Program:
                programColumn = c;
                append(c, {}, entry.program);
                break;
            case Field::Serial:
                if (serials == 1) {
                    append(c, {}, entry.fields[0]);
                } else if (!cells[c].isEmpty()) {
                    // The break goes between lines only, and empty cells add none. With the
                    // headings Key and Password, A1 and B2 become "Key: A1" and "Password: B2" on
                    // two lines.
                    if (!entry.fields[0].isEmpty())
                        entry.fields[0] += "\r\n";
                    append(c, lead(c), entry.fields[0]);
                }
                break;
            case Field::Company:
            case Field::OS:
            case Field::Version:
                // Fields are numbered from Serial: Company is 3 - 2 = 1, OS 2 and Version 3. This
                // rests on the order of the enum.
                append(c, {}, entry.fields[std::size_t(f) - std::size_t(Field::Serial)]);
                break;
            case Field::Extra:
                // An empty cell adds no field, so the place of an Extra field after the fourth
                // does not tell its column.
                if (!cells[c].isEmpty()) {
                    text.resize(0);
                    append(c, lead(c), text);
                    entry.fields.push_back(text);
                }
                break;
            }
        }
        // No Program column was met when the row ends before it. The test is first, as -1 is no
        // index into cells. A name of spaces alone counts as missing.
        if (programColumn < 0 || cells[programColumn].trimmed().isEmpty()) {
            ExchangeError::Place p;
            p.unit = ExchangeError::Place::Unit::Line;
            p.number = rows.rowNumber();
            throw ExchangeError(
                fileName, p,
                QCoreApplication::translate("CsvReader", "the line has no program name"));
        }
        // The same entry object is refilled for the next row, so its contents last only until
        // then.
        sink(entry);
    }
    // The call to next() that ends the loop may have read further bytes, which the report inside
    // the loop does not see.
    if (progress && rows.bytesRead() != lastBytes)
        progress(rows.bytesRead());
}

/*
 * Turns table rows, already cut into UTF-8 cells, into entries and passes them to a sink. The
 * constructor fixes the map, the heading leads and, where there are headings, the width; row()
 * then has convert() fill the one shared entry_ through the two append() methods. A fault met in
 * convert() is gathered in faults_, and from then on rows are converted just to find more faults.
 * The caller must call finish() after the last row, or the gathered faults go unreported.
 */
#include "exchange/TableEntries.h"

#include "exchange/Utf8Text.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <utility>

namespace {
using Field = ColumnMap::Field;

bool isEmptyRow(const std::vector<QByteArrayView>& cells)
{
    return std::all_of(cells.begin(), cells.end(), [](QByteArrayView c) { return c.isEmpty(); });
}
} // namespace

// fileName is kept by reference, so the caller's string must outlive this object. serials_ and
// width_ are computed from map_ and headings_ after the parameters were moved, which works because
// those members are declared first.
TableEntries::TableEntries(const QString& fileName, Kind kind, ColumnMap map, QStringList headings,
                           bool ownExport, bool skipNameless, ImportNotes* notes)
    : fileName_(fileName), kind_(kind), map_(std::move(map)), headings_(std::move(headings)),
      own_(ownExport), skipNameless_(skipNameless), notes_(notes),
      faults_(fileName, kind == Kind::Csv ? ExchangeError::Place::Unit::Line
                                          : ExchangeError::Place::Unit::Row),
      serials_(std::count(map_.fields().begin(), map_.fields().end(), Field::Serial)),
      width_(headings_.isEmpty() ? -1 : headings_.size())
{
    for (qsizetype c = 0; c < headings_.size(); ++c)
        leads_.push_back((ColumnMap::columnName(headings_, c) + QStringLiteral(": ")).toUtf8());
}

ExchangeError::Place TableEntries::place(const std::vector<QByteArrayView>& cells, qint64 number,
                                         qsizetype column, qint64 breaks) const
{
    ExchangeError::Place p;
    p.unit =
        kind_ == Kind::Csv ? ExchangeError::Place::Unit::Line : ExchangeError::Place::Unit::Row;
    p.number = number;
    if (kind_ == Kind::Csv) {
        p.number += breaks;
        for (qsizetype c = 0; c < column && c < qsizetype(cells.size()); ++c)
            p.number += Utf8Text::countLineBreaks(cells[std::size_t(c)]);
    }
    p.column = int(column) + 1;
    if (column < headings_.size())
        p.columnName = headings_[column].trimmed();
    return p;
}

ExchangeError::Place TableEntries::headingPlace(Kind kind, const QStringList& headings,
                                                qint64 number, qsizetype column)
{
    ExchangeError::Place p;
    p.unit = kind == Kind::Csv ? ExchangeError::Place::Unit::Line : ExchangeError::Place::Unit::Row;
    p.number = number;
    if (kind == Kind::Csv)
        for (qsizetype c = 0; c < column; ++c)
            p.number += Utf8Text::countLineBreaks(headings[c].toUtf8());
    p.column = int(column) + 1;
    p.columnName = headings[column].trimmed();
    return p;
}

void TableEntries::append(const std::vector<QByteArrayView>& cells, qint64 number, qsizetype column,
                          bool withLead, QByteArray& out)
{
    // A separator in a heading is refused where the heading becomes text.
    if (withLead && column < qsizetype(leads_.size()))
        if (const Utf8Text::Refusal refusal =
                Utf8Text::appendToList(leads_[std::size_t(column)], out))
            throw ExchangeError(fileName_, place(cells, number, column), refusal.reason());
    append(cells, number, column, out, 0, cells[std::size_t(column)].size());
}

void TableEntries::append(const std::vector<QByteArrayView>& cells, qint64 number, qsizetype column,
                          QByteArray& out, qsizetype from, qsizetype size)
{
    const QByteArrayView cell = cells[std::size_t(column)];
    // The refusal's offset counts from the slice, while the line is counted from the start of the
    // cell, hence from + offset.
    if (const Utf8Text::Refusal refusal = Utf8Text::appendToList(cell.sliced(from, size), out))
        throw ExchangeError(fileName_,
                            place(cells, number, column,
                                  Utf8Text::countLineBreaks(cell.first(from + refusal.offset))),
                            refusal.reason());
}

void TableEntries::row(const std::vector<QByteArrayView>& cells, qint64 number,
                       const EntryReader::Sink& sink)
{
    // A CSV line of our own export is an entry, whatever it holds.
    if (!(own_ && kind_ == Kind::Csv) && isEmptyRow(cells))
        return;
    // The sink is called outside this try, so an error it throws goes straight to the caller and
    // is not gathered as a fault of the row.
    try {
        if (!convert(cells, number)) {
            if (!skipNameless_)
                faults_.nameless(number);
            else if (notes_)
                notes_->skipped.push_back(number);
            return;
        }
    } catch (const ExchangeError& e) {
        faults_.refused(e);
        return;
    }
    // Once a row is refused the rest are only looked at, for their faults.
    if (!faults_.any())
        sink(entry_);
}

bool TableEntries::convert(const std::vector<QByteArrayView>& cells, qint64 number)
{
    // Without headings the first row that gets here sets the width for the whole table.
    if (width_ < 0)
        width_ = qsizetype(cells.size());
    // Empty cells past the headings are let through in a sheet; in a CSV line a surplus field is
    // refused even when empty. Rows shorter than the width pass in both.
    if (kind_ == Kind::Sheet && !headings_.isEmpty()) {
        for (std::size_t c = std::size_t(width_); c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                throw ExchangeError(fileName_, place(cells, number, qsizetype(c)),
                                    QCoreApplication::translate(
                                        "RowEntries", "the cell holds a text, but its column "
                                                      "has no heading"));
    } else if (qsizetype(cells.size()) > width_) {
        ExchangeError::Place p = place(cells, number, width_);
        p.columnName.clear();
        throw ExchangeError(
            fileName_, p,
            headings_.isEmpty()
                ? QCoreApplication::translate("CsvReader",
                                              "the line has %1 fields, the first line %2")
                      .arg(cells.size())
                      .arg(width_)
                : QCoreApplication::translate("CsvReader", "the line has %1 fields, the header %2")
                      .arg(cells.size())
                      .arg(width_));
    }

    // A row refused midway leaves its text in entry_, so it is cleared before anything is
    // appended.
    entry_.reset();
    qsizetype programColumn = -1;
    qsizetype furtherColumn = -1; // our own export's Extra
    std::array<bool, ColumnMap::FieldCount> filled{};
    for (qsizetype c = 0; c < qsizetype(cells.size()); ++c) {
        Field f = map_.field(c);
        // With two Company columns holding "A" and "B", "A" becomes the company and "B" an extra
        // field led by its heading. The first column claims the place even when its cell is empty.
        const bool single =
            f != Field::Serial && f != Field::Extra && f != Field::Skip && f != Field::ExtraLines;
        // A second column of a field with one place is kept beside it.
        if (single && std::exchange(filled[std::size_t(f)], true))
            f = Field::Extra;
        const bool empty = cells[std::size_t(c)].isEmpty();
        switch (f) {
        case Field::Skip:
            break;
        case Field::Program:
            programColumn = c;
            append(cells, number, c, false, entry_.program);
            break;
        case Field::Serial:
            if (serials_ == 1) {
                append(cells, number, c, false, entry_.fields[0]);
            } else if (!empty) {
                // The break goes between filled cells alone: under the headings Key and Code, the
                // cells "A1" and "B2" give "Key: A1", a line break and "Code: B2", and an empty
                // first cell leaves no blank line.
                if (!entry_.fields[0].isEmpty())
                    entry_.fields[0] += "\r\n";
                append(cells, number, c, true, entry_.fields[0]);
            }
            break;
        case Field::Company:
        case Field::OS:
        case Field::Version:
            // The field's distance from Serial is its index in the entry, so the enum's order must
            // match that of the entry's fields.
            append(cells, number, c, false,
                   entry_.fields[std::size_t(f) - std::size_t(Field::Serial)]);
            break;
        case Field::Extra:
            if (!empty) {
                entry_.fields.emplace_back();
                append(cells, number, c, true, entry_.fields.back());
            }
            break;
        case Field::ExtraLines:
            // Split after the loop, so that its fields follow those of the other extra columns
            // wherever this column stands.
            furtherColumn = c;
            break;
        }
    }
    if (furtherColumn >= 0) {
        const QByteArrayView cell = cells[std::size_t(furtherColumn)];
        ExchangeEntry::splitFurther(cell, further_);
        for (const QByteArrayView field : further_) {
            entry_.fields.emplace_back();
            // The split fields are views into the cell; their distance from its start lets a
            // refusal count the line breaks before them.
            append(cells, number, furtherColumn, entry_.fields.back(), field.data() - cell.data(),
                   field.size());
        }
    }
    // A row too short to reach the program column counts as nameless, as does a name of blanks.
    // The test comes after the appends, so a row with both a refused text and no name is reported
    // for the text.
    if (!own_ && (programColumn < 0 ||
                  QByteArrayView(cells[std::size_t(programColumn)]).trimmed().isEmpty()))
        return false;
    entry_.place.unit =
        kind_ == Kind::Csv ? ExchangeError::Place::Unit::Line : ExchangeError::Place::Unit::Row;
    entry_.place.number = number;
    entry_.settleLineBreaks();
    return true;
}

#pragma once

#include "exchange/ColumnMap.h"
#include "exchange/EntryReader.h"
#include "exchange/ExchangeEntry.h"
#include "exchange/ExchangeError.h"
#include "exchange/ImportNotes.h"
#include "exchange/RowFaults.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// Turns the rows of a table into entries through a column map: the one converter of every
// table, a CSV file in any dialect or a sheet, our own export included. Rows come as UTF-8
// cells with the line (CSV) or row (sheet) they start on.
// - Several Serial columns become the serial's lines, each "Heading: value" (a single one
//   is taken as it stands); each Extra column becomes a field after the fourth, "Heading:
//   value"; our own export's Extra column gives the fields after the fourth
//   (ExchangeEntry::splitFurther). Of several columns of one other field, the first fills
//   it and the others are kept as extra fields; so are columns past the map.
// - Our own export keeps what a list may hold: an empty name, and in a CSV file a line of
//   empty fields. Any other table skips its empty rows; a row without a name is skipped
//   when `skipNameless` says so (and noted), else refused.
// - A CSV line with more fields than the headings (or, without them, than the first line)
//   is refused; so is a text in a sheet's column that has no heading.
// Text a list cannot hold is refused with its place. A refused row is kept in RowFaults and
// the rows after it are still looked at, but no more entries are handed over; finish()
// throws what was found (see RowFaults::throwIfAny). Entries handed over before the first
// fault stay handed over.
class TableEntries
{
public:
    enum class Kind { Csv, Sheet };

    // `headings` are the table's heading row, or empty when it has none; `ownExport` says
    // the map is our own export's (ColumnMap::ownExport).
    TableEntries(const QString& fileName, Kind kind, ColumnMap map, QStringList headings,
                 bool ownExport, bool skipNameless = false, ImportNotes* notes = nullptr);

    // Hands the row's entry to sink; an empty row is skipped (see above).
    void row(const std::vector<QByteArrayView>& cells, qint64 number,
             const EntryReader::Sink& sink);
    // After the last row: throws the faults found, if any.
    void finish() const { faults_.throwIfAny(); }

    // The place of a column of a row, `breaks` line breaks into the cell (for CSV, whose
    // places count lines; the cells before it are counted too).
    ExchangeError::Place place(const std::vector<QByteArrayView>& cells, qint64 number,
                               qsizetype column, qint64 breaks = 0) const;
    // The place of a heading row's column, for a reader refusing its headings.
    static ExchangeError::Place headingPlace(Kind kind, const QStringList& headings, qint64 number,
                                             qsizetype column);

private:
    void append(const std::vector<QByteArrayView>& cells, qint64 number, qsizetype column,
                bool withLead, QByteArray& out);
    // The row's entry in entry_, or false for a row without a name; throws ExchangeError.
    bool convert(const std::vector<QByteArrayView>& cells, qint64 number);
    // The `size` bytes of a cell from `from`, refused with their place.
    void append(const std::vector<QByteArrayView>& cells, qint64 number, qsizetype column,
                QByteArray& out, qsizetype from, qsizetype size);

    const QString& fileName_;
    Kind kind_;
    ColumnMap map_;
    QStringList headings_;
    std::vector<QByteArray> leads_; // "Heading: " of each heading, as UTF-8
    bool own_;
    bool skipNameless_;
    ImportNotes* notes_;
    RowFaults faults_;
    qsizetype serials_;
    qsizetype width_; // cells a row may have; -1 until the first row tells it
    ExchangeEntry entry_;
    std::vector<QByteArrayView> further_; // our own export's Extra, split
};

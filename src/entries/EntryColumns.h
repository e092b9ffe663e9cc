#pragma once

#include "entries/EditOverlay.h"
#include "entries/EntryTable.h"
#include "entries/ReadUpTo.h"
#include "format/LargeBlocks.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

// The columns a list of entries can show: the name, and one field of each entry.
enum class EntryColumn { Program, Serial, Company, OS, Version };

// What the columns show and how rows sort by them. Fields are never held per row: a
// cell is read when it is shown, from the applied record of its entry where the entry
// panel stored one, else from `list`, the working copy's bytes, at the entry's tag.
namespace EntryColumns {
inline constexpr int Count = 5;
inline EntryColumn at(int section)
{
    return static_cast<EntryColumn>(section);
}

// The field a column shows, counted from 0 in list order (serial, company, OS, version);
// -1 for Program, which shows the name.
int fieldIndex(EntryColumn column);

// The stored bytes of one field of an entry: the applied record's field, else the field
// in list at the entry's tag. Empty when the entry has no such field (fewer fields, no
// fields at all, a tag past the end of list). A view into the record or list: no copy.
QByteArrayView field(const EntryTable& entries, const EditOverlay& overlay, QByteArrayView list,
                     EntryId id, int index);

// The text of a row's cell, as one line: the name for Program, else the field; of a
// serial only its first line, elsewhere every line break (CR LF, CR or LF) becomes a
// space. Only the first `limit` bytes are read, so a field of gigabytes costs no more
// than that to show; cut tells whether any were left out.
QString cellText(const EntryTable& entries, const EditOverlay& overlay, QByteArrayView list,
                 EntryId id, EntryColumn column, qsizetype limit, bool* cut = nullptr);

// A new order of rows sorted by a column.
struct Order
{
    // positions[i]: the position in the old rows of the row that comes i-th.
    LargeBlocks::Vector<std::uint32_t> positions;
    // The new positions ordered by name (the name order, ties in position order): what
    // a search by name prefix walks when the rows are not in name order (TypeAhead).
    LargeBlocks::Vector<std::uint32_t> byName;
};

// Sorts rows by a column: by the column's bytes in the name order (of a serial, its first
// line), ascending or descending; rows with equal texts stand by name in the name order,
// and rows with equal names too in their old order (a stable sort). Every row's field is
// read once, forward through list as far as the rows allow, and kept as a copy; `read` hears
// how far (see ReadUpTo). rows may hold NoEntry, which sorts as empty. With ties, also
// which rows in the new order have the text of the row before them (as NameSorter says).
Order sort(const EntryTable& entries, const EditOverlay& overlay, QByteArrayView list,
           const std::vector<EntryId>& rows, EntryColumn column, bool ascending,
           const ReadUpTo& read = {}, std::vector<bool>* ties = nullptr);
} // namespace EntryColumns

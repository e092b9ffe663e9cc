#pragma once

#include "entries/EntryTable.h"
#include "format/LargeBlocks.h"

#include <QByteArrayView>

#include <cstdint>
#include <vector>

// Finding a row by the first letters of its name, as typed in a list: the name begins
// with the prefix, letters a-z and A-Z alike and every other byte as it is, the way the
// name order compares (NameOrder), so that the rows it finds lie together in that order.
//
// Each search starts at a row position `from` and goes down the rows, wrapping at the
// end: from = current + 1 finds the next row after the current one, from = current keeps
// the current row while it still matches. Each returns the row's position, or -1 when no
// row matches (or from is out of range, or the prefix is empty). NoEntry counts as an
// empty name.
namespace TypeAhead {
bool startsWith(QByteArrayView name, QByteArrayView prefix);

// rows sorted by name, ascending or descending: two binary searches give the matching rows.
qsizetype inNameOrder(const EntryTable& entries, const std::vector<EntryId>& rows, bool ascending,
                      QByteArrayView prefix, qsizetype from);

// rows in any order with byName, their positions ordered by name (EntryColumns::Order):
// binary searches give the matching rows' positions, of which the first at or after from
// is taken. That is a walk over the positions of the matching rows only, a plain loop over
// integers: even a million of them take well under a millisecond, and the index needs no
// more than the four bytes a row that the column sort hands over anyway.
qsizetype byIndex(const EntryTable& entries, const std::vector<EntryId>& rows,
                  const LargeBlocks::Vector<std::uint32_t>& byName, QByteArrayView prefix,
                  qsizetype from);

// rows in no known order: each name is tested in turn.
qsizetype byWalking(const EntryTable& entries, const std::vector<EntryId>& rows,
                    QByteArrayView prefix, qsizetype from);
} // namespace TypeAhead

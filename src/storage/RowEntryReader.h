#pragma once

#include "entries/EntryTable.h"
#include "storage/WorkingCopy.h"

#include <QByteArrayView>

#include <functional>
#include <vector>

// Hands over the stored bytes of rows' entries in the rows' order, as an export
// writes them: for each row its entry's name and, from the working copy, the bytes from the
// field separator before its first field up to (not including) the name separator or end
// byte that ends the entry, every field however many.
//
// Sorted rows lie scattered over the working copy and the entry table. Reading them one
// by one costs a page walk or a fault per row, which at ten million rows outweighs all the
// rest. So the rows are taken a group at a time: the group's entries are put in file
// order, the working copy is read forward in large blocks (never mapped whole, so its pages
// do not stay in the process's memory) and each entry's name and fields are copied aside;
// then the group is handed over in row order from that copy. A group's copy takes about
// GroupBytes; an entry longer than a block is not copied but read through the map. A
// working copy of at most GroupBytes is read through its map alone, row by row: that
// small, it is as quick as anything.
class RowEntryReader
{
public:
    // Copies of this many bytes or so are made per group of rows.
    static constexpr qint64 GroupBytes = qint64(256) << 20;

    // skip(id) true: the row's stored fields are not wanted (e.g. applied ones replace
    // them); it is handed over with its name and no fields.
    RowEntryReader(const WorkingCopy& work, const EntryTable& entries,
                   std::function<bool(EntryId)> skip = {});

    // Called once per row in row order. name is empty for NoEntry; fields is empty when the
    // entry has no fields (tag 0), when its tag lies past the working copy, or when it is
    // skipped; else it starts with the byte before the first field (a field separator in a
    // sound working copy). Both views are valid during the call only.
    using Visit = std::function<void(std::size_t row, EntryId id, QByteArrayView name,
                                     QByteArrayView fields)>;

    // Throws FileError when the working copy cannot be read; visit may throw, which ends
    // the reading there.
    void read(const std::vector<EntryId>& rows, const Visit& visit);

    // For tests: groups of at most this many bytes, blocks of this many.
    void setSizes(qint64 groupBytes, qint64 blockBytes);

private:
    const WorkingCopy& work_;
    const EntryTable& entries_;
    std::function<bool(EntryId)> skip_;
    qint64 groupBytes_ = GroupBytes;
    qint64 blockBytes_ = qint64(1) << 20;
};

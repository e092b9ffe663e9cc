#pragma once

#include "entries/EntryTable.h"
#include "format/LargeBlocks.h"

#include <cstdint>
#include <vector>

// Puts rows in the name order (see NameOrder) fast enough for a million rows. Instead
// of comparing whole names again and again, each name is cut into 11-byte pieces that
// are folded and packed into two integers with the length left in the piece, so most
// rows are placed by integer comparisons alone; only rows whose names agree on a piece
// are looked at again, piece by piece. Equal names keep their order (a stable sort).
class NameSorter
{
public:
    // rows may hold NoEntry, which sorts as an empty name.
    NameSorter(const EntryTable& table, const std::vector<EntryId>& rows);
    // Any texts in the same order, one per position (e.g. a field of each row); the views
    // must stay valid while the sorter is used.
    explicit NameSorter(const LargeBlocks::Vector<QByteArrayView>& texts);

    // The positions of rows, ordered by their names ascending or descending. With ties,
    // also which of the sorted rows have the same name as the row before them (letter
    // case aside, as the order compares): ties has one flag per row, the first false.
    LargeBlocks::Vector<std::uint32_t> positions(bool ascending,
                                                 std::vector<bool>* ties = nullptr) const;

private:
    struct Item
    {
        std::uint64_t key;   // the piece's first eight bytes
        std::uint32_t extra; // its other three bytes, then the length left in it
        std::uint32_t position;
    };
    struct Run
    {
        std::size_t begin;
        std::size_t end;
    };
    static bool less(const Item& a, const Item& b);
    // Large ranges are sorted on two threads.
    static void radixSort(LargeBlocks::Vector<Item>& items, std::size_t begin, std::size_t end);
    static void sortRun(LargeBlocks::Vector<Item>& items, std::size_t begin, std::size_t end);
    void loadPieces(LargeBlocks::Vector<Item>& items, const std::vector<Run>& runs,
                    std::size_t piece, bool ascending) const;
    // An entry's piece, key and extra side by side: a row's piece is then mostly one read
    // from memory, not two. Packed in 12 bytes, as the table of every entry's piece is
    // part of the peak memory; an unaligned key costs nothing to read.
#pragma pack(push, 4)
    struct EntryPiece
    {
        std::uint64_t key;
        std::uint32_t extra;
    };
#pragma pack(pop)
    static_assert(sizeof(EntryPiece) == 12);
    using EntryPieces = LargeBlocks::Vector<EntryPiece>;
    void loadPiecesByEntry(LargeBlocks::Vector<Item>& items, const std::vector<Run>& runs,
                           std::size_t piece, bool ascending, EntryPieces& pieces) const;

    std::size_t count() const
    {
        return texts_ ? texts_->size() : rows_->size();
    }
    QByteArrayView textAt(std::uint32_t position) const
    {
        if (texts_)
            return (*texts_)[position];
        const EntryId id = (*rows_)[position];
        return id == NoEntry ? QByteArrayView() : table_->name(id);
    }

    const EntryTable* table_ = nullptr;
    const std::vector<EntryId>* rows_ = nullptr;
    const LargeBlocks::Vector<QByteArrayView>* texts_ = nullptr;
};

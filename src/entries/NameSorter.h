#pragma once

#include "entries/EntryTable.h"
#include "entries/LargeBlocks.h"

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

    // The positions of rows, ordered by their names ascending or descending.
    LargeBlocks::Vector<std::uint32_t> positions(bool ascending) const;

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
    static void radixSort(LargeBlocks::Vector<Item>& items, std::size_t begin, std::size_t end,
                          int byte);
    static void sortRun(LargeBlocks::Vector<Item>& items, std::size_t begin, std::size_t end);
    void loadPieces(LargeBlocks::Vector<Item>& items, const std::vector<Run>& runs,
                    std::size_t piece, bool ascending) const;
    struct EntryPieces
    {
        LargeBlocks::Vector<std::uint64_t> keys;
        LargeBlocks::Vector<std::uint32_t> extras;
    };
    void loadPiecesByEntry(LargeBlocks::Vector<Item>& items, const std::vector<Run>& runs,
                           std::size_t piece, bool ascending, EntryPieces& pieces) const;

    const EntryTable& table_;
    const std::vector<EntryId>& rows_;
};

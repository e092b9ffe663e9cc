#pragma once

#include "entries/EntryTable.h"

#include <cstdint>
#include <vector>

// Puts rows in the name order (see NameOrder) fast enough for a million rows. Instead
// of comparing whole names again and again, each name is cut into 7-byte pieces that
// are folded and packed into one integer with the length left in the piece, so most
// rows are placed by integer comparisons alone; only rows whose names agree on a piece
// are looked at again, piece by piece. Equal names keep their order (a stable sort).
class NameSorter
{
public:
    // rows may hold NoEntry, which sorts as an empty name.
    NameSorter(const EntryTable& table, const std::vector<EntryId>& rows);

    // The positions of rows, ordered by their names ascending or descending.
    std::vector<std::uint32_t> positions(bool ascending) const;

private:
    struct Item
    {
        std::uint64_t key;
        std::uint32_t position;
        std::uint32_t length; // bytes of the name from the current piece on, at most 8
    };
    struct Run
    {
        std::size_t begin;
        std::size_t end;
    };
    void loadPieces(std::vector<Item>& items, const std::vector<Run>& runs, std::size_t piece,
                    bool ascending) const;
    void loadPiecesByEntry(std::vector<Item>& items, const std::vector<Run>& runs,
                           std::size_t piece, bool ascending) const;

    const EntryTable& table_;
    const std::vector<EntryId>& rows_;
};

#include "entries/NameSorter.h"

#include <QtEndian>

#include <algorithm>

namespace {
constexpr std::uint32_t PieceBytes = 7;
// The low byte of a key: how many bytes the name has from its piece on, capped at 8,
// where 8 means the name goes on past the piece.
constexpr std::uint32_t Unfinished = PieceBytes + 1;

// a-z onto A-Z in all eight bytes at once; bytes above 0x7F stay as they are.
std::uint64_t foldBytes(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t low = x & (0x7F * ones);
    const std::uint64_t fromA = low + (0x80 - 'a') * ones;     // high bit: byte >= 'a'
    const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * ones; // high bit: byte > 'z'
    const std::uint64_t small = fromA & ~pastZ & ~x & (0x80 * ones);
    return x - (small >> 2);
}
} // namespace

NameSorter::NameSorter(const EntryTable& table, const std::vector<EntryId>& rows)
    : table_(table), rows_(rows)
{
}

// Piece `piece` of each name, folded and packed big-endian above its length byte. A name
// that ends inside the piece is padded with zero bytes; its smaller length byte still puts
// it before a longer name with the same bytes, as a prefix sorts first. Descending order
// takes the complement, which reverses the order of keys and nothing else.
//
// The names lie scattered in memory. The first pass only finds them and the second only
// reads them, so that each pass is a run of independent loads the processor can overlap.
void NameSorter::loadPieces(std::vector<Item>& items, std::size_t begin, std::size_t end,
                            std::size_t piece, bool ascending) const
{
    const qsizetype skip = qsizetype(piece) * PieceBytes;
    for (std::size_t i = begin; i < end; ++i) {
        const EntryId id = rows_[items[i].position];
        const QByteArrayView name = id == NoEntry ? QByteArrayView() : table_.name(id);
        const qsizetype left = name.size() - skip;
        items[i].length = std::uint32_t(std::clamp<qsizetype>(left, 0, Unfinished));
        items[i].key = left > 0 ? reinterpret_cast<std::uintptr_t>(name.data() + skip) : 0;
    }
    for (std::size_t i = begin; i < end; ++i) {
        Item& item = items[i];
        const auto* bytes = reinterpret_cast<const unsigned char*>(std::uintptr_t(item.key));
        std::uint64_t packed = 0;
        if (item.length == Unfinished) {
            packed = qFromBigEndian<std::uint64_t>(bytes) & ~std::uint64_t(0xFF);
        } else {
            for (std::uint32_t b = 0; b < item.length; ++b)
                packed |= std::uint64_t(bytes[b]) << (8 * (PieceBytes - b));
        }
        const std::uint64_t key = foldBytes(packed) | item.length;
        item.key = ascending ? key : ~key;
    }
}

std::vector<std::uint32_t> NameSorter::positions(bool ascending) const
{
    const std::size_t count = rows_.size();
    std::vector<Item> items(count);
    for (std::size_t i = 0; i < count; ++i)
        items[i].position = std::uint32_t(i);
    const auto less = [](const Item& a, const Item& b) {
        return a.key != b.key ? a.key < b.key : a.position < b.position;
    };
    const std::uint64_t unfinished = ascending ? Unfinished : (~std::uint64_t(Unfinished) & 0xFF);

    // Runs of rows whose names agree so far and go on are ordered by their next piece.
    // A list of runs stays small, unlike a recursion as deep as the longest shared name.
    struct Run
    {
        std::size_t begin;
        std::size_t end;
        std::size_t piece;
    };
    std::vector<Run> pending{Run{0, count, 0}};
    while (!pending.empty()) {
        const Run run = pending.back();
        pending.pop_back();
        loadPieces(items, run.begin, run.end, run.piece, ascending);
        std::sort(items.begin() + std::ptrdiff_t(run.begin),
                  items.begin() + std::ptrdiff_t(run.end), less);
        for (std::size_t i = run.begin; i < run.end;) {
            std::size_t j = i + 1;
            while (j < run.end && items[j].key == items[i].key)
                ++j;
            if (j - i > 1 && (items[i].key & 0xFF) == unfinished)
                pending.push_back(Run{i, j, run.piece + 1});
            i = j;
        }
    }

    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = items[i].position;
    return order;
}

#include "entries/NameSorter.h"

#include <QtEndian>

#include <algorithm>

namespace {
constexpr std::uint32_t PieceBytes = 7;
// The low byte of a key: how many bytes the name has from its piece on, capped at 8,
// where 8 means the name goes on past the piece.
constexpr std::uint32_t Unfinished = PieceBytes + 1;
// From this many rows on, a piece is taken from every entry in the table's own order,
// which is quicker than following the rows when they are scattered over it: a name read
// in order costs a few nanoseconds, one read out of order a hundred.
constexpr std::size_t ByEntryRows = 4096;
constexpr std::size_t ByEntryShare = 8; // rows to read, at least one in this many entries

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

// Up to seven bytes folded and packed big-endian above their length byte. A name that
// ends inside the piece is padded with zero bytes; its smaller length byte still puts it
// before a longer name with the same bytes, as a prefix sorts first. Descending order
// takes the complement, which reverses the order of keys and nothing else.
std::uint64_t pack(const char* bytes, std::uint32_t length, bool ascending)
{
    std::uint64_t packed = 0;
    if (length == Unfinished) {
        packed = qFromBigEndian<std::uint64_t>(bytes) & ~std::uint64_t(0xFF);
    } else {
        for (std::uint32_t b = 0; b < length; ++b)
            packed |= std::uint64_t(static_cast<unsigned char>(bytes[b])) << (8 * (PieceBytes - b));
    }
    const std::uint64_t key = foldBytes(packed) | length;
    return ascending ? key : ~key;
}

std::uint64_t pieceKey(QByteArrayView name, std::size_t piece, bool ascending)
{
    const qsizetype left = name.size() - qsizetype(piece * PieceBytes);
    if (left <= 0)
        return pack(nullptr, 0, ascending);
    return pack(name.data() + piece * PieceBytes,
                std::uint32_t(std::min<qsizetype>(left, Unfinished)), ascending);
}
} // namespace

NameSorter::NameSorter(const EntryTable& table, const std::vector<EntryId>& rows)
    : table_(table), rows_(rows)
{
}

// The names lie scattered in memory. The first pass only finds them and the second only
// reads them, so that each pass is a run of independent loads the processor can overlap.
void NameSorter::loadPieces(std::vector<Item>& items, const std::vector<Run>& runs,
                            std::size_t piece, bool ascending) const
{
    const qsizetype skip = qsizetype(piece) * PieceBytes;
    for (const Run& run : runs) {
        for (std::size_t i = run.begin; i < run.end; ++i) {
            const EntryId id = rows_[items[i].position];
            const QByteArrayView name = id == NoEntry ? QByteArrayView() : table_.name(id);
            const qsizetype left = name.size() - skip;
            items[i].length = std::uint32_t(std::clamp<qsizetype>(left, 0, Unfinished));
            items[i].key = left > 0 ? reinterpret_cast<std::uintptr_t>(name.data() + skip) : 0;
        }
        for (std::size_t i = run.begin; i < run.end; ++i) {
            Item& item = items[i];
            item.key = pack(reinterpret_cast<const char*>(std::uintptr_t(item.key)), item.length,
                            ascending);
        }
    }
}

// The piece of every entry, in the order the entries lie in memory, then handed to the
// rows: one scattered read per row instead of a chain of them.
void NameSorter::loadPiecesByEntry(std::vector<Item>& items, const std::vector<Run>& runs,
                                   std::size_t piece, bool ascending) const
{
    std::vector<std::uint64_t> keys(table_.size());
    for (std::size_t id = 0; id < keys.size(); ++id)
        keys[id] = pieceKey(table_.name(EntryId(id)), piece, ascending);
    const std::uint64_t none = pack(nullptr, 0, ascending);
    for (const Run& run : runs) {
        for (std::size_t i = run.begin; i < run.end; ++i) {
            const EntryId id = rows_[items[i].position];
            items[i].key = id == NoEntry ? none : keys[id];
        }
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

    // Piece by piece: all rows first, then the runs of rows whose names agree so far and
    // go on, each ordered by its next piece.
    std::vector<Run> runs{Run{0, count}};
    std::vector<Run> next;
    for (std::size_t piece = 0; !runs.empty(); ++piece) {
        std::size_t rows = 0;
        for (const Run& run : runs)
            rows += run.end - run.begin;
        if (rows >= ByEntryRows && table_.size() <= ByEntryShare * rows)
            loadPiecesByEntry(items, runs, piece, ascending);
        else
            loadPieces(items, runs, piece, ascending);
        next.clear();
        for (const Run& run : runs) {
            std::sort(items.begin() + std::ptrdiff_t(run.begin),
                      items.begin() + std::ptrdiff_t(run.end), less);
            for (std::size_t i = run.begin; i < run.end;) {
                std::size_t j = i + 1;
                while (j < run.end && items[j].key == items[i].key)
                    ++j;
                if (j - i > 1 && (items[i].key & 0xFF) == unfinished)
                    next.push_back(Run{i, j});
                i = j;
            }
        }
        runs.swap(next);
    }

    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = items[i].position;
    return order;
}

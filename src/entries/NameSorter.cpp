#include "entries/NameSorter.h"

#include "entries/ByteBuckets.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>

namespace {
constexpr std::uint32_t PieceBytes = 11;
// The low byte of a piece: how many bytes the name has from the piece on, capped at 12,
// where 12 means the name goes on past the piece.
constexpr std::uint32_t Unfinished = PieceBytes + 1;
// From this many rows on, a piece is taken from every entry in the table's own order,
// which is quicker than following the rows when they are scattered over it: a name read
// in order costs a few nanoseconds, one read out of order a hundred.
constexpr std::size_t ByEntryRows = 4096;
constexpr std::size_t ByEntryShare = 8; // rows to read, at least one in this many entries
// Shorter runs are sorted without looking for an order they already have.
constexpr std::size_t PresortedRows = 1024;
// From this many rows on, a sort shares its buckets out between two threads.
constexpr std::size_t SharedRows = std::size_t(1) << 16;
// Shorter runs are sorted by comparison alone.
constexpr std::size_t RadixRows = 4096;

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

struct Packed
{
    std::uint64_t key;
    std::uint32_t extra;
};

// Up to eleven bytes folded and packed big-endian, followed by their length byte. A name
// that ends inside the piece is padded with zero bytes; its smaller length byte still puts
// it before a longer name with the same bytes, as a prefix sorts first. Descending order
// takes the complement, which reverses the order of pieces and nothing else.
Packed pack(const char* bytes, std::uint32_t length, bool ascending)
{
    const auto byte = [bytes](std::uint32_t i) {
        return std::uint64_t(static_cast<unsigned char>(bytes[i]));
    };
    std::uint64_t first = 0;
    std::uint64_t rest = 0;
    if (length >= 8) {
        first = qFromBigEndian<std::uint64_t>(bytes);
    } else {
        for (std::uint32_t b = 0; b < length; ++b)
            first |= byte(b) << (8 * (7 - b));
    }
    for (std::uint32_t b = 8; b < std::min(length, PieceBytes); ++b)
        rest |= byte(b) << (8 * (PieceBytes - b));
    Packed packed{foldBytes(first), std::uint32_t(foldBytes(rest) | length)};
    if (!ascending)
        packed = Packed{~packed.key, ~packed.extra};
    return packed;
}

Packed pieceOf(QByteArrayView name, std::size_t piece, bool ascending)
{
    const qsizetype left = name.size() - qsizetype(piece * PieceBytes);
    if (left <= 0)
        return pack(nullptr, 0, ascending);
    return pack(name.data() + piece * PieceBytes,
                std::uint32_t(std::min<qsizetype>(left, Unfinished)), ascending);
}
} // namespace

NameSorter::NameSorter(const EntryTable& table, const std::vector<EntryId>& rows)
    : table_(&table), rows_(&rows)
{
}

NameSorter::NameSorter(const LargeBlocks::Vector<QByteArrayView>& texts) : texts_(&texts) {}

// The names lie scattered in memory. The first pass only finds them and the second only
// reads them, so that each pass is a run of independent loads the processor can overlap.
void NameSorter::loadPieces(LargeBlocks::Vector<Item>& items, const std::vector<Run>& runs,
                            std::size_t piece, bool ascending) const
{
    const qsizetype skip = qsizetype(piece) * PieceBytes;
    for (const Run& run : runs) {
        for (std::size_t i = run.begin; i < run.end; ++i) {
            const QByteArrayView name = textAt(items[i].position);
            const qsizetype left = name.size() - skip;
            items[i].extra = std::uint32_t(std::clamp<qsizetype>(left, 0, Unfinished));
            items[i].key = left > 0 ? reinterpret_cast<std::uintptr_t>(name.data() + skip) : 0;
        }
        // The texts are read out of order: asked for a few items ahead, they arrive together.
        constexpr std::size_t Ahead = 16;
        for (std::size_t i = run.begin; i < run.end; ++i) {
            if (i + Ahead < run.end && items[i + Ahead].key != 0)
                __builtin_prefetch(
                    reinterpret_cast<const char*>(std::uintptr_t(items[i + Ahead].key)));
            Item& item = items[i];
            const Packed packed = pack(reinterpret_cast<const char*>(std::uintptr_t(item.key)),
                                       item.extra, ascending);
            item.key = packed.key;
            item.extra = packed.extra;
        }
    }
}

// The piece of every entry, in the order the entries lie in memory, then handed to the
// rows: one scattered read per row instead of a chain of them.
void NameSorter::loadPiecesByEntry(LargeBlocks::Vector<Item>& items, const std::vector<Run>& runs,
                                   std::size_t piece, bool ascending, EntryPieces& pieces) const
{
    pieces.resize(table_->size());
    for (std::size_t id = 0; id < pieces.size(); ++id) {
        const Packed packed = pieceOf(table_->name(EntryId(id)), piece, ascending);
        pieces[id] = EntryPiece{packed.key, packed.extra};
    }
    // The rows' pieces are read out of order: asked for a few rows ahead, they arrive
    // together instead of one after another.
    constexpr std::size_t Ahead = 16;
    const Packed none = pack(nullptr, 0, ascending);
    for (const Run& run : runs) {
        for (std::size_t i = run.begin; i < run.end; ++i) {
            if (i + Ahead < run.end) {
                const EntryId ahead = (*rows_)[items[i + Ahead].position];
                if (ahead != NoEntry)
                    __builtin_prefetch(&pieces[ahead]);
            }
            const EntryId id = (*rows_)[items[i].position];
            if (id == NoEntry) {
                items[i].key = none.key;
                items[i].extra = none.extra;
            } else {
                items[i].key = pieces[id].key;
                items[i].extra = pieces[id].extra;
            }
        }
    }
}

bool NameSorter::less(const Item& a, const Item& b)
{
    if (a.key != b.key)
        return a.key < b.key;
    return a.extra != b.extra ? a.extra < b.extra : a.position < b.position;
}

// Deals the items into 256 buckets by one byte of their key, from the top byte down, and
// each bucket on by the next byte; a bucket small enough, or one whose items agree on
// all eight bytes, is sorted by comparison. Keys sort faster this way than by comparisons
// alone, whose outcome the processor cannot predict.
void NameSorter::radixSort(LargeBlocks::Vector<Item>& items, std::size_t begin, std::size_t end)
{
    const auto key = [](const Item& item) { return item.key; };
    const auto inlineLess = [](const Item& a, const Item& b) { return less(a, b); };
    if (end - begin < SharedRows) {
        ByteBuckets::sort(items, begin, end, 56, key, inlineLess, RadixRows);
        return;
    }
    // The first byte that splits the items parts them into buckets that are sorted apart
    // from here on: the first half of them goes to another thread, so that a large sort
    // takes both cores.
    int shift = 56;
    ByteBuckets::Starts start;
    for (;; shift -= 8) {
        if (shift < 0) {
            ByteBuckets::sort(items, begin, end, -1, key, inlineLess, RadixRows);
            return;
        }
        start = ByteBuckets::partition(items, begin, end, shift, key);
        if (!ByteBuckets::inOneBucket(start))
            break;
    }
    const auto sortBuckets = [&](std::size_t from, std::size_t to) {
        for (std::size_t b = from; b < to; ++b)
            ByteBuckets::sort(items, start[b], start[b + 1], shift - 8, key, inlineLess, RadixRows);
    };
    std::size_t middle = 0;
    while (middle < 256 && start[middle + 1] - begin < (end - begin) / 2)
        ++middle;
    try {
        std::thread other(sortBuckets, std::size_t(0), middle);
        sortBuckets(middle, 256);
        other.join();
        return;
    } catch (const std::system_error&) {
        // No thread to be had: this one sorts them all.
    }
    sortBuckets(0, 256);
}

// Rows often come close to the order asked for: sorted the other way round (a click on
// the header), or sorted but for rows added at the end (an import, an added entry).
// Those are put right in linear time and only the rest is sorted. The items of a run
// stand in the order of their positions, as rows do and as ties of a piece end up.
void NameSorter::sortRun(LargeBlocks::Vector<Item>& items, std::size_t begin, std::size_t end)
{
    const auto inlineLess = [](const Item& a, const Item& b) { return less(a, b); };
    const auto at = [&items](std::size_t i) { return items.begin() + std::ptrdiff_t(i); };
    if (end - begin < PresortedRows) {
        std::sort(at(begin), at(end), inlineLess);
        return;
    }
    const auto nameLess = [](const Item& a, const Item& b) {
        return a.key != b.key ? a.key < b.key : a.extra < b.extra;
    };
    std::size_t inOrder = begin + 1;
    while (inOrder < end && !nameLess(items[inOrder], items[inOrder - 1]))
        ++inOrder;
    if (inOrder == end)
        return;
    std::size_t reversed = begin + 1;
    while (reversed < end && !nameLess(items[reversed - 1], items[reversed]))
        ++reversed;
    if (reversed == end) {
        std::reverse(at(begin), at(end));
        // Equal names were turned round with the rest; they go back to position order.
        for (std::size_t i = begin; i < end;) {
            std::size_t j = i + 1;
            while (j < end && !nameLess(items[i], items[j]))
                ++j;
            std::reverse(at(i), at(j));
            i = j;
        }
        return;
    }
    radixSort(items, inOrder, end);
    // Merges the ordered front with the sorted rest through a copy of the shorter one.
    if (inOrder - begin <= end - inOrder) {
        const LargeBlocks::Vector<Item> front(at(begin), at(inOrder));
        auto a = front.begin();
        auto b = at(inOrder);
        auto out = at(begin);
        while (a != front.end() && b != at(end))
            *out++ = less(*b, *a) ? *b++ : *a++;
        std::copy(a, front.end(), out);
    } else {
        const LargeBlocks::Vector<Item> back(at(inOrder), at(end));
        auto a = at(inOrder);
        auto b = back.end();
        auto out = at(end);
        while (a != at(begin) && b != back.begin())
            *--out = less(*(b - 1), *(a - 1)) ? *--a : *--b;
        std::copy_backward(back.begin(), b, out);
    }
}

LargeBlocks::Vector<std::uint32_t> NameSorter::positions(bool ascending,
                                                         std::vector<bool>* ties) const
{
    const std::size_t count = this->count();
    if (ties)
        ties->assign(count, false);
    LargeBlocks::Vector<Item> items(count);
    for (std::size_t i = 0; i < count; ++i)
        items[i].position = std::uint32_t(i);
    const std::uint32_t unfinished = ascending ? Unfinished : (~Unfinished & 0xFF);

    // Piece by piece: all rows first, then the runs of rows whose names agree so far and
    // go on, each ordered by its next piece.
    std::vector<Run> runs{Run{0, count}};
    std::vector<Run> next;
    EntryPieces byEntry; // kept from piece to piece: fresh memory costs a page fault a page
    // Rows that are the entries in the table's order (a list just read) are read in order
    // as they stand: their first pieces need no second copy of every entry's piece.
    bool inEntryOrder = !texts_;
    for (std::size_t i = 0; inEntryOrder && i < count; ++i)
        inEntryOrder = (*rows_)[i] == EntryId(i);
    for (std::size_t piece = 0; !runs.empty(); ++piece) {
        std::size_t rows = 0;
        for (const Run& run : runs)
            rows += run.end - run.begin;
        if (!texts_ && rows >= ByEntryRows && table_->size() <= ByEntryShare * rows &&
            !(piece == 0 && inEntryOrder))
            loadPiecesByEntry(items, runs, piece, ascending, byEntry);
        else
            loadPieces(items, runs, piece, ascending);
        next.clear();
        for (const Run& run : runs) {
            sortRun(items, run.begin, run.end);
            for (std::size_t i = run.begin; i < run.end;) {
                std::size_t j = i + 1;
                while (j < run.end && items[j].key == items[i].key &&
                       items[j].extra == items[i].extra)
                    ++j;
                if (j - i > 1 && (items[i].extra & 0xFF) == unfinished) {
                    next.push_back(Run{i, j});
                } else if (j - i > 1 && ties) {
                    // The names end in this piece and agree: these rows stay where they are.
                    for (std::size_t k = i + 1; k < j; ++k)
                        (*ties)[k] = true;
                }
                i = j;
            }
        }
        runs.swap(next);
    }

    LargeBlocks::Vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i)
        order[i] = items[i].position;
    return order;
}

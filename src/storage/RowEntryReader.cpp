#include "storage/RowEntryReader.h"

#include "entries/ByteBuckets.h"
#include "format/LargeBlocks.h"
#include "format/ListFormat.h"
#include "storage/RowBatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace {
// A length that stands for "not copied: read it where it lies".
constexpr std::uint32_t NotCopied = std::numeric_limits<std::uint32_t>::max();

struct Wanted
{
    qint64 offset;     // of the byte before the entry's first field
    std::uint32_t row; // within the group
    EntryId id;        // kept here: the rows lie scattered once the wanted are in file order
};

struct Slot
{
    qint64 at = 0; // in the copy; the file offset when the fields were not copied
    std::uint32_t nameLength = NotCopied;
    std::uint32_t fieldsLength = 0;
};
} // namespace

RowEntryReader::RowEntryReader(const WorkingCopy& work, const EntryTable& entries,
                               std::function<bool(EntryId)> skip)
    : work_(work), entries_(entries), skip_(std::move(skip))
{
}

void RowEntryReader::setSizes(qint64 groupBytes, qint64 blockBytes)
{
    groupBytes_ = std::max<qint64>(1, groupBytes);
    blockBytes_ = std::max<qint64>(1, blockBytes);
}

void RowEntryReader::read(const std::vector<EntryId>& rows, const Visit& visit)
{
    const qint64 size = work_.WorkSize();
    const std::size_t n = rows.size();
    if (size <= groupBytes_) {
        // A working copy this small is read quickest straight through its map, a batch of
        // rows looked up at a time.
        const QByteArrayView list = work_.bytes();
        RowBatch batch;
        for (std::size_t base = 0; base < n; base += RowBatch::Size) {
            batch.load(entries_, rows, base, std::min(RowBatch::Size, n - base), list);
            for (std::size_t k = 0; k < batch.count; ++k) {
                const EntryId id = rows[base + k];
                const qint64 tag = batch.tags[k];
                const bool stored = tag > 0 && tag - 1 < size && !(skip_ && skip_(id));
                visit(base + k, id, batch.names[k],
                      stored ? list.sliced(tag - 1, work_.entryEnd(tag) - (tag - 1))
                             : QByteArrayView());
            }
        }
        return;
    }
    // Rows per group from the average entry, names included.
    const qint64 average =
        std::max<qint64>(8, size / qint64(std::max<std::size_t>(1, entries_.size())));
    const std::size_t groupRows = std::size_t(std::clamp<qint64>(
        groupBytes_ / average, 1,
        std::min<qint64>(qint64(n) + 1, std::numeric_limits<std::uint32_t>::max())));

    // Offsets are below size: sorting them starts at its highest byte.
    const int topByte = 8 * ((std::bit_width(std::uint64_t(size)) - 1) / 8);
    LargeBlocks::Vector<Wanted> wanted;
    LargeBlocks::Vector<Slot> places;
    LargeBlocks::Vector<char> copy;
    std::size_t copied = 0; // bytes of copy in use
    std::vector<char> block(std::size_t(std::min(blockBytes_, std::max<qint64>(size, 1))));
    qint64 blockStart = 0;
    qint64 blockLength = 0;
    const auto readBlockAt = [&](qint64 offset) {
        blockStart = offset;
        blockLength = work_.readBlock(offset, block.data(),
                                      std::min<qint64>(qint64(block.size()), size - offset));
    };

    for (std::size_t base = 0; base < n; base += groupRows) {
        const std::size_t count = std::min(groupRows, n - base);
        wanted.clear();
        places.assign(count, Slot{});
        for (std::size_t k = 0; k < count; ++k) {
            const EntryId id = rows[base + k];
            if (id == NoEntry || (skip_ && skip_(id)))
                continue;
            const qint64 tag = entries_.tag(id);
            if (tag <= 0 || tag - 1 >= size)
                continue;
            wanted.push_back(Wanted{tag - 1, std::uint32_t(k), id});
        }
        ByteBuckets::sort(
            wanted, 0, wanted.size(), topByte, [](const Wanted& w) { return w.offset; },
            [](const Wanted& a, const Wanted& b) { return a.offset < b.offset; }, 64);

        // In file order: the working copy is read forward, a block at a time.
        copied = 0;
        if (copy.empty())
            copy.resize(
                std::size_t(std::min<qint64>(groupBytes_, qint64(count) * average) * 5 / 4));
        blockLength = 0;
        for (const Wanted& w : wanted) {
            Slot& slot = places[w.row];
            const auto entryEnd = [&]() -> qint64 {
                const char* const begin = block.data();
                const char* const end = begin + blockLength;
                const char* p = begin + (w.offset + 1 - blockStart);
                for (;;) {
                    p = ListFormat::findSeparator(p, end);
                    if (p == end)
                        return blockStart + blockLength >= size ? size : -1;
                    if (*p != ListFormat::FieldSeparator)
                        return blockStart + (p - begin);
                    ++p;
                }
            };
            if (w.offset < blockStart || w.offset >= blockStart + blockLength)
                readBlockAt(w.offset);
            qint64 end = entryEnd();
            if (end < 0 && blockStart != w.offset) {
                readBlockAt(w.offset);
                end = entryEnd();
            }
            if (end < 0) {
                // Longer than a block: read through the map when its turn comes.
                slot.at = w.offset;
                slot.fieldsLength = NotCopied;
                continue;
            }
            const QByteArrayView name = entries_.name(w.id);
            const qint64 fieldsLength = end - w.offset;
            const bool nameCopied = name.size() < qint64(NotCopied);
            const std::size_t at = copied;
            copied += std::size_t((nameCopied ? name.size() : 0) + fieldsLength);
            if (copied > copy.size())
                copy.resize(std::max(copied, copy.size() * 2));
            char* to = copy.data() + at;
            if (nameCopied && !name.isEmpty()) {
                std::memcpy(to, name.data(), std::size_t(name.size()));
                to += name.size();
            }
            std::memcpy(to, block.data() + (w.offset - blockStart), std::size_t(fieldsLength));
            slot.at = qint64(at);
            slot.nameLength = nameCopied ? std::uint32_t(name.size()) : NotCopied;
            slot.fieldsLength = std::uint32_t(fieldsLength);
        }

        // In row order, from the copy: scattered over it, so each row's bytes are asked
        // for a few rows ahead and arrive while the rows before are handed over.
        constexpr std::size_t Ahead = 8;
        for (std::size_t k = 0; k < count; ++k) {
            if (k + Ahead < count && places[k + Ahead].fieldsLength != NotCopied) {
                const char* ahead = copy.data() + places[k + Ahead].at;
                __builtin_prefetch(ahead);
                __builtin_prefetch(ahead + 64); // an entry mostly spans two cache lines
            }
            const EntryId id = rows[base + k];
            const Slot& slot = places[k];
            if (slot.fieldsLength == NotCopied) {
                const qint64 end = work_.entryEnd(slot.at + 1);
                visit(base + k, id, entries_.name(id),
                      work_.bytes().sliced(slot.at, end - slot.at));
                continue;
            }
            const char* at = copy.data() + slot.at;
            QByteArrayView name;
            if (slot.nameLength != NotCopied) {
                name = QByteArrayView(at, slot.nameLength);
                at += slot.nameLength;
            } else if (id != NoEntry) {
                name = entries_.name(id);
            }
            visit(base + k, id, name, QByteArrayView(at, slot.fieldsLength));
        }
    }
}

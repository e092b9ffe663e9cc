/*
 * Keeps entries and their names in blocks that are filled in turn, so a pointer to a stored name
 * outlives later additions. An id is the running count at the time of adding, which is also how
 * the entry is found again. Renaming stores the new name and points the entry at it.
 */
#include "entries/EntryTable.h"

#include <utility>

#include <cstring>

EntryTable::EntryTable() = default;
EntryTable::~EntryTable() = default;

const char* EntryTable::store(QByteArrayView name)
{
    // Ten bytes hold any 64-bit length; 300 becomes 0xAC 0x02.
    unsigned char length[10];
    int lengthBytes = 0;
    for (auto n = std::uint64_t(name.size());; n >>= 7) {
        length[lengthBytes++] = static_cast<unsigned char>((n & 0x7F) | (n > 0x7F ? 0x80 : 0));
        if (n <= 0x7F)
            break;
    }
    const qsizetype needed = lengthBytes + name.size();
    // Also true for the first name, as both pointers start null; otherwise the old block's tail is
    // left unused.
    if (nameEnd_ - nameFree_ < needed) {
        // A name longer than a block gets a block of its own size.
        const qsizetype size = std::max(needed, NameBlockBytes);
        nameBlocks_.emplace_back(std::size_t(size));
        nameFree_ = nameBlocks_.back().data();
        nameEnd_ = nameFree_ + size;
    }
    char* at = nameFree_;
    std::memcpy(at, length, std::size_t(lengthBytes));
    // An empty view may hold a null pointer, which memcpy must not get.
    if (!name.isEmpty())
        std::memcpy(at + lengthBytes, name.data(), std::size_t(name.size()));
    nameFree_ += needed;
    return at;
}

EntryId EntryTable::add(QByteArrayView name, qint64 tag)
{
    if (count_ % BlockEntries == 0) {
        blocks_.emplace_back();
        blocks_.back().reserve(BlockEntries); // filled up to here, never moved
    }
    const auto id = static_cast<EntryId>(count_);
    blocks_.back().push_back(Entry{tag, store(name)});
    ++count_;
    return id;
}

void EntryTable::clear()
{
    blocks_.clear();
    blocks_.shrink_to_fit();
    count_ = 0;
    nameBlocks_.clear();
    nameBlocks_.shrink_to_fit();
    // Without this the next store would write into a freed block.
    nameFree_ = nullptr;
    nameEnd_ = nullptr;
}

void EntryTable::swap(EntryTable& other) noexcept
{
    blocks_.swap(other.blocks_);
    std::swap(count_, other.count_);
    nameBlocks_.swap(other.nameBlocks_);
    std::swap(nameFree_, other.nameFree_);
    std::swap(nameEnd_, other.nameEnd_);
    // Orders taken of either table's rows no longer hold.
    ++renames_;
    ++other.renames_;
}

void EntryTable::rename(EntryId id, QByteArrayView name)
{
    // The old name's bytes stay behind in their block.
    entry(id).name = store(name);
    ++renames_;
}

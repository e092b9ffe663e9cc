#pragma once

#include "format/LargeBlocks.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

using EntryId = std::uint32_t;
inline constexpr EntryId NoEntry = UINT32_MAX;

// Every entry the open list has met: its name and its first-field offset in the
// working copy (0 for an entry without fields). Entries are never removed while
// the list is open; rows of the lists refer to them by id.
//
// A million names must stay small and quick to add, so entries and names live in
// blocks that are filled one after another and never move: the table grows without
// copying what it holds, and without needing twice its size for a moment to do so.
class EntryTable
{
public:
    EntryTable();
    ~EntryTable();
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;

    EntryId add(QByteArrayView name, qint64 tag = 0);
    void clear();
    // Trades entries with other: a table filled aside (while a list was read) takes the
    // place of this one's, whose rows must be rebuilt. Counts as a rename for both.
    void swap(EntryTable& other) noexcept;

    std::size_t size() const { return count_; }
    QByteArrayView name(EntryId id) const
    {
        // The name's bytes follow their length, seven bits to a byte, low bits first.
        const auto* p = reinterpret_cast<const unsigned char*>(entry(id).name);
        qsizetype length = *p & 0x7F;
        for (int shift = 7; *p++ & 0x80; shift += 7)
            length |= qsizetype(*p & 0x7F) << shift;
        return {reinterpret_cast<const char*>(p), length};
    }
    qint64 tag(EntryId id) const { return entry(id).tag; }
    // Ask for an entry's place in the table, and then for its name, ahead of reading them:
    // rows out of order find them in memory instead of waiting for each in turn.
    void prefetchEntry(EntryId id) const { __builtin_prefetch(&entry(id)); }
    void prefetchName(EntryId id) const { __builtin_prefetch(entry(id).name); }
    void setTag(EntryId id, qint64 tag) { entry(id).tag = tag; }
    void rename(EntryId id, QByteArrayView name);
    // Counts the renames: a list whose rows were in name order knows from a changed
    // count that they may no longer be.
    std::uint64_t renames() const { return renames_; }

private:
    struct Entry
    {
        qint64 tag;
        const char* name;
    };
    // Blocks of 2 MB, the size of a large page.
    static constexpr int BlockBits = 17;
    static constexpr std::size_t BlockEntries = std::size_t(1) << BlockBits;
    static constexpr qsizetype NameBlockBytes = qsizetype(2) << 20;

    Entry& entry(EntryId id) { return blocks_[id >> BlockBits][id & (BlockEntries - 1)]; }
    const Entry& entry(EntryId id) const
    {
        return blocks_[id >> BlockBits][id & (BlockEntries - 1)];
    }
    const char* store(QByteArrayView name);

    std::vector<LargeBlocks::Vector<Entry>> blocks_;
    std::size_t count_ = 0;
    std::vector<LargeBlocks::Bytes> nameBlocks_;
    char* nameFree_ = nullptr; // room left in the last name block
    char* nameEnd_ = nullptr;
    std::uint64_t renames_ = 0;
};

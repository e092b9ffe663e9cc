#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

using EntryId = std::uint32_t;
inline constexpr EntryId NoEntry = UINT32_MAX;

// Every entry the open list has met: its name and its first-field offset in the
// working copy (0 for an entry without fields). Entries are never removed while
// the list is open; rows of the lists refer to them by id. Names live in one
// block of bytes, with their sort keys beside them, so a million names stay small.
class EntryTable
{
public:
    EntryId add(QByteArrayView name, qint64 tag = 0);
    void clear();
    void reserve(std::size_t entries, qsizetype nameBytes);

    std::size_t size() const { return entries_.size(); }
    QByteArrayView name(EntryId id) const
    {
        const Entry& e = entries_[id];
        return {names_.constData() + e.nameOffset, e.nameLength};
    }
    // The name with a-z mapped onto A-Z, for the name order.
    QByteArrayView key(EntryId id) const
    {
        const Entry& e = entries_[id];
        return {keys_.constData() + e.nameOffset, e.nameLength};
    }
    qint64 tag(EntryId id) const { return entries_[id].tag; }
    void setTag(EntryId id, qint64 tag) { entries_[id].tag = tag; }
    void rename(EntryId id, QByteArrayView name);

private:
    struct Entry
    {
        qint64 tag;
        qsizetype nameOffset;
        qsizetype nameLength;
    };
    qsizetype store(QByteArrayView name);

    std::vector<Entry> entries_;
    QByteArray names_;
    QByteArray keys_;
};

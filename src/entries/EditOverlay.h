#pragma once

#include "entries/EntryTable.h"
#include "format/EntryRecord.h"

#include <QHash>

// Fields applied in the entry panel and not yet written anywhere but here, kept per
// entry so that entries with equal names keep their own edits and a renamed entry
// keeps its fields.
class EditOverlay
{
public:
    void clear()
    {
        records_.clear();
        ++changes_;
    }
    bool isEmpty() const { return records_.isEmpty(); }
    void store(EntryId id, EntryRecord record)
    {
        records_.insert(id, std::move(record));
        ++changes_;
    }
    void remove(EntryId id)
    {
        records_.remove(id);
        ++changes_;
    }
    // Counts the changes: rows sorted by a field know from a changed count that the
    // fields may have changed since.
    std::uint64_t changes() const { return changes_; }
    const QHash<EntryId, EntryRecord>& records() const { return records_; }
    const EntryRecord* find(EntryId id) const
    {
        const auto it = records_.constFind(id);
        return it == records_.cend() ? nullptr : &it.value();
    }

private:
    QHash<EntryId, EntryRecord> records_;
    std::uint64_t changes_ = 0;
};

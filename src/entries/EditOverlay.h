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
    void clear() { records_.clear(); }
    bool isEmpty() const { return records_.isEmpty(); }
    void store(EntryId id, EntryRecord record) { records_.insert(id, std::move(record)); }
    void remove(EntryId id) { records_.remove(id); }
    const EntryRecord* find(EntryId id) const
    {
        const auto it = records_.constFind(id);
        return it == records_.cend() ? nullptr : &it.value();
    }

private:
    QHash<EntryId, EntryRecord> records_;
};

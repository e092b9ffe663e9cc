#pragma once

#include "entries/EntryTable.h"

#include <QByteArray>
#include <QHash>

#include <optional>

// Fields applied in the entry panel and not yet written anywhere but here: the
// record text serial~company~OS~version, kept per entry so that entries with equal
// names keep their own edits and a renamed entry keeps its fields.
class EditOverlay
{
public:
    void clear() { records_.clear(); }
    bool isEmpty() const { return records_.isEmpty(); }
    void store(EntryId id, QByteArray record) { records_.insert(id, std::move(record)); }
    const QByteArray* find(EntryId id) const
    {
        const auto it = records_.constFind(id);
        return it == records_.cend() ? nullptr : &it.value();
    }

private:
    QHash<EntryId, QByteArray> records_;
};

// Splits the first field off a record: `field` gets the text before the first "~"
// and `rest` what follows it; without a "~" both become empty.
void SplitField(QByteArray& rest, QByteArray& field);

#pragma once

#include "entries/EntryTable.h"
#include "format/EntryRecord.h"

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

// One change a user made to the open list, with all it takes to undo and redo it:
// ListDocument::undo and redo take it back and make it again, rows and fields exactly.
// The document gives one for each change it makes (ListDocument::lastChange).
struct ListChange
{
    enum class Kind {
        None,
        Apply,  // an entry's fields stored (entry, before, after)
        Remove, // rows deleted (rows: where each stood, and its entry)
        Rename, // an entry renamed (entry, nameBefore, nameAfter)
        Append, // entries added or imported (rows: where each was put, and its entry)
    };

    Kind kind = Kind::None;
    EntryId entry = NoEntry;
    std::optional<EntryRecord> before; // the applied fields before, if any
    std::optional<EntryRecord> after;
    QByteArray nameBefore;
    QByteArray nameAfter;
    std::vector<std::pair<int, EntryId>> rows; // ascending by position
};

#pragma once

#include "entries/EntryColumns.h"
#include "entries/EntryTable.h"
#include "format/EntryRecord.h"
#include "storage/ChangeJournal.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

// One change to the open list as the journal keeps it: its kind and payload. The one
// place where a change becomes bytes and bytes become a change again; the document makes
// a live change by making its record and applying it, as a restore applies the records
// it reads back.
//
// decode() checks only what the bytes themselves can tell (lengths, a name free of
// separators, a column that exists, rows in ascending order); whether a record fits the
// list (entries that exist, rows that are there, appended bytes that match their sum) is
// for the document to say when it applies it.
struct ChangeRecord
{
    using Kind = ChangeJournal::Kind;

    // Entries appended to the working copy between from and to; checksum is the CRC-32 of
    // those bytes but the closing end byte, which the next append overwrites. Numbered
    // entries count in EntryCount, as imported ones do; an added entry does not. sortedAfter:
    // the rows were sorted by name right after it, so a restore that finds that sort's
    // record lost sorts them still, as the user saw them.
    struct Append
    {
        qint64 from = 0;
        qint64 to = 0;
        bool numbered = false;
        bool sortedAfter = false;
        quint32 checksum = 0;
    };
    struct RemoveRows
    {
        std::vector<EntryId> entries;
    };
    struct InsertRows
    {
        std::vector<std::pair<int, EntryId>> rows; // position and entry, ascending
    };
    struct Overlay
    {
        EntryId entry = NoEntry;
        std::optional<EntryRecord> record; // none: the applied fields are dropped
    };
    struct Rename
    {
        EntryId entry = NoEntry;
        QByteArray name;
    };
    struct Sort
    {
        bool ascending = true;
    };
    struct ColumnSort
    {
        EntryColumn column = EntryColumn::Serial;
        bool ascending = true;
    };
    struct Saved
    {
        QString listPath;
    };
    struct Replaced
    {
    };
    using Change = std::variant<Append, RemoveRows, InsertRows, Overlay, Rename, Sort, ColumnSort,
                                Saved, Replaced>;

    Kind kind = Kind::Replaced;
    QByteArray payload;

    static ChangeRecord of(const Change& change);

    // What rides with an append's record in a sealed journal (ChangeJournal::Record::extra),
    // whose working copy lives in memory only: the bytes appended, and how many entries the
    // list had met after it, so that the entries of later appends keep their numbers when
    // damage took this one.
    struct AppendedBytes
    {
        quint32 entries = 0;
        QByteArrayView bytes;
        QByteArray extra() const;
        // None when extra is too short to be one.
        static std::optional<AppendedBytes> of(QByteArrayView extra);
    };
    // The change the record holds; none for a record that cannot be one (damage, or a
    // kind this version does not know).
    std::optional<Change> decode() const;
};

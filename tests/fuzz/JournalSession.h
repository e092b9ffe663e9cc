#pragma once

// The scripted session whose journals the journal checks take apart, and what they check a
// restored list against: the rows it showed, the entries it had, the changes it counted.
#include "format/SealingKey.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/ListRecovery.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace JournalSession {
using Kind = ChangeJournal::Kind;

// One whole record found in a journal's bytes.
struct Frame
{
    qsizetype at = 0;  // where its mark is
    qsizetype end = 0; // just after its checksum
    Kind kind = Kind::Header;
    qint64 time = 0;
    QByteArray payload;
};

// Every whole record in bytes, wherever it starts, read as the journal's own description
// lays one out: a mark, the length of the record, the record (a kind byte, eight bytes of
// time, the payload) and a CRC-32 of the length and the record. A reader that resynchronises
// after damage can take no record that is not among these.
std::vector<Frame> wholeRecords(const QByteArray& bytes, const QByteArray& mark);

// A sealed journal's record opened with key as the journal's description says: a save's
// payload stands clear; a header's sealed part is the header within; any other record's
// payload opens, bound to its kind and time, to the payload's length, the payload and what
// rode with it. None when it does not open.
struct Opened
{
    Kind kind = Kind::Header;
    QByteArray payload;
    QByteArray extra;
};
std::optional<Opened> openSealed(const Frame& f, const SealingKey& key);

// A row as the user sees it: the entry, where its fields stand, its name and its fields.
struct Row
{
    EntryId id = NoEntry;
    qint64 tag = 0;
    QByteArray name;
    QByteArray fields;
    bool operator==(const Row& o) const
    {
        return id == o.id && tag == o.tag && name == o.name && fields == o.fields;
    }
};
using State = std::vector<Row>;
State stateOf(ListDocument& doc);

QByteArray readAll(const QString& path);
void writeAll(const QString& path, QByteArrayView bytes);
// A folder of the checks' own, made once per process.
const QString& scratch();

// The key the session's sealed journal is sealed with: the same in every run, so that the
// stored inputs open with it.
SealingKey knownKey();

// A live session on a small list: every kind of change the scripted steps make (undo and
// redo among them), the entry list sorted after each append as the window sorts it, and a
// save part-way. Made once; its working copy and journal are what a kill at its end leaves.
// Its records go into a sealed journal too, under knownKey(), as a locked list's would: the
// list it began on kept in it, and each append's bytes riding with its record.
struct Session
{
    QByteArray mark;
    QString workName;
    QByteArray work;
    QByteArray journal;
    QByteArray headerStart;                   // the header's payload before the list's path
    std::vector<Frame> records;               // the records after the header, in order
    std::vector<std::optional<State>> states; // [k]: the rows after the first k records
    struct Seen
    {
        EntryId id = NoEntry;
        std::set<QByteArray> names;
        std::set<QByteArray> fields;
    };
    std::map<qint64, Seen> entries;    // every entry the session had, by where its fields stand
    std::vector<int> changesAfterSave; // [k]: changes after the last save among k records

    QString sealedName;             // the sealed journal's file name
    QByteArray sealed;              // the sealed journal
    std::vector<QByteArray> extras; // [k]: what rode with record k there (an append's bytes)
    QByteArray base;                // the list it began on

    // Whether the frame is the session's own record, as it wrote it (its time aside).
    bool wrote(const Frame& f) const;
};
const Session& session();

// A record as a check sees it: one of the session's headers, one to pass over (the list a
// sealed journal began on, which is read before the replay, or one that cannot be opened),
// or a change.
struct Seen
{
    enum class What { Header, PassedOver, Record };
    What what = What::Record;
    Kind kind = Kind::Header;
    QByteArray payload;
};

// How many of the session's records the frames give, in order after a header, when they do.
std::optional<std::size_t> prefixOf(const std::vector<Seen>& seen);

// What every restored list must be, whatever the bytes: its rows entries, saved and read
// again as shown, the changes counted as the note says. When sessions (every record is the
// session's), every row is an entry the session had, and a prefix of the session's records
// gives the rows it showed after them and their changes. folder: a scratch folder for the
// save.
QString checkRestored(ListDocument& doc, const ListRecovery::Result& result, bool sessions,
                      std::optional<std::size_t> prefix, const QString& folder);
// The check run on bytes, with an error it lets out said as a finding.
QString guarded(QString (*check)(const QByteArray&), QByteArrayView bytes);

// The stored inputs both journal fuzzers start from, made of the journal j whose records
// after the headers begin at at(k) (and the last one ends where j does): j whole, cut in and
// after a record, an append met twice, a record cut out, and bytes between two records.
using Seeds = std::vector<std::pair<const char*, QByteArray>>;
Seeds commonSeeds(const QByteArray& j, const std::function<qsizetype(std::size_t)>& at,
                  const QByteArray& anAppend);
// Writes seeds into folder, one file each.
void writeSeeds(const QString& folder, const Seeds& seeds);
} // namespace JournalSession

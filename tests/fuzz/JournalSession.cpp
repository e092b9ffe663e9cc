/*
 * Plays one scripted session on a small list and keeps what a restored journal is measured
 * against: the journal's records, the rows after them, and the names and fields each entry had.
 * The same changes go into a sealed journal on the side. A check scans its bytes with
 * wholeRecords, learns from Session::wrote and prefixOf how much of the session they still hold,
 * and passes that to checkRestored, which demands more the more is left. Records and states share
 * an index: states[k] belongs to the first k records.
 */
#include "JournalSession.h"

#include "format/FileError.h"
#include "storage/ChangeLog.h"
#include "storage/ChangeRecord.h"
#include "storage/ChangeSteps.h"
#include "storage/JournalBytes.h"
#include "storage/ListSaver.h"
#include "storage/StoredEntries.h"
#include "storage/WorkingCopy.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

namespace JournalSession {

// A record is the mark, a 4-byte big-endian length, the kind (1 byte), the time (8), the payload
// and a 4-byte checksum, which covers the length field but not the mark. The length counts kind,
// time and payload: without a payload it is 9, and the record takes 21 bytes with a 4-byte mark.
std::vector<Frame> wholeRecords(const QByteArray& bytes, const QByteArray& mark)
{
    std::vector<Frame> found;
    constexpr qsizetype Head = 1 + 8;
    // The search resumes one byte after each mark, record or not, so a damaged length cannot hide
    // the records behind it.
    for (qsizetype at = bytes.indexOf(mark); at >= 0; at = bytes.indexOf(mark, at + 1)) {
        const qsizetype lengthAt = at + mark.size();
        if (bytes.size() - lengthAt < 8 + Head)
            break;
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + lengthAt);
        // Compared in 64 bits, as a damaged length can reach 4294967295; past this test the slices
        // below stay inside the bytes.
        if (length < Head || qint64(length) > bytes.size() - lengthAt - 8)
            continue;
        const QByteArrayView summed = QByteArrayView(bytes).sliced(lengthAt, 4 + qsizetype(length));
        if (qFromBigEndian<quint32>(summed.data() + summed.size()) !=
            ChangeJournal::checksumOf(summed))
            continue;
        found.push_back({at, lengthAt + summed.size() + 4, Kind(quint8(summed[4])),
                         qFromBigEndian<qint64>(summed.data() + 5),
                         summed.sliced(4 + Head).toByteArray()});
    }
    return found;
}

namespace {
Row rowOf(ListDocument& doc, EntryId id)
{
    return {id, doc.entries().tag(id), doc.entries().name(id).toByteArray(),
            doc.readEntry(id).joined()};
}
} // namespace

// Rows are taken in the order the list shows them, so two states differ even when only the order
// does.
State stateOf(ListDocument& doc)
{
    State state;
    for (const EntryId id : doc.entryList().rows())
        state.push_back(rowOf(doc, id));
    return state;
}

// Trouble with the check's own files ends the program through qFatal, here and in writeAll, since
// a returned text would pass for a finding.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("journal check: cannot read %s", qPrintable(path));
    return file.readAll();
}

void writeAll(const QString& path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("journal check: cannot write %s", qPrintable(path));
}

// QTemporaryDir deletes the folder when the program ends. The path ends in a slash, so callers
// append names directly.
const QString& scratch()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + '/';
    return path;
}

// Gives the same key on each call, so sealed journals stored by one run can be opened in another.
SealingKey knownKey()
{
    std::optional<SealingKey> key =
        SealingKey::of(SecretText(QByteArray(SealingKey::Bytes, '\x6B')));
    if (!key)
        qFatal("journal check: the known key is no key");
    return std::move(*key);
}

// Compares kind and payload but not time or position, so a repeated or moved record still counts
// as the session's; prefixOf judges the order. Of a header only the first bytes, as many as
// headerStart holds, must agree.
bool Session::wrote(const Frame& f) const
{
    if (f.kind == Kind::Header)
        return f.payload.startsWith(headerStart);
    if (f.kind == Kind::Saved)
        return true; // its list's path tells nothing of the entries
    for (const Frame& r : records)
        if (r.kind == f.kind && r.payload == f.payload)
            return true;
    // Records that only move rows or name no content show entries the session had.
    return f.kind != Kind::Append && f.kind != Kind::Overlay && f.kind != Kind::Rename;
}

namespace {
// The session's records, as they are made, go into a sealed journal as well, through the
// log a locked list's document keeps; mirror holds the working copy as it stands for it.
struct SealedRecording
{
    QString mirrorPath;
    WorkingCopy mirror;
    ChangeLog log{mirror};
    std::size_t recorded = 0; // of the session's records

    SealedRecording(const QString& folder, const QString& journalPath, const QString& list,
                    QByteArrayView base)
        : mirrorPath(folder + QStringLiteral("mirror"))
    {
        mirror.Create(mirrorPath, base);
        ChangeJournal::Header header;
        header.listPath = list;
        header.baseSize = base.size();
        header.baseLastByte = base.isEmpty() ? '\0' : base.back();
        header.keyMessage = QByteArrayLiteral("the key, locked as the list is");
        header.baseHash = SealingKey::hashOf(base);
        ChangeLog::Sealing sealing;
        sealing.path = journalPath;
        sealing.key = std::make_shared<const SealingKey>(knownKey());
        // This order gives the journal its fixed start of two headers and the list, which
        // makeSession relies on when it compares records from index 3.
        log.startSealed(std::move(sealing), header);
        log.keepBase(base);
        log.baseKept();
    }

    // Takes the session's whole record list each time and passes on only those not yet recorded,
    // so makeSession can call it twice in one step.
    void record(const std::vector<Frame>& records, ListDocument& doc)
    {
        for (; recorded < records.size(); ++recorded) {
            const Frame& r = records[recorded];
            if (r.kind == Kind::Append)
                mirror.Create(mirrorPath, doc.work().bytes());
            log.add({r.kind, r.payload}, quint32(doc.entries().size()));
        }
    }
};

// Runs the script step by step and notes what the list shows after each. A state is added for
// every step, so each step must write at least one record, or states[k] would no longer be the
// list after k records.
Session makeSession()
{
    using ChangeSteps::Step;
    Session s;
    const QString folder = scratch() + QStringLiteral("session/");
    QDir().mkpath(folder + QStringLiteral("program"));
    const QString list = folder + QStringLiteral("Register.nrq");
    const QString other = folder + QStringLiteral("Other.nrq");
    writeAll(list, ChangeSteps::sampleList(6));
    writeAll(other, ChangeSteps::sampleList(3));

    ListDocument doc(folder + QStringLiteral("program"));
    doc.setSortedAfterAppends(true);
    if (!openScanned(doc, list))
        qFatal("journal check: the session's list was refused");
    const auto noteEntries = [&] {
        for (EntryId id = 0; id < doc.entries().size(); ++id) {
            const Row row = rowOf(doc, id);
            Session::Seen& seen = s.entries[row.tag];
            seen.id = id;
            seen.names.insert(row.name);
            seen.fields.insert(row.fields);
        }
    };
    // Changes are synced first, or the file could lack the latest records.
    const auto journal = [&] {
        doc.syncChanges();
        return readAll(doc.journalPath());
    };
    // The records after the two headers.
    const auto recordsNow = [&] {
        std::vector<Frame> frames = wholeRecords(journal(), s.mark);
        frames.erase(frames.begin(), frames.begin() + 2);
        return frames;
    };
    s.mark = journal().mid(6, 4);
    s.base = doc.work().bytes().toByteArray();
    s.sealedName = QFileInfo(list).fileName() + ChangeJournal::SealedSuffix;
    SealedRecording sealed(folder, folder + s.sealedName, list, s.base);
    s.states.push_back(stateOf(doc));
    noteEntries();
    ChangeSteps::Runner runner(doc, other);
    const std::vector<Step> steps = ChangeSteps::script();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        runner.run(steps[i], int(i));
        const bool appended = steps[i] == Step::Add || steps[i] == Step::Import;
        if (appended) {
            // Its bytes as the append left them: the next one overwrites their end byte.
            sealed.record(recordsNow(), doc);
            doc.entryList().sortByName(true);
        }
        // One save halfway: with 9 steps it follows the step of index 4, so changes lie on both
        // sides of it.
        const bool saved = i == steps.size() / 2;
        if (saved) {
            ListSaver(doc).Save(list, {}, ListSaver::Backup::Skip);
            doc.markSaved();
        }
        const std::vector<Frame> records = recordsNow();
        sealed.record(records, doc);
        // Between the records of one step the session stood nowhere, but for an append and
        // the sort after it, which a restore makes together, and a save, which moves no row.
        const State now = stateOf(doc);
        // With 5 records and 6 states, a step that writes 3 records makes 8: states 6 and 7 are
        // filled in here, empty unless the step appended or saved, and state 8 is the list now.
        while (s.states.size() < records.size())
            s.states.push_back(appended || saved ? std::optional<State>(now) : std::nullopt);
        s.states.push_back(now);
        noteEntries();
    }
    s.journal = journal();
    s.work = readAll(doc.WorkPath());
    s.workName = QFileInfo(doc.WorkPath()).fileName();
    std::vector<Frame> frames = wholeRecords(s.journal, s.mark);
    s.headerStart = frames.front().payload.left(1 + 8 + 1);
    s.records.assign(frames.begin() + 2, frames.end());
    if (s.records.size() + 1 != s.states.size())
        qFatal("journal check: the session's records and states disagree");
    int changes = 0;
    s.changesAfterSave.push_back(0);
    for (const Frame& r : s.records) {
        // The count restarts at a save: change, change, save, change gives 0, 1, 2, 0, 1 with the
        // leading 0.
        changes = r.kind == Kind::Saved ? 0 : changes + (ChangeJournal::isChange(r.kind) ? 1 : 0);
        s.changesAfterSave.push_back(changes);
    }

    sealed.log.close();
    s.sealed = readAll(folder + s.sealedName);
    // Two headers, the list it began on, then the session's records with what rode with them.
    const std::vector<Frame> sealedFrames = wholeRecords(s.sealed, s.mark);
    const SealingKey key = knownKey();
    if (sealedFrames.size() != s.records.size() + 3)
        qFatal("journal check: the sealed journal holds other records than the session's");
    // Sealed frame 3 pairs with record 0. Each must open to the same kind and payload, and
    // extras[k] keeps what else record k carried.
    for (std::size_t k = 0; k < s.records.size(); ++k) {
        const std::optional<Opened> opened = openSealed(sealedFrames[k + 3], key);
        if (!opened || opened->kind != s.records[k].kind || opened->payload != s.records[k].payload)
            qFatal("journal check: the sealed journal's record %d is not the session's", int(k));
        s.extras.push_back(opened->extra);
    }
    doc.DiscardWorkingCopy();
    return s;
}
} // namespace

const Session& session()
{
    static const Session s = makeSession();
    return s;
}

// Gives nothing when a record does not open or its inner length is out of range. A Saved record is
// handed back as it stands, its payload not being sealed.
std::optional<Opened> openSealed(const Frame& f, const SealingKey& key)
{
    if (f.kind == Kind::Saved)
        return Opened{f.kind, f.payload, {}};
    if (f.kind == Kind::SealedHeader) {
        QDataStream s(f.payload);
        QByteArray path;
        QByteArray keyMessage;
        QByteArray sealed;
        s >> path >> keyMessage >> sealed;
        if (s.status() != QDataStream::Ok || keyMessage.isEmpty())
            return std::nullopt;
        std::optional<QByteArray> inner = key.open(sealed, JournalBytes::SealedHeaderBound);
        if (!inner)
            return std::nullopt;
        return Opened{f.kind, *inner, {}};
    }
    // These nine bytes repeat the record's own kind and big-endian time, so the payload is opened
    // together with the head it stands under.
    QByteArray bound(1 + 8, '\0');
    bound[0] = char(f.kind);
    qToBigEndian<qint64>(f.time, bound.data() + 1);
    const std::optional<QByteArray> plain = key.open(f.payload, bound);
    if (!plain || plain->size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(plain->constData());
    // With 14 bytes opened and a length of 6, bytes 4 to 9 are the payload and the last 4 the
    // extra; a length of 10 leaves the extra empty.
    if (qint64(length) > plain->size() - 4)
        return std::nullopt;
    return Opened{f.kind, plain->mid(4, length), plain->mid(4 + length)};
}

// Counts the session's records met in order after a header. A header and the first two records
// give 2, a header alone 0; a record other than the next expected one, or a header after the first
// record, gives nothing. The count can equal the number of records, which is still a valid index
// into states.
std::optional<std::size_t> prefixOf(const std::vector<Seen>& seen)
{
    const Session& s = session();
    std::size_t k = 0;
    bool header = false;
    bool inOrder = true;
    for (const Seen& f : seen) {
        if (f.what == Seen::What::PassedOver)
            continue;
        if (f.what == Seen::What::Header) {
            header = header || k == 0;
            inOrder = inOrder && k == 0;
        } else if (k < s.records.size() && f.kind == s.records[k].kind &&
                   (f.kind == Kind::Saved || f.payload == s.records[k].payload)) {
            ++k;
        } else {
            inOrder = false;
        }
    }
    if (header && inOrder)
        return k;
    return std::nullopt;
}

namespace {
// Both texts go in through one arg call, so a % inside a name is not taken for a place to fill.
QString describe(const Row& row)
{
    return QStringLiteral("entry %1 at %2 \"%3\" [%4]")
        .arg(row.id)
        .arg(row.tag)
        .arg(QString::fromLatin1(row.name), QString::fromLatin1(row.fields));
}

// The rows as saved and opened again: the list a save writes holds what the rows show.
QString checkSavedAgain(ListDocument& doc, const State& rows, const QString& folder)
{
    const QString saved = folder + QStringLiteral("saved.nrq");
    ListSaver(doc).Save(saved, {}, ListSaver::Backup::Skip);
    QDir().mkpath(folder + QStringLiteral("again"));
    ListDocument again(folder + QStringLiteral("again"));
    if (!openScanned(again, saved))
        return QStringLiteral("the saved list is no list");
    const State read = stateOf(again);
    if (read.size() != rows.size())
        return QStringLiteral("the saved list holds %1 entries, the rows %2")
            .arg(read.size())
            .arg(rows.size());
    // Names and fields must agree row by row; ids and tags are not compared between the two
    // documents.
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (read[i].name != rows[i].name || read[i].fields != rows[i].fields)
            return QStringLiteral("the saved list's entry %1 is not its row").arg(i);
    again.DiscardWorkingCopy();
    return {};
}

// Whether every row is an entry the session had, once, named and filled as it was at some
// moment of the session.
QString checkEntriesWereTheSessions(const State& rows)
{
    // Names and fields are looked up separately, so an earlier name with later fields passes, as
    // when a damaged rename is lost. Entries missing from the rows are not reported.
    const Session& s = session();
    std::set<qint64> tags;
    for (const Row& row : rows) {
        const auto seen = s.entries.find(row.tag);
        if (seen == s.entries.end() || seen->second.id != row.id)
            return describe(row) + QStringLiteral(": no entry of the session");
        if (!tags.insert(row.tag).second)
            return describe(row) + QStringLiteral(": in two rows");
        if (!seen->second.names.count(row.name))
            return describe(row) + QStringLiteral(": a name the entry never had");
        if (!seen->second.fields.count(row.fields))
            return describe(row) + QStringLiteral(": fields the entry never had");
    }
    return {};
}
} // namespace

// Goes from what must hold for any bytes, sane counts and a list that saves whole, to entries
// known to the session and, given a prefix, its exact rows and change count.
QString checkRestored(ListDocument& doc, const ListRecovery::Result& result, bool sessions,
                      std::optional<std::size_t> prefix, const QString& folder)
{
    const Session& s = session();
    if (result.changes < 0 || result.lost < 0)
        return QStringLiteral("the restore counted below zero");
    if (!result.complete && !result.note.contains(QString::number(result.changes)))
        return QStringLiteral("the note does not say how many changes came back: ") + result.note;

    const State rows = stateOf(doc);
    for (const Row& row : rows)
        if (row.id >= doc.entries().size())
            return describe(row) + QStringLiteral(": a row of no entry");
    if (QString failure = checkSavedAgain(doc, rows, folder); !failure.isEmpty())
        return failure;
    if (!sessions)
        return {}; // records made up with their sums: a list of its own, whole as checked
    if (QString failure = checkEntriesWereTheSessions(rows); !failure.isEmpty())
        return failure;
    // Inside a step no state was noted, so the rows are not compared there, though the change
    // count is.
    if (prefix && s.states[*prefix] && rows != *s.states[*prefix])
        return QStringLiteral("the session's first %1 records gave rows it never showed")
            .arg(*prefix);
    if (prefix && result.changes != s.changesAfterSave[*prefix])
        return QStringLiteral("%1 changes restored of %2")
            .arg(result.changes)
            .arg(s.changesAfterSave[*prefix]);
    return {};
}
// A FileError that the check did not expect and catch itself becomes a failure text; other
// exceptions pass through.
QString guarded(QString (*check)(const QByteArray&), QByteArrayView bytes)
{
    try {
        return check(bytes.toByteArray());
    } catch (const FileError& e) {
        return QStringLiteral("unexpected error: ") + e.reason();
    }
}

// The session needs at least ten records, as at(9) is looked up. Cutting at at(4) leaves records 0
// to 3, a prefix of 4, while at(7) + 11 ends inside the time of record 7.
Seeds commonSeeds(const QByteArray& j, const std::function<qsizetype(std::size_t)>& at,
                  const QByteArray& anAppend)
{
    return {
        {"whole", j},
        {"cut-in-a-record", j.left(at(7) + 11)},
        {"cut-after-a-record", j.left(at(4))},
        {"append-twice", j.left(at(9)) + anAppend + j.mid(at(9))},
        {"record-cut-out", j.left(at(1)) + j.mid(at(2))},
        {"bytes-between", j.left(at(6)) + QByteArray(13, '\x5A') + j.mid(at(6))},
    };
}

// Files of the same name are replaced and others in the folder stay, so a seed dropped from the
// list leaves its file behind.
void writeSeeds(const QString& folder, const Seeds& seeds)
{
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : seeds)
        writeAll(folder + '/' + QLatin1String(name), bytes);
}
} // namespace JournalSession

// The journal check: any bytes as the journal a killed session left beside its working copy,
// restored, and the restored list compared with what the session went through.
#include "FuzzChecks.h"

#include "format/FileError.h"
#include "storage/ChangeJournal.h"
#include "storage/ChangeSteps.h"
#include "storage/ListDocument.h"
#include "storage/ListRecovery.h"
#include "storage/ListSaver.h"
#include "storage/StoredEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {
using Kind = ChangeJournal::Kind;

// One whole record found in a journal's bytes.
struct Frame
{
    qsizetype at = 0;
    Kind kind = Kind::Header;
    QByteArray payload;
};

// Every whole record in bytes, wherever it starts, read as the journal's own description
// lays one out: a mark, the length of the record, the record (a kind byte, eight bytes of
// time, the payload) and a CRC-32 of the length and the record. A reader that resynchronises
// after damage can take no record that is not among these.
std::vector<Frame> wholeRecords(const QByteArray& bytes, const QByteArray& mark)
{
    std::vector<Frame> found;
    constexpr qsizetype Head = 1 + 8;
    for (qsizetype at = bytes.indexOf(mark); at >= 0; at = bytes.indexOf(mark, at + 1)) {
        const qsizetype lengthAt = at + mark.size();
        if (bytes.size() - lengthAt < 8 + Head)
            break;
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + lengthAt);
        if (length < Head || qint64(length) > bytes.size() - lengthAt - 8)
            continue;
        const QByteArrayView summed = QByteArrayView(bytes).sliced(lengthAt, 4 + qsizetype(length));
        if (qFromBigEndian<quint32>(summed.data() + summed.size()) !=
            ChangeJournal::checksumOf(summed))
            continue;
        found.push_back({at, Kind(quint8(summed[4])), summed.sliced(4 + Head).toByteArray()});
    }
    return found;
}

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

Row rowOf(ListDocument& doc, EntryId id)
{
    return {id, doc.entries().tag(id), doc.entries().name(id).toByteArray(),
            doc.readEntry(id).joined()};
}

State stateOf(ListDocument& doc)
{
    State state;
    for (const EntryId id : doc.entryList().rows())
        state.push_back(rowOf(doc, id));
    return state;
}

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

const QString& scratch()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + '/';
    return path;
}

// A live session on a small list: every kind of change the scripted steps make (undo and
// redo among them), the entry list sorted after each append as the window sorts it, and a
// save part-way. Made once; its working copy and journal are what a kill at its end leaves.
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

    // Whether the frame is the session's own record, as it wrote it (its time aside).
    bool wrote(const Frame& f) const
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
};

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
    const auto journal = [&] {
        doc.syncChanges();
        return readAll(doc.journalPath());
    };
    s.mark = journal().mid(6, 4);
    s.states.push_back(stateOf(doc));
    noteEntries();
    ChangeSteps::Runner runner(doc, other);
    const std::vector<Step> steps = ChangeSteps::script();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        runner.run(steps[i], int(i));
        const bool appended = steps[i] == Step::Add || steps[i] == Step::Import;
        if (appended)
            doc.entryList().sortByName(true);
        const bool saved = i == steps.size() / 2;
        if (saved) {
            ListSaver(doc).Save(list, {}, ListSaver::Backup::Skip);
            doc.markSaved();
        }
        const std::size_t records = wholeRecords(journal(), s.mark).size() - 2; // two headers
        // Between the records of one step the session stood nowhere, but for an append and
        // the sort after it, which a restore makes together, and a save, which moves no row.
        const State now = stateOf(doc);
        while (s.states.size() < records)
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
        changes = r.kind == Kind::Saved ? 0 : changes + (ChangeJournal::isChange(r.kind) ? 1 : 0);
        s.changesAfterSave.push_back(changes);
    }
    doc.DiscardWorkingCopy();
    return s;
}

const Session& session()
{
    static const Session s = makeSession();
    return s;
}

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

QString replay(const QByteArray& bytes)
{
    const Session& s = session();
    const QString folder = scratch() + QStringLiteral("crashed/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeAll(folder + s.workName, s.work);
    writeAll(ChangeJournal::pathFor(folder + s.workName), bytes);

    const std::vector<Frame> frames = wholeRecords(bytes, s.mark);
    const bool sessions =
        std::all_of(frames.begin(), frames.end(), [&](const Frame& f) { return s.wrote(f); });
    // The records read, when the journal holds the session's: its first k records in order.
    std::optional<std::size_t> prefix;
    if (sessions) {
        std::size_t k = 0;
        bool header = false;
        bool inOrder = true;
        for (const Frame& f : frames) {
            if (f.kind == Kind::Header) {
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
            prefix = k;
    }

    const std::vector<ListRecovery::Recoverable> found = ListRecovery::find(folder);
    if (found.empty()) {
        if (prefix && s.changesAfterSave[*prefix] > 0)
            return QStringLiteral("%1 unsaved changes were not offered")
                .arg(s.changesAfterSave[*prefix]);
        return {};
    }
    if (found.size() != 1)
        return QStringLiteral("one working copy was offered %1 times").arg(found.size());
    ListDocument doc(folder);
    ListRecovery::Result result;
    try {
        result = ListRecovery::restore(doc, found[0]);
    } catch (const FileError& e) {
        if (found[0].readable)
            return QStringLiteral("a journal said readable was refused: ") + e.reason();
        return {};
    }
    if (!found[0].readable)
        return QStringLiteral("a journal said unreadable was restored");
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
    if (prefix && s.states[*prefix] && rows != *s.states[*prefix])
        return QStringLiteral("the session's first %1 records gave rows it never showed")
            .arg(*prefix);
    if (prefix && result.changes != s.changesAfterSave[*prefix])
        return QStringLiteral("%1 changes restored of %2")
            .arg(result.changes)
            .arg(s.changesAfterSave[*prefix]);
    return {};
}
} // namespace

QString FuzzChecks::restoreJournal(QByteArrayView bytes)
{
    try {
        return replay(bytes.toByteArray());
    } catch (const FileError& e) {
        return QStringLiteral("unexpected error: ") + e.reason();
    }
}

void FuzzChecks::writeJournalSeeds(const QString& folder)
{
    const Session& s = session();
    QDir().mkpath(folder);
    const QByteArray& j = s.journal;
    const auto at = [&](std::size_t record) { return s.records[record].at; };
    QByteArray flipped = j;
    flipped[at(3) + 20] = char(flipped[at(3) + 20] ^ 0x10);
    QByteArray sumWrong = j;
    sumWrong[at(5) - 1] = char(sumWrong[at(5) - 1] ^ 0x01);
    QByteArray headersGone = j;
    headersGone[10] = char(headersGone[10] ^ 0x01);
    headersGone[at(0) - 3] = char(headersGone[at(0) - 3] ^ 0x01);
    // A whole record of the kind, as the journal holds it.
    const auto recordOf = [&](Kind kind) {
        for (std::size_t r = 0; r + 1 < s.records.size(); ++r)
            if (s.records[r].kind == kind)
                return j.mid(at(r), at(r + 1) - at(r));
        qFatal("journal check: the session wrote no record of a kind its seeds need");
    };
    QByteArray startGone = j;
    startGone[1] = 'X';
    const std::pair<const char*, QByteArray> seeds[] = {
        {"whole", j},
        {"cut-in-a-record", j.left(at(7) + 11)},
        {"cut-after-a-record", j.left(at(4))},
        {"cut-in-the-header", j.left(20)},
        {"flipped-record", flipped},
        {"wrong-sum", sumWrong},
        {"both-headers-damaged", headersGone},
        {"start-damaged", startGone},
        {"append-twice", j.left(at(9)) + recordOf(Kind::Append) + j.mid(at(9))},
        {"rows-put-back-twice", j + recordOf(Kind::InsertRows)},
        {"record-cut-out", j.left(at(1)) + j.mid(at(2))},
        {"bytes-between", j.left(at(6)) + QByteArray(13, '\x5A') + j.mid(at(6))},
    };
    for (const auto& [name, bytes] : seeds)
        writeAll(folder + '/' + QLatin1String(name), bytes);
}

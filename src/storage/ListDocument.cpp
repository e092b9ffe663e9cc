#include "storage/ListDocument.h"

#include "entries/EntrySearch.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "format/ProgressPace.h"
#include "format/RegularFile.h"
#include "storage/ListSaver.h"
#include "storage/WorkingCopyLock.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {
constexpr qsizetype ScanBlockBytes = 256 * 1024;

// Changes are on the disk within a second of being made: syncing each one would cost
// more than a change may.
constexpr int SyncDelayMs = 500;
// From this size on, the working copy's pages read through its map are given back: reading
// them again costs a page fault per page, but a few hundred MB of memory are worth more.
constexpr qint64 GiveBackMapFrom = qint64(256) << 20;
// Cells are read through the map at scattered places, and each read maps the page cache's
// whole folio there; a large list browsed for a while would hold most of its file in the
// program's memory. Its map's pages are given back after this many cells (about a few
// screens' worth).
constexpr unsigned CellsBetweenGiveBacks = 512;

using Kind = ChangeJournal::Kind;

void removeIfFile(const QString& path)
{
    if (FilePaths::namesFile(path))
        QFile::remove(path);
}

// The columns a column sort's record may name.
constexpr EntryColumn FieldColumns[] = {EntryColumn::Serial, EntryColumn::Company, EntryColumn::OS,
                                        EntryColumn::Version};

quint32 crcOf(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.isEmpty()) {
        const qsizetype n = std::min<qsizetype>(bytes.size(), 1 << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(n));
        bytes = bytes.sliced(n);
    }
    return quint32(crc);
}

QByteArray overlayPayload(EntryId id, const std::optional<EntryRecord>& record)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << quint32(id) << quint8(record ? 1 : 0);
    if (record) {
        out << quint32(record->fields().size());
        for (const QByteArray& field : record->fields())
            out << field;
    }
    return payload;
}

QByteArray entriesPayload(const std::vector<EntryId>& ids)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << quint32(ids.size());
    for (const EntryId id : ids)
        out << quint32(id);
    return payload;
}

QByteArray rowsPayload(const std::vector<std::pair<int, EntryId>>& rows)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << quint32(rows.size());
    for (const auto& [position, id] : rows)
        out << quint32(position) << quint32(id);
    return payload;
}

QByteArray renamePayload(EntryId id, const QByteArray& name)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << quint32(id) << name;
    return payload;
}

std::vector<EntryId> entriesOf(const std::vector<std::pair<int, EntryId>>& rows)
{
    std::vector<EntryId> ids;
    ids.reserve(rows.size());
    for (const auto& row : rows)
        ids.push_back(row.second);
    return ids;
}

} // namespace

namespace {
// A name met by a scan or an import: counted, kept in the table, its offsets slot opened.
EntryId noteEntry(EntryTable& entries, std::vector<qint64>& offsets, qint64& count,
                  QByteArrayView name)
{
    ++count;
    offsets.push_back(0);
    return entries.add(name);
}

// The first field of the entry counted last: its offset becomes the entry's tag.
void noteFirstFieldOf(EntryTable& entries, std::vector<qint64>& offsets, qint64 count, EntryId id,
                      qint64 offset)
{
    offsets[std::size_t(count)] = offset;
    entries.setTag(id, offset);
}

// Scanning a list: every name gets a number and a row; only an entry's first field gives
// its offset. Opening and restoring after a crash number a list the same way.
struct Numbering : ListScanEvents
{
    EntryTable& entries;
    std::vector<qint64>& offsets; // by entry number; element 0 belongs to none
    qint64& count;
    std::vector<EntryId> added;
    EntryId current = NoEntry;

    Numbering(EntryTable& e, std::vector<qint64>& o, qint64& c) : entries(e), offsets(o), count(c)
    {
    }
    void name(QByteArrayView name, qint64)
    {
        current = noteEntry(entries, offsets, count, name);
        added.push_back(current);
    }
    void field(qint64 offset, qint64 index)
    {
        if (index == 0)
            noteFirstFieldOf(entries, offsets, count, current, offset);
    }
};
} // namespace

// What a list's reading alongside its copy found, waiting for Scan to make it the rows.
struct ListDocument::ReadEntries
{
    EntryTable entries;
    std::vector<qint64> offsets{0};
    qint64 count = 0;
    std::vector<EntryId> rows;
};

ListDocument::ListDocument(QString programDir, WorkingCopy::FileFactory files, QObject* parent)
    : QObject(parent), programDir_(std::move(programDir)), files_(files), work_(std::move(files)),
      entryList_(entries_), resultList_(entries_)
{
    if (!programDir_.endsWith('/'))
        programDir_ += '/';
    entryList_.setEditable(true);
    // Cells are read while painting, where nothing can be asked or shown: a working copy
    // that cannot be read leaves them empty, and sorting or saving then tells why.
    const auto listBytes = [this]() -> QByteArrayView {
        if (!work_.isOpen())
            return {};
        // Given back, not unmapped: views taken before stay valid.
        if (++cellsRead_ % CellsBetweenGiveBacks == 0 && work_.WorkSize() >= GiveBackMapFrom)
            work_.releaseMapBefore(work_.WorkSize());
        try {
            return work_.bytes();
        } catch (const FileError&) {
            return {};
        }
    };
    entryList_.setFieldSource(&overlay_, listBytes);
    resultList_.setFieldSource(&overlay_, listBytes);
    entryOffsets_.push_back(0);
    // A name typed in a row's editor is a rename like any other: recorded, undoable.
    entryList_.setRenamer([this](EntryId id, const QByteArray& name) { renameEntry(id, name); });
    connect(&entryList_, &EntryListModel::rowsSorted, this,
            [this](bool ascending) { record(Kind::Sort, QByteArray(1, ascending ? '\1' : '\0')); });
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(SyncDelayMs);
    connect(&syncTimer_, &QTimer::timeout, this, &ListDocument::syncChanges);
}

ListDocument::~ListDocument()
{
    // Nobody else can use the working copy: it goes with its document.
    work_.Close();
    releaseWorkingCopy();
}

void ListDocument::resetEntries()
{
    readWhileCopied_.reset();
    entryCount_ = 0;
    entryOffsets_.assign(1, 0);
    overlay_.clear();
    resultList_.clear();
    entryList_.clear();
    entries_.clear();
}

void ListDocument::setCurrentPath(const QString& path)
{
    if (currentPath_ == path)
        return;
    currentPath_ = path;
    emit stateChanged();
}

void ListDocument::setEdited(bool edited)
{
    if (edited_ == edited)
        return;
    edited_ = edited;
    // Not edited: the list is what its file holds; the changes before are saved.
    if (!edited)
        record(Kind::Saved, currentPath_.toUtf8());
    emit stateChanged();
}

void ListDocument::setUntitled(bool untitled)
{
    if (untitled_ == untitled)
        return;
    untitled_ = untitled;
    emit stateChanged();
}

void ListDocument::CloseWorkingCopy() noexcept
{
    const bool wasOpen = work_.isOpen();
    readWhileCopied_.reset();
    syncTimer_.stop();
    journal_.close();
    work_.Close();
    if (wasOpen)
        emit stateChanged();
}

void ListDocument::DiscardWorkingCopy() noexcept
{
    CloseWorkingCopy();
    releaseWorkingCopy();
}

void ListDocument::releaseWorkingCopy(const QString& keep) noexcept
{
    // The copy goes before its lock, so that no other program meets it unheld.
    if (!FilePaths::sameFile(workPath_, keep)) {
        journal_.remove();
        removeIfFile(workPath_);
    }
    workLock_.reset();
}

void ListDocument::rememberListFile()
{
    stampedPath_ = currentPath_;
    listStamp_ = FileStamp::of(currentPath_);
}

bool ListDocument::listChangedOnDisk() const
{
    if (stampedPath_.isEmpty() || stampedPath_ != currentPath_)
        return false;
    const FileStamp now = FileStamp::of(currentPath_);
    return now.exists && now != listStamp_;
}

QString ListDocument::claimWorkPath(const QString& listName, std::unique_ptr<QLockFile>& lock)
{
    constexpr int MostCopies = 1000;
    QString candidate;
    for (int n = 1; n <= MostCopies; ++n) {
        candidate = programDir_ + listName +
                    (n == 1 ? QString() : QLatin1Char('.') + QString::number(n)) +
                    QStringLiteral(".rev");
        // This document's own copy is replaced: its lock stays.
        if (candidate == workPath_ && workLock_)
            break;
        // Unsaved work left by a crash waits there for the user's answer.
        if (QFileInfo::exists(candidate) &&
            ChangeJournal::holdsUnsavedWork(ChangeJournal::pathFor(candidate)))
            continue;
        WorkingCopyLock::Result taken = WorkingCopyLock::take(candidate);
        if (taken.outcome == WorkingCopyLock::Outcome::HeldByOther)
            continue;
        // Without a lock (a folder that cannot be written) the copy itself fails and says why.
        lock = std::move(taken.lock);
        break;
    }
    return candidate;
}

QString ListDocument::claimNewFilePath(std::unique_ptr<QLockFile>& lock)
{
    for (int n = 1; n <= 100; ++n) {
        const QString list = programDir_ + QStringLiteral("NewFile%1.nrq").arg(n);
        const QString work = list + QStringLiteral(".rev");
        if (QFileInfo::exists(list) || QFileInfo::exists(work))
            continue;
        WorkingCopyLock::Result taken = WorkingCopyLock::take(work);
        if (taken.outcome == WorkingCopyLock::Outcome::HeldByOther)
            continue; // another program is just making it
        lock = std::move(taken.lock);
        return list;
    }
    const QString list = programDir_ + QStringLiteral("NewFile101.nrq");
    lock = std::move(WorkingCopyLock::take(list + QStringLiteral(".rev")).lock);
    return list;
}

bool ListDocument::OpenList(const QString& path, const CopyProgress& goOn)
{
    if (!openCopy(path, path, goOn))
        return false;
    startJournal();
    return true;
}

bool ListDocument::openCopy(const QString& path, const QString& listPath, const CopyProgress& goOn)
{
    std::unique_ptr<QLockFile> lock;
    const QString workPath = claimWorkPath(QFileInfo(listPath).fileName(), lock);
    // The copy is made beside the working copy's place first, so that a copy that fails or
    // is cancelled leaves the open list as it was (a lock just taken goes with `lock`).
    const QString staging = workPath + QStringLiteral(".part");
    // The entries are read as the copy is made, into a table of their own until the copy
    // stands: one pass over the file, the reading on this thread and the writing on another.
    // That needs the new entries' memory while the open list's is still held, so with a
    // list open the old way is taken: the copy first, then the old entries go, then Scan
    // reads the working copy.
    const bool readAlong = entries_.size() == 0;
    auto read = std::make_unique<ReadEntries>();
    Numbering numbering(read->entries, read->offsets, read->count);
    if (readAlong) {
        const std::size_t guess = std::size_t(std::max<qint64>(QFileInfo(path).size(), 0) / 64);
        read->offsets.reserve(guess + 1);
        numbering.added.reserve(guess);
    }
    ListScanner scanner(numbering);
    const auto scan = [&scanner](QByteArrayView block) {
        if (!scanner.ended())
            scanner.feed(block);
    };
    // The copy's blocks are small; goOn (which lets the window handle events) is asked
    // after the first and then every so often.
    ProgressPace pace;
    bool asked = false;
    const auto paced = [&](int percent) {
        if (asked && percent < 100 && !pace.due())
            return true;
        asked = true;
        return goOn(percent);
    };
    try {
        if (!RegularFile::copyPrivately(path, staging, goOn ? CopyProgress(paced) : CopyProgress(),
                                        readAlong ? scan : RegularFile::BlockSeen()))
            return false;
    } catch (const FileError& e) {
        if (e.file() == staging)
            throw FileError(workPath, e.reason());
        throw;
    }
    scanner.finish();
    read->rows = std::move(numbering.added);
    const QFileDevice::Permissions permissions =
        QFileInfo(QFileInfo::exists(listPath) ? listPath : path).permissions();
    if (QFileInfo(workPath).isDir()) {
        QFile::remove(staging);
        throw FileError(workPath,
                        QStringLiteral("Cannot make the working copy of %1: a folder stands "
                                       "in its place")
                            .arg(path));
    }

    CloseWorkingCopy();
    // The old working copy goes, unless it is the very file being opened; its lock goes
    // after it, unless the new copy takes its place.
    journal_.remove();
    if (!FilePaths::sameFile(workPath_, path))
        removeIfFile(workPath_);
    if (lock || workPath_ != workPath)
        workLock_ = std::move(lock);
    currentPath_ = listPath;
    rememberListFile();
    workPath_ = workPath;
    listPermissions_ = permissions;
    resetEntries();
    edited_ = false;
    untitled_ = false;
    identifier_.clear();
    if (!QFile::remove(workPath_) && QFileInfo::exists(workPath_)) {
        QFile::remove(staging);
        throw FileError(workPath_,
                        QStringLiteral("Cannot replace the old working copy of %1").arg(path));
    }
    if (!QFile::rename(staging, workPath_)) {
        QFile::remove(staging);
        throw FileError(workPath_, QStringLiteral("Cannot make the working copy of %1").arg(path));
    }
    work_.Open(workPath_);
    work_.SeekWork(0);
    for (int i = 0; i < 3 && work_.WorkPos() < work_.WorkSize(); ++i)
        identifier_.append(work_.ReadChar());
    if (identifier_ != ListFormat::Identifier) {
        // A file that was not read as a list never becomes the open list, so that nothing
        // is ever written over it.
        DiscardWorkingCopy();
        currentPath_.clear();
        emit stateChanged();
        return false;
    }
    if (readAlong) {
        entries_.swap(read->entries);
        entryOffsets_.swap(read->offsets);
        entryCount_ = read->count;
        readWhileCopied_ = std::move(read);
    }
    emit stateChanged();
    return true;
}

EntryId ListDocument::noteName(QByteArrayView name)
{
    return noteEntry(entries_, entryOffsets_, entryCount_, name);
}

void ListDocument::noteFirstField(EntryId id, qint64 offset)
{
    noteFirstFieldOf(entries_, entryOffsets_, entryCount_, id, offset);
}

void ListDocument::Scan(const Progress& progress)
{
    if (readWhileCopied_) {
        entryList_.append(std::exchange(readWhileCopied_, nullptr)->rows);
        if (progress)
            progress(100);
        return;
    }
    // The working copy is read in blocks rather than through its map, so that a large
    // list's fields are read past once and leave nothing behind in memory.
    const qint64 size = work_.WorkSize();
    const std::size_t guess = std::size_t(size / 64); // a rough guess of the entries
    entryOffsets_.reserve(guess + 1);

    Numbering numbering(entries_, entryOffsets_, entryCount_);
    numbering.added.reserve(guess);
    ListScanner scanner(numbering);

    QByteArray block(ScanBlockBytes, Qt::Uninitialized);
    ProgressPace pace;
    qint64 pos = 0;
    while (pos < size && !scanner.ended()) {
        if (progress && pace.due())
            progress(int(double(pos) / double(size) * 100.0));
        const qint64 n =
            work_.readBlock(pos, block.data(), std::min<qint64>(block.size(), size - pos));
        if (n <= 0)
            break;
        scanner.feed(QByteArrayView(block.constData(), n));
        pos += n;
    }
    scanner.finish();
    entryList_.append(numbering.added);
    if (progress)
        progress(100);
}

QString ListDocument::nextNewFilePath() const
{
    for (int n = 1; n <= 100; ++n) {
        const QString list = programDir_ + QStringLiteral("NewFile%1.nrq").arg(n);
        if (!QFileInfo::exists(list) && !QFileInfo::exists(list + QStringLiteral(".rev")))
            return list;
    }
    return programDir_ + QStringLiteral("NewFile101.nrq");
}

void ListDocument::NewList()
{
    // The number is chosen while the old working copy still takes its own.
    std::unique_ptr<QLockFile> lock;
    const QString list = claimNewFilePath(lock);
    const QString workPath = list + QStringLiteral(".rev");
    // Made in full before the open list is let go: a New that fails (a full disk) leaves
    // no half-made list and the open list as it was.
    {
        WorkingCopy fresh(files_);
        try {
            fresh.Create(workPath, ListFormat::EmptyList);
        } catch (const FileError&) {
            fresh.Close();
            removeIfFile(workPath);
            throw;
        }
    }
    CloseWorkingCopy();
    resetEntries();
    journal_.remove();
    removeIfFile(workPath_);
    workLock_ = std::move(lock);
    workPath_ = workPath;
    currentPath_ = list;
    rememberListFile();
    listPermissions_ = {};
    identifier_.clear();
    edited_ = false;
    untitled_ = true;
    work_.Open(workPath_);
    startJournal();
    emit stateChanged();
}

EntryRecord ListDocument::readEntry(EntryId id, qsizetype limit, bool* cut)
{
    if (cut)
        *cut = false;
    if (const EntryRecord* record = overlay_.find(id))
        return *record;
    const qint64 tag = entries_.tag(id);
    if (tag <= 0)
        return {};
    // Mostly one small read: clicking through a large list would otherwise keep every page
    // of the map it touched resident. An entry longer than the read is read through the map.
    std::array<char, 4096> head;
    const qint64 got = work_.readBlock(tag, head.data(), qint64(head.size()));
    const QByteArrayView read(head.data(), qsizetype(got));
    const qint64 fieldsEnd = WorkingCopy::entryEnd(read, 0);
    if (fieldsEnd < read.size() || got < qint64(head.size()))
        return EntryRecord::split(read.first(fieldsEnd), limit, cut);
    const qint64 end = work_.entryEnd(tag);
    const QByteArrayView bytes = work_.bytes();
    const qint64 from = std::min<qint64>(tag, bytes.size());
    return EntryRecord::split(bytes.sliced(from, end - from), limit, cut);
}

// ---------------------------------------------------------------- changes

void ListDocument::startJournal()
{
    journalFailureSaid_ = false;
    ChangeJournal::Header header;
    header.listPath = currentPath_;
    header.untitled = untitled_;
    const QByteArrayView bytes = work_.bytes();
    header.baseSize = bytes.size();
    header.baseLastByte = bytes.isEmpty() ? '\0' : bytes.back();
    journal_.start(ChangeJournal::pathFor(workPath_), header);
    reportJournalFailure();
}

void ListDocument::reportJournalFailure()
{
    if (!journal_.failed() || journalFailureSaid_)
        return;
    journalFailureSaid_ = true;
    emit journalFailed(journal_.path(), journal_.error());
}

void ListDocument::record(ChangeJournal::Kind kind, const QByteArray& payload)
{
    if (replaying_ || !journal_.isOpen())
        return;
    journal_.add(kind, payload);
    reportJournalFailure();
    if (journal_.syncPending() && !syncTimer_.isActive())
        syncTimer_.start();
}

void ListDocument::syncChanges() noexcept
{
    syncTimer_.stop();
    if (!journal_.syncPending())
        return;
    // The appended bytes first: the records after them refer to them.
    work_.Sync();
    journal_.sync();
    reportJournalFailure();
}

void ListDocument::change(ChangeJournal::Kind kind, const QByteArray& payload)
{
    apply(kind, payload);
    record(kind, payload);
}

bool ListDocument::apply(ChangeJournal::Kind kind, const QByteArray& payload)
{
    QDataStream in(payload);
    const auto known = [this](quint32 id) { return id < entries_.size(); };
    switch (kind) {
    case Kind::Append: {
        qint64 from = 0;
        qint64 to = 0;
        quint8 numbered = 0;
        quint32 crc = 0;
        in >> from >> to >> numbered >> crc;
        const QByteArrayView bytes = work_.bytes();
        if (in.status() != QDataStream::Ok || from < 0 || to <= from || to > bytes.size())
            return false;
        // The end byte that closed the append is overwritten by the next one.
        const QByteArrayView appended = bytes.sliced(from, to - from - 1);
        if (crcOf(appended) != crc)
            return false;
        // The appended bytes are read as the appender wrote them: names, first fields.
        struct Names : ListScanEvents
        {
            std::vector<std::pair<QByteArray, qint64>> found;
            void name(QByteArrayView name, qint64) { found.emplace_back(name.toByteArray(), 0); }
            void field(qint64 offset, qint64 index)
            {
                if (index == 0 && !found.empty())
                    found.back().second = offset;
            }
        } names;
        ListScanner scanner(names);
        scanner.feed(ListFormat::Identifier);
        scanner.feed(appended);
        scanner.feed(QByteArrayView(&ListFormat::EndByte, 1));
        scanner.finish();
        const qint64 shift = from - ListFormat::Identifier.size();
        std::vector<EntryId> ids;
        ids.reserve(names.found.size());
        for (const auto& [name, offset] : names.found) {
            const qint64 tag = offset == 0 ? 0 : offset + shift;
            if (numbered) {
                const EntryId id = noteName(name);
                if (tag != 0)
                    noteFirstField(id, tag);
                ids.push_back(id);
            } else {
                ids.push_back(entries_.add(name, tag));
            }
        }
        entryList_.append(ids);
        return true;
    }
    case Kind::RemoveRows: {
        quint32 n = 0;
        in >> n;
        std::vector<EntryId> ids;
        ids.reserve(std::min<quint32>(n, 1u << 20));
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            quint32 id = 0;
            in >> id;
            ids.push_back(id);
        }
        if (in.status() != QDataStream::Ok)
            return false;
        std::vector<int> rows = entryList_.rowsOf(ids);
        if (rows.size() != ids.size())
            return false;
        entryList_.removeRowsAt(std::move(rows));
        return true;
    }
    case Kind::InsertRows: {
        quint32 n = 0;
        in >> n;
        std::vector<std::pair<int, EntryId>> rows;
        rows.reserve(std::min<quint32>(n, 1u << 20));
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            quint32 position = 0;
            quint32 id = 0;
            in >> position >> id;
            if (!known(id) || position > quint32(INT_MAX) ||
                (!rows.empty() && int(position) <= rows.back().first))
                return false;
            rows.emplace_back(int(position), id);
        }
        if (in.status() != QDataStream::Ok)
            return false;
        entryList_.insertRowsAt(rows);
        return true;
    }
    case Kind::Overlay: {
        quint32 id = 0;
        quint8 present = 0;
        in >> id >> present;
        if (in.status() != QDataStream::Ok || !known(id))
            return false;
        if (!present) {
            overlay_.remove(id);
            return true;
        }
        quint32 n = 0;
        in >> n;
        QList<QByteArray> fields;
        for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
            QByteArray field;
            in >> field;
            fields.append(field);
        }
        if (in.status() != QDataStream::Ok)
            return false;
        overlay_.store(id, EntryRecord::fromFields(std::move(fields)));
        return true;
    }
    case Kind::Rename: {
        quint32 id = 0;
        QByteArray name;
        in >> id >> name;
        if (in.status() != QDataStream::Ok || !known(id) ||
            ListFormat::findSeparator(name.cbegin(), name.cend()) != name.cend())
            return false;
        entries_.rename(id, name);
        entryList_.entryChanged(id);
        return true;
    }
    case Kind::Sort:
        if (payload.size() != 1)
            return false;
        entryList_.sortByName(payload[0] != '\0');
        return true;
    case Kind::ColumnSort: {
        const int field = payload.size() == 2 ? int(payload[0]) : -1;
        const auto column =
            std::find_if(std::begin(FieldColumns), std::end(FieldColumns),
                         [field](EntryColumn c) { return EntryColumns::fieldIndex(c) == field; });
        if (column == std::end(FieldColumns))
            return false;
        sortByColumn(entryList_, *column, payload[1] != '\0');
        return true;
    }
    case Kind::Saved:
        currentPath_ = QString::fromUtf8(payload);
        untitled_ = false;
        return true;
    case Kind::Replaced:
        return true;
    case Kind::Header:
        break;
    }
    return false;
}

void ListDocument::storeEntry(EntryId id, EntryRecord record)
{
    ListChange done;
    done.kind = ListChange::Kind::Apply;
    done.entry = id;
    if (const EntryRecord* before = overlay_.find(id))
        done.before = *before;
    done.after = std::move(record);
    change(Kind::Overlay, overlayPayload(id, done.after));
    lastChange_ = std::move(done);
    setEdited(true);
    emit changeMade();
}

std::size_t ListDocument::removeRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int r) {
                                  return r < 0 || r >= entryList_.rowCount() ||
                                         entryList_.entryAt(r) == NoEntry;
                              }),
               rows.end());
    if (rows.empty())
        return 0;
    ListChange done;
    done.kind = ListChange::Kind::Remove;
    done.rows.reserve(rows.size());
    for (const int r : rows)
        done.rows.emplace_back(r, entryList_.entryAt(r));
    change(Kind::RemoveRows, entriesPayload(entriesOf(done.rows)));
    lastChange_ = std::move(done);
    setEdited(true);
    emit changeMade();
    return rows.size();
}

void ListDocument::renameEntry(EntryId id, const QByteArray& name)
{
    if (ListFormat::findSeparator(name.cbegin(), name.cend()) != name.cend())
        throw FileError(currentPath_,
                        tr("The name holds \"^\", \"~\" or \"\u00A8\", which separate names and "
                           "fields"));
    ListChange done;
    done.kind = ListChange::Kind::Rename;
    done.entry = id;
    done.nameBefore = entries_.name(id).toByteArray();
    done.nameAfter = name;
    change(Kind::Rename, renamePayload(id, name));
    lastChange_ = std::move(done);
    setEdited(true);
    emit changeMade();
}

void ListDocument::appendRows(const std::vector<EntryId>& ids, qint64 from, qint64 to,
                              quint32 checksum, bool numbered)
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The sum leaves out the closing end byte, which the next append overwrites.
        out << from << to << quint8(numbered ? 1 : 0) << checksum;
    }
    ListChange done;
    done.kind = ListChange::Kind::Append;
    const int first = entryList_.rowCount();
    done.rows.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        done.rows.emplace_back(first + int(i), ids[i]);
    entryList_.append(ids);
    record(Kind::Append, payload);
    lastChange_ = std::move(done);
    setEdited(true);
    emit changeMade();
}

std::size_t ListDocument::appendImported(EntryTable&& imported, qint64 shift, qint64 from,
                                         qint64 to, quint32 checksum)
{
    std::vector<EntryId> ids;
    ids.reserve(imported.size());
    for (EntryId i = 0; i < imported.size(); ++i) {
        const EntryId id = noteName(imported.name(i));
        if (imported.tag(i) != 0)
            noteFirstField(id, imported.tag(i) + shift);
        ids.push_back(id);
    }
    EntryTable().swap(imported);
    appendRows(ids, from, to, checksum, true);
    return ids.size();
}

void ListDocument::undo(const ListChange& done)
{
    switch (done.kind) {
    case ListChange::Kind::Apply:
        change(Kind::Overlay, overlayPayload(done.entry, done.before));
        break;
    case ListChange::Kind::Remove:
        change(Kind::InsertRows, rowsPayload(done.rows));
        break;
    case ListChange::Kind::Rename:
        change(Kind::Rename, renamePayload(done.entry, done.nameBefore));
        break;
    case ListChange::Kind::Append:
        change(Kind::RemoveRows, entriesPayload(entriesOf(done.rows)));
        break;
    case ListChange::Kind::None:
        return;
    }
    setEdited(true);
}

void ListDocument::redo(const ListChange& done)
{
    switch (done.kind) {
    case ListChange::Kind::Apply:
        change(Kind::Overlay, overlayPayload(done.entry, done.after));
        break;
    case ListChange::Kind::Remove:
        change(Kind::RemoveRows, entriesPayload(entriesOf(done.rows)));
        break;
    case ListChange::Kind::Rename:
        change(Kind::Rename, renamePayload(done.entry, done.nameAfter));
        break;
    case ListChange::Kind::Append:
        change(Kind::InsertRows, rowsPayload(done.rows));
        break;
    case ListChange::Kind::None:
        return;
    }
    setEdited(true);
}

// ---------------------------------------------------------------- recovery

std::vector<ListDocument::Recoverable> ListDocument::findRecoverable(const QString& folder) noexcept
{
    std::vector<Recoverable> found;
    try {
        const QFileInfoList journals =
            QDir(folder).entryInfoList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& info : journals) {
            const QString journal = info.absoluteFilePath();
            const QString work = journal.chopped(int(QStringLiteral(".journal").size()));
            if (!work.endsWith(QLatin1String(".rev"), Qt::CaseInsensitive) ||
                !FilePaths::namesFile(work))
                continue;
            // A copy a live program holds is that program's; the lock is given back below.
            const WorkingCopyLock::Result lock = WorkingCopyLock::take(work);
            if (lock.outcome != WorkingCopyLock::Outcome::Taken)
                continue;
            const ChangeJournal::Summary summary = ChangeJournal::summarize(journal);
            if (!summary.foreign && summary.unsavedChanges == 0)
                continue;
            Recoverable copy;
            copy.workPath = work;
            copy.journalPath = journal;
            copy.listPath = summary.listPath;
            copy.untitled = summary.untitled;
            copy.changes = summary.unsavedChanges;
            copy.lastChange = summary.lastChange;
            copy.readable = summary.readable;
            copy.problem = summary.problem;
            found.push_back(copy);
        }
        std::stable_sort(
            found.begin(), found.end(),
            [](const Recoverable& a, const Recoverable& b) { return a.lastChange < b.lastChange; });
    } catch (...) {
        // Out of memory while listing: nothing is offered, nothing is lost.
    }
    return found;
}

void ListDocument::discardRecoverable(const Recoverable& copy) noexcept
{
    const WorkingCopyLock::Result lock = WorkingCopyLock::take(copy.workPath);
    if (lock.outcome != WorkingCopyLock::Outcome::Taken)
        return;
    QFile::remove(copy.journalPath);
    removeIfFile(copy.workPath);
}

void ListDocument::scanBase(const ChangeJournal::Header& header)
{
    // The list as it was copied: the first append wrote over its last byte.
    const QByteArrayView bytes = work_.bytes();
    const qint64 size = std::min(header.baseSize, qint64(bytes.size()));
    Numbering numbering(entries_, entryOffsets_, entryCount_);
    ListScanner scanner(numbering);
    if (size > 0) {
        scanner.feed(bytes.first(size - 1));
        if (!scanner.ended())
            scanner.feed(QByteArrayView(&header.baseLastByte, 1));
    }
    scanner.finish();
    entryList_.append(numbering.added);
}

ListDocument::RestoreResult ListDocument::restoreFrom(const Recoverable& copy)
{
    WorkingCopyLock::Result lock = WorkingCopyLock::take(copy.workPath);
    if (lock.outcome == WorkingCopyLock::Outcome::HeldByOther)
        throw FileError(copy.workPath, tr("Another window is working on this copy"));
    const ChangeJournal::Contents contents = ChangeJournal::read(copy.journalPath);
    if (!contents.readable)
        throw FileError(copy.journalPath,
                        tr("The changes cannot be restored: %1").arg(contents.problem));
    {
        // Checked before the open list is let go.
        QFile probe(copy.workPath);
        RegularFile::openForReading(probe);
    }

    CloseWorkingCopy();
    if (!FilePaths::sameFile(workPath_, copy.workPath)) {
        journal_.remove();
        removeIfFile(workPath_);
    }
    workLock_ = std::move(lock.lock);
    workPath_ = copy.workPath;
    resetEntries();
    const ChangeJournal::Header& header = contents.header;
    currentPath_ = header.listPath;
    untitled_ = header.untitled;
    identifier_ = ListFormat::Identifier.toByteArray();
    work_.Open(workPath_);

    RestoreResult result;
    qint64 soundEnd = contents.headerEnd;
    replaying_ = true;
    scanBase(header);
    if (work_.WorkSize() < header.baseSize)
        result.complete = false;
    for (const ChangeJournal::Record& r : contents.records) {
        if (!result.complete)
            break;
        if (!apply(r.kind, r.payload)) {
            result.complete = false;
            break;
        }
        soundEnd = r.end;
        if (r.kind == Kind::Saved)
            result.changes = 0;
        else if (ChangeJournal::isChange(r.kind))
            ++result.changes;
    }
    replaying_ = false;
    if (contents.damaged)
        result.complete = false;
    if (!result.complete)
        result.note = QCoreApplication::translate(
                          "ListDocument",
                          "%1 was not closed properly and its record of changes is damaged: "
                          "%n change(s) restored, any after them are lost.",
                          nullptr, result.changes)
                          .arg(currentPath_);
    listPermissions_ = QFileInfo::exists(currentPath_) ? QFileInfo(currentPath_).permissions()
                                                       : QFileDevice::Permissions();
    rememberListFile();
    edited_ = true;
    journalFailureSaid_ = false;
    journal_.resume(copy.journalPath, soundEnd);
    reportJournalFailure();
    emit stateChanged();
    return result;
}

// ---------------------------------------------------------------- backups and copies

bool ListDocument::restoreBackup(const QString& backupPath, const CopyProgress& goOn)
{
    const QString listPath = currentPath_;
    const bool untitled = untitled_;
    {
        // A file that is no list is refused before the open list is let go.
        QFile probe(backupPath);
        RegularFile::openForReading(probe);
        if (probe.read(ListFormat::Identifier.size()) != ListFormat::Identifier)
            return false;
    }
    if (!openCopy(backupPath, listPath, goOn))
        return false;
    untitled_ = untitled;
    startJournal();
    record(Kind::Replaced, {});
    edited_ = true;
    emit stateChanged();
    return true;
}

void ListDocument::saveCopy(const QString& path, const Progress& progress)
{
    ListSaver(*this).Save(path, progress);
}

std::vector<EntryId> ListDocument::findInAllFields(const std::vector<EntryId>& rows,
                                                   QByteArrayView text)
{
    const bool giveBack = work_.WorkSize() >= GiveBackMapFrom;
    std::vector<EntryId> found = EntrySearch::findInAllFields(
        entries_, rows, overlay_, work_.bytes(), text, giveBack ? giveBackAsRead() : ReadUpTo());
    if (giveBack)
        work_.releaseMap();
    return found;
}

ReadUpTo ListDocument::giveBackAsRead()
{
    return [this](qint64 offset) { work_.releaseMapBefore(offset); };
}

void ListDocument::sortByColumn(EntryListModel& rows, EntryColumn column, bool ascending)
{
    // The sort reads a field of every entry, forward through the working copy, and keeps
    // copies: what it has read through the map is given back as it goes, and the rest after,
    // or the whole map would stay resident.
    rows.sortByColumn(column, ascending, overlay_, work_.bytes(), giveBackAsRead());
    work_.releaseMap();
    // The entry list's order is what a save writes, so a restore rebuilds it.
    if (&rows != &entryList_)
        return;
    QByteArray payload;
    payload.append(char(EntryColumns::fieldIndex(column)));
    payload.append(char(ascending ? 1 : 0));
    record(Kind::ColumnSort, payload);
}

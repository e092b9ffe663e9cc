#include "storage/ListDocument.h"

#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "format/MemoryFile.h"
#include "format/RegularFile.h"
#include "storage/ChangeApplier.h"
#include "storage/SealedJournal.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {
constexpr qsizetype ScanBlockBytes = 256 * 1024;

std::vector<EntryId> entriesOf(const std::vector<std::pair<int, EntryId>>& rows)
{
    std::vector<EntryId> ids;
    ids.reserve(rows.size());
    for (const auto& row : rows)
        ids.push_back(row.second);
    return ids;
}

// Scanning a list: every name gets a number and a row; only an entry's first field gives
// its tag. Opening and restoring after a crash number a list the same way.
struct Numbering : ListScanEvents
{
    EntryTable& entries;
    qint64& count;
    std::vector<EntryId> added;

    Numbering(EntryTable& e, qint64& c) : entries(e), count(c) {}
    void name(QByteArrayView name, qint64)
    {
        ++count;
        added.push_back(entries.add(name));
    }
    void field(qint64 offset, qint64 index)
    {
        if (index == 0)
            entries.setTag(added.back(), offset);
    }
};
} // namespace

// What a list's reading alongside its copy found, waiting for Scan to make it the rows.
struct ListDocument::ReadEntries
{
    EntryTable entries;
    qint64 count = 0;
    std::vector<EntryId> rows;
};

ListDocument::ListDocument(QString programDir, WorkingCopy::FileFactory files, QObject* parent)
    : QObject(parent), slot_(std::move(programDir), std::move(files)), entryList_(entries_),
      resultList_(entries_), log_(slot_.copy())
{
    entryList_.setEditable(true);
    const auto listBytes = [this] { return fields_.cellBytes(); };
    entryList_.setFieldSource(&overlay_, listBytes);
    resultList_.setFieldSource(&overlay_, listBytes);
    // A name typed in a row's editor is a rename like any other: recorded, undoable.
    entryList_.setRenamer([this](EntryId id, const QByteArray& name) { renameEntry(id, name); });
    // The rows sorted themselves; their order is what a save writes, so a restore rebuilds it.
    connect(&entryList_, &EntryListModel::rowsSorted, this,
            [this](bool ascending) { keep(ChangeRecord::of(ChangeRecord::Sort{ascending})); });
    connect(&log_, &ChangeLog::failed, this, &ListDocument::journalFailed);
}

ListDocument::~ListDocument()
{
    // Nobody else can use the working copy: it goes with its document, its journal first.
    log_.remove();
    slot_.release();
}

void ListDocument::resetEntries()
{
    readWhileCopied_.reset();
    entryCount_ = 0;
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

void ListDocument::markSaved()
{
    if (!edited_)
        return;
    edited_ = false;
    keep(ChangeRecord::of(ChangeRecord::Saved{currentPath_}));
    emit stateChanged();
}

void ListDocument::markEdited()
{
    if (edited_)
        return;
    edited_ = true;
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
    const bool wasOpen = FileOpen();
    readWhileCopied_.reset();
    log_.close();
    slot_.copy().Close();
    if (wasOpen)
        emit stateChanged();
}

void ListDocument::DiscardWorkingCopy() noexcept
{
    CloseWorkingCopy();
    log_.remove();
    slot_.release();
}

void ListDocument::closeForLock() noexcept
{
    // The locked file holds all of it: its journal has nothing to keep.
    DiscardWorkingCopy();
    resetEntries();
    identifier_.clear();
    lastChange_ = ListChange();
    emit stateChanged();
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

bool ListDocument::OpenList(const QString& path, const Progress& progress)
{
    // What a save killed while replacing the list left beside it: a newer complete list is
    // offered among the versions, anything else removed.
    ListBackups::takeLeftovers(path, backupSettings_);
    if (!openCopy(path, path, progress))
        return false;
    startJournal();
    return true;
}

bool ListDocument::openCopy(const QString& path, const QString& listPath, const Progress& progress)
{
    WorkingCopySlot::Claim claim = slot_.claimFor(QFileInfo(listPath).fileName());
    // The entries are read as the copy is made, into a table of their own until the copy
    // stands: one pass over the file, the reading on this thread and the writing on another.
    // That needs the new entries' memory while the open list's is still held, so with a
    // list open the old way is taken: the copy first, then the old entries go, then Scan
    // reads the working copy.
    const bool readAlong = entries_.size() == 0;
    auto read = std::make_unique<ReadEntries>();
    Numbering numbering(read->entries, read->count);
    if (readAlong)
        numbering.added.reserve(std::size_t(std::max<qint64>(QFileInfo(path).size(), 0) / 64));
    ListScanner scanner(numbering);
    const auto scan = [&scanner](QByteArrayView block) {
        if (!scanner.ended())
            scanner.feed(block);
    };
    // A copy that fails or is cancelled leaves the open list as it was (a lock just taken
    // goes with the claim).
    if (!slot_.stage(claim, path, progress, readAlong ? scan : RegularFile::BlockSeen()))
        return false;
    scanner.finish();
    read->rows = std::move(numbering.added);
    const QFileDevice::Permissions permissions =
        QFileInfo(QFileInfo::exists(listPath) ? listPath : path).permissions();

    if (!takeOver(listPath, permissions, [&] { slot_.installStaged(std::move(claim), path); }))
        return false;
    if (readAlong) {
        entries_.swap(read->entries);
        entryCount_ = read->count;
        readWhileCopied_ = std::move(read);
    }
    emit stateChanged();
    return true;
}

bool ListDocument::takeOver(const QString& listPath, QFileDevice::Permissions permissions,
                            const std::function<void()>& install)
{
    CloseWorkingCopy();
    log_.remove();
    locking_ = {};
    currentPath_ = listPath;
    rememberListFile();
    listPermissions_ = permissions;
    resetEntries();
    edited_ = false;
    untitled_ = false;
    identifier_.clear();
    install();
    std::array<char, 3> head{};
    identifier_ = QByteArray(head.data(), qsizetype(slot_.copy().readBlock(0, head.data(), 3)));
    if (identifier_ == ListFormat::Identifier)
        return true;
    // A file that was not read as a list never becomes the open list, so that nothing is
    // ever written over it.
    DiscardWorkingCopy();
    currentPath_.clear();
    emit stateChanged();
    return false;
}

bool ListDocument::OpenLocked(const QString& path, PassphraseSource& ask)
{
    // Decrypted in full before the open list is let go: a wrong passphrase or a damaged
    // file leaves it as it was.
    auto plain = std::make_unique<MemoryFile>(path);
    HeldPassphrase held(ask); // the journal's key is locked with the same passphrase
    const Lock lock = LockedFile::open(path, plain->fd(), held);
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();

    if (!takeOver(path, permissions, [&] { slot_.adoptMemory(std::move(plain)); }))
        return false;
    locking_ = {lock, &ask};
    SealedJournal::start(*this, held, path);
    emit stateChanged();
    return true;
}

void ListDocument::setLocking(Locking locking)
{
    if (locking.isLocked())
        LockedFile::keepOutOfCoreDumps();
    // The working copy stays where it is until the save that writes the new lock: the
    // journal kept so far holds the unsaved changes until that save holds them.
    locking_ = std::move(locking);
    SealedJournal::lockChanged(*this);
    emit stateChanged();
}

void ListDocument::Scan(const Progress& progress)
{
    if (readWhileCopied_) {
        entryList_.append(std::exchange(readWhileCopied_, nullptr)->rows);
        progress.tell(100);
        return;
    }
    // The working copy is read in blocks rather than through its map, so that a large
    // list's fields are read past once and leave nothing behind in memory.
    WorkingCopy& work = slot_.copy();
    const qint64 size = work.WorkSize();
    Numbering numbering(entries_, entryCount_);
    numbering.added.reserve(std::size_t(size / 64)); // a rough guess of the entries
    ListScanner scanner(numbering);

    QByteArray block(ScanBlockBytes, Qt::Uninitialized);
    qint64 pos = 0;
    while (pos < size && !scanner.ended()) {
        progress.step(pos, size);
        const qint64 n =
            work.readBlock(pos, block.data(), std::min<qint64>(block.size(), size - pos));
        if (n <= 0)
            break;
        scanner.feed(QByteArrayView(block.constData(), n));
        pos += n;
    }
    scanner.finish();
    entryList_.append(numbering.added);
    progress.tell(100);
}

void ListDocument::NewList()
{
    // The number is chosen while the old working copy still takes its own, and the new
    // copy made in full before the open list is let go: a New that fails (a full disk)
    // leaves no half-made list and the open list as it was.
    WorkingCopySlot::Claim claim = slot_.claimNew();
    slot_.create(claim, ListFormat::EmptyList);
    CloseWorkingCopy();
    resetEntries();
    log_.remove();
    locking_ = {};
    slot_.adopt(std::move(claim));
    currentPath_ = WorkPath().chopped(int(QStringLiteral(".rev").size()));
    rememberListFile();
    listPermissions_ = {};
    identifier_.clear();
    edited_ = false;
    untitled_ = true;
    startJournal();
    emit stateChanged();
}

// ---------------------------------------------------------------- changes

void ListDocument::startJournal()
{
    ChangeJournal::Header header;
    header.listPath = currentPath_;
    header.untitled = untitled_;
    const QByteArrayView bytes = slot_.copy().bytes();
    header.baseSize = bytes.size();
    header.baseLastByte = bytes.isEmpty() ? '\0' : bytes.back();
    log_.start(WorkPath(), header);
}

void ListDocument::keep(const ChangeRecord& record)
{
    if (!replaying_)
        log_.add(record, quint32(entries_.size()));
}

void ListDocument::change(const ChangeRecord::Change& change)
{
    // Kept once made: a change that cannot be made (a column sort whose working copy
    // cannot be read) never reaches the journal, where it would stop a restore.
    const ChangeRecord record = ChangeRecord::of(change);
    if (apply(record))
        keep(record);
}

bool ListDocument::apply(const ChangeRecord& record, EntryTable* names, qint64 shift)
{
    return ChangeApplier::apply(*this, record, names, shift);
}

EntryId ListDocument::noteName(QByteArrayView name, qint64 tag)
{
    ++entryCount_;
    return entries_.add(name, tag);
}

// A change of one of the edit operations is made: what its undo keeps, and the list edited.
void ListDocument::markChanged(ListChange&& done)
{
    lastChange_ = std::move(done);
    markEdited();
    emit changeMade();
}

void ListDocument::storeEntry(EntryId id, EntryRecord record)
{
    ListChange done;
    done.kind = ListChange::Kind::Apply;
    done.entry = id;
    if (const EntryRecord* before = overlay_.find(id))
        done.before = *before;
    done.after = std::move(record);
    change(ChangeRecord::Overlay{id, done.after});
    markChanged(std::move(done));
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
    change(ChangeRecord::RemoveRows{entriesOf(done.rows)});
    markChanged(std::move(done));
    return rows.size();
}

void ListDocument::renameEntry(EntryId id, const QByteArray& name)
{
    if (ListFormat::holdsSeparator(name))
        throw FileError(currentPath_, ListFormat::separatorRefusal(tr("The name")));
    ListChange done;
    done.kind = ListChange::Kind::Rename;
    done.entry = id;
    done.nameBefore = entries_.name(id).toByteArray();
    done.nameAfter = name;
    change(ChangeRecord::Rename{id, name});
    markChanged(std::move(done));
}

std::vector<EntryId> ListDocument::appended(ChangeRecord::Append append, EntryTable& names,
                                            qint64 shift)
{
    ListChange done;
    done.kind = ListChange::Kind::Append;
    const int first = entryList_.rowCount();
    append.sortedAfter = sortsAfterAppends_;
    const ChangeRecord record = ChangeRecord::of(append);
    if (apply(record, &names, shift))
        keep(record);
    const std::vector<EntryId>& rows = entryList_.rows();
    done.rows.reserve(rows.size() - std::size_t(first));
    for (std::size_t i = std::size_t(first); i < rows.size(); ++i)
        done.rows.emplace_back(int(i), rows[i]);
    std::vector<EntryId> ids = entriesOf(done.rows);
    markChanged(std::move(done));
    return ids;
}

void ListDocument::undo(const ListChange& done)
{
    takeChange(done, false);
}

void ListDocument::redo(const ListChange& done)
{
    takeChange(done, true);
}

void ListDocument::takeChange(const ListChange& done, bool again)
{
    switch (done.kind) {
    case ListChange::Kind::Apply:
        change(ChangeRecord::Overlay{done.entry, again ? done.after : done.before});
        break;
    case ListChange::Kind::Rename:
        change(ChangeRecord::Rename{done.entry, again ? done.nameAfter : done.nameBefore});
        break;
    case ListChange::Kind::Remove:
    case ListChange::Kind::Append:
        // The rows a removal took come back as it is undone; an append's go.
        if ((done.kind == ListChange::Kind::Remove) != again)
            change(ChangeRecord::InsertRows{done.rows});
        else
            change(ChangeRecord::RemoveRows{entriesOf(done.rows)});
        break;
    case ListChange::Kind::None:
        return;
    }
    markEdited();
}

void ListDocument::scanBase(qint64 baseSize, char baseLastByte)
{
    // The list as it was copied: the first append wrote over its last byte.
    const QByteArrayView bytes = slot_.copy().bytes();
    const qint64 size = std::min(baseSize, qint64(bytes.size()));
    Numbering numbering(entries_, entryCount_);
    ListScanner scanner(numbering);
    if (size > 0) {
        scanner.feed(bytes.first(size - 1));
        if (!scanner.ended())
            scanner.feed(QByteArrayView(&baseLastByte, 1));
    }
    scanner.finish();
    entryList_.append(numbering.added);
}

void ListDocument::sortByColumn(EntryListModel& rows, EntryColumn column, bool ascending)
{
    // The entry list's order is what a save writes, so a restore rebuilds it.
    if (&rows == &entryList_ && column == EntryColumn::Program)
        entryList_.sortByName(ascending);
    else if (&rows == &entryList_)
        change(ChangeRecord::ColumnSort{column, ascending});
    else
        fields_.sortRows(rows, column, ascending);
}

#include "storage/ListDocument.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "format/RegularFile.h"
#include "storage/WorkingCopyLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int ProgressIntervalMs = 30;
constexpr qsizetype ScanBlockBytes = 256 * 1024;

void removeIfFile(const QString& path)
{
    if (FilePaths::namesFile(path))
        QFile::remove(path);
}

} // namespace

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
        try {
            return work_.bytes();
        } catch (const FileError&) {
            return {};
        }
    };
    entryList_.setFieldSource(&overlay_, listBytes);
    resultList_.setFieldSource(&overlay_, listBytes);
    entryOffsets_.push_back(0);
}

ListDocument::~ListDocument()
{
    // Nobody else can use the working copy: it goes with its document.
    work_.Close();
    releaseWorkingCopy();
}

void ListDocument::resetEntries()
{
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
    if (!FilePaths::sameFile(workPath_, keep))
        removeIfFile(workPath_);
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
    std::unique_ptr<QLockFile> lock;
    const QString workPath = claimWorkPath(QFileInfo(path).fileName(), lock);
    // The copy is made beside the working copy's place first, so that a copy that fails or
    // is cancelled leaves the open list as it was (a lock just taken goes with `lock`).
    const QString staging = workPath + QStringLiteral(".part");
    try {
        if (!RegularFile::copyPrivately(path, staging, goOn))
            return false;
    } catch (const FileError& e) {
        if (e.file() == staging)
            throw FileError(workPath, e.reason());
        throw;
    }
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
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
    if (!FilePaths::sameFile(workPath_, path))
        removeIfFile(workPath_);
    if (lock || workPath_ != workPath)
        workLock_ = std::move(lock);
    currentPath_ = path;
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
    emit stateChanged();
    return true;
}

EntryId ListDocument::noteName(QByteArrayView name)
{
    ++entryCount_;
    entryOffsets_.push_back(0);
    return entries_.add(name);
}

void ListDocument::noteFirstField(EntryId id, qint64 offset)
{
    entryOffsets_[std::size_t(entryCount_)] = offset;
    entries_.setTag(id, offset);
}

void ListDocument::Scan(const Progress& progress)
{
    // The working copy is read in blocks rather than through its map, so that a large
    // list's fields are read past once and leave nothing behind in memory.
    const qint64 size = work_.WorkSize();
    const std::size_t guess = std::size_t(size / 64); // a rough guess of the entries
    entryOffsets_.reserve(guess + 1);

    // Every name gets a number and a row; only an entry's first field gives its offset.
    struct Numbering : ListScanEvents
    {
        ListDocument& doc;
        std::vector<EntryId> added;
        EntryId current = NoEntry;

        explicit Numbering(ListDocument& d) : doc(d) {}
        void name(QByteArrayView name, qint64)
        {
            current = doc.noteName(name);
            added.push_back(current);
        }
        void field(qint64 offset, qint64 index)
        {
            if (index == 0)
                doc.noteFirstField(current, offset);
        }
    } numbering(*this);
    numbering.added.reserve(guess);
    ListScanner scanner(numbering);

    QByteArray block(ScanBlockBytes, Qt::Uninitialized);
    QElapsedTimer clock;
    clock.start();
    qint64 pos = 0;
    while (pos < size && !scanner.ended()) {
        if (progress && clock.elapsed() >= ProgressIntervalMs) {
            progress(int(double(pos) / double(size) * 100.0));
            clock.restart();
        }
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
    const qint64 end = work_.entryEnd(tag);
    const QByteArrayView bytes = work_.bytes();
    const qint64 from = std::min<qint64>(tag, bytes.size());
    return EntryRecord::split(bytes.sliced(from, end - from), limit, cut);
}

void ListDocument::storeEntry(EntryId id, EntryRecord record)
{
    overlay_.store(id, std::move(record));
    setEdited(true);
}

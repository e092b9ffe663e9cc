#include "storage/ListDocument.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "format/RegularFile.h"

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
    entryOffsets_.push_back(0);
}

ListDocument::~ListDocument()
{
    work_.Close();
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

void ListDocument::CloseWorkingCopy() noexcept
{
    work_.Close();
}

void ListDocument::DiscardWorkingCopy() noexcept
{
    work_.Close();
    removeIfFile(workPath_);
}

bool ListDocument::OpenList(const QString& path, const CopyProgress& goOn)
{
    const QString workPath = programDir_ + QFileInfo(path).fileName() + QStringLiteral(".rev");
    // The copy is made beside the working copy's place first, so that a copy that fails or
    // is cancelled leaves the open list as it was.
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
    // The old working copy goes, unless it is the very file being opened.
    if (!FilePaths::sameFile(workPath_, path))
        removeIfFile(workPath_);
    currentPath_ = path;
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
        return false;
    }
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
    const QString list = nextNewFilePath();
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
    workPath_ = workPath;
    currentPath_ = list;
    listPermissions_ = {};
    identifier_.clear();
    edited_ = false;
    untitled_ = true;
    work_.Open(workPath_);
}

EntryRecord ListDocument::readEntry(EntryId id)
{
    if (const EntryRecord* record = overlay_.find(id))
        return *record;
    const qint64 tag = entries_.tag(id);
    if (tag <= 0)
        return {};
    const qint64 end = work_.entryEnd(tag);
    const QByteArrayView bytes = work_.bytes();
    const qint64 from = std::min<qint64>(tag, bytes.size());
    return EntryRecord::split(bytes.sliced(from, end - from));
}

void ListDocument::storeEntry(EntryId id, EntryRecord record)
{
    overlay_.store(id, std::move(record));
    edited_ = true;
}

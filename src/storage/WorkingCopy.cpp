/*
 * Reads a file through a memory map while gathering appends in a buffer, so both can go on at
 * once. WriteText fills pending_; pushPending writes that block at pendingStart_ and marks the map
 * stale, and the next mapped read renews it through remap. bytes, entryEnd, ReadFields and
 * readBlock push the buffer themselves, while ReadField sees what was already pushed, so SeekWork
 * comes before it. Failures surface as FileError, except in Close and Sync, which are noexcept.
 */
#include "storage/WorkingCopy.h"

#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/WriteAll.h"

#include <QCoreApplication>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace {
// WriteText tests this after adding its text, so a text larger than 1 MiB still goes out as one
// block.
constexpr qint64 FlushThreshold = 1 << 20;

std::unique_ptr<QFile> plainFile(const QString& path)
{
    return std::make_unique<QFile>(path);
}

// Table of the three bytes that end a name or field.
struct SeparatorTable
{
    // Indexed by the byte as unsigned: where char is signed, a separator above 127 would otherwise
    // give a negative index.
    bool stop[256] = {};
    constexpr SeparatorTable()
    {
        stop[static_cast<unsigned char>(ListFormat::NameSeparator)] = true;
        stop[static_cast<unsigned char>(ListFormat::FieldSeparator)] = true;
        stop[static_cast<unsigned char>(ListFormat::EndByte)] = true;
    }
};
constexpr SeparatorTable Separators;
} // namespace

WorkingCopy::WorkingCopy(FileFactory factory)
    : factory_(factory ? std::move(factory) : FileFactory(plainFile))
{
}

WorkingCopy::~WorkingCopy()
{
    Close();
}

// Call it while file_ is still set and before another file operation, as the reason comes from the
// file's last error.
void WorkingCopy::fail(const QString& what) const
{
    const QString reason = file_ ? file_->errorString() : QString();
    throw FileError(path_, reason.isEmpty() ? what : what + QStringLiteral(" (") + reason + ')');
}

void WorkingCopy::Open(const QString& path)
{
    Close();
    path_ = path;
    file_ = factory_(path);
    // Opening for ReadWrite would create a missing file, so its absence has to be caught first.
    if (!file_->exists()) {
        file_.reset();
        throw FileError(
            path, QCoreApplication::translate("WorkingCopy", "The working copy does not exist"));
    }
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        const QString reason = file_->errorString();
        file_.reset();
        throw FileError(
            path, QCoreApplication::translate("WorkingCopy", "Cannot open the working copy (%1)")
                      .arg(reason));
    }
    fileSize_ = file_->size();
    mapStale_ = true;
    SeekWork(0);
}

void WorkingCopy::Create(const QString& path, QByteArrayView content)
{
    Close();
    path_ = path;
    file_ = factory_(path);
    if (!file_->open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)) {
        const QString reason = file_->errorString();
        file_.reset();
        throw FileError(
            path, QCoreApplication::translate("WorkingCopy", "Cannot create the working copy (%1)")
                      .arg(reason));
    }
    // Owner only, whatever the umask: the register is no one else's business.
    if (!file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(QStringLiteral("Cannot protect the working copy"));
    // The open has just emptied the file. Content then takes the same way as an append, so it also
    // counts in checksum_.
    fileSize_ = 0;
    SeekAppend(0);
    WriteText(content);
    Flush();
    SeekWork(0);
}

void WorkingCopy::Close() noexcept
{
    // Makes a second Close harmless, as when the destructor follows an explicit one.
    if (!file_)
        return;
    try {
        Flush();
    } catch (const FileError&) {
        // Closing never throws; the caller already saw any write failure.
    }
    // Unmapping goes through the QFile, so it must come before the file is closed and dropped.
    unmap();
    file_->close();
    file_.reset();
    pending_.clear();
    fileSize_ = 0;
    pos_ = 0;
    appendPos_ = 0;
    lastChar_ = 0;
    mapStale_ = false;
}

qint64 WorkingCopy::WorkSize() const
{
    if (pending_.isEmpty())
        return fileSize_;
    // Pending bytes may overlap the file. With 100 bytes in the file and 10 pending from 99 the
    // size is 109; with 5 pending from 50 it stays 100.
    return std::max(fileSize_, pendingStart_ + pending_.size());
}

void WorkingCopy::unmap() const noexcept
{
    if (data_ && file_)
        file_->unmap(data_);
    data_ = nullptr;
    mappedSize_ = 0;
}

void WorkingCopy::remap() const
{
    unmap();
    mapStale_ = false;
    // An empty file cannot be mapped; data_ stays null and mappedSize_ 0, which reads take as the
    // end.
    if (fileSize_ == 0)
        return;
    data_ = file_->map(0, fileSize_);
    if (!data_)
        fail(QCoreApplication::translate("WorkingCopy", "Cannot read the working copy"));
    mappedSize_ = fileSize_;
}

void WorkingCopy::SeekAppend(qint64 offset)
{
    // pending_ is one unbroken run from pendingStart_. Moving appendPos_ with bytes still waiting
    // would join the next text to the old run, at the wrong place.
    if (!pending_.isEmpty())
        Flush();
    appendPos_ = offset;
}

void WorkingCopy::SeekWork(qint64 offset)
{
    if (!pending_.isEmpty())
        Flush();
    pos_ = offset;
    lastChar_ = 0;
}

QByteArray WorkingCopy::ReadField()
{
    if (mapStale_)
        remap();
    if (pos_ >= mappedSize_) {
        lastChar_ = ListFormat::EndByte;
        return {};
    }
    const qint64 start = pos_;
    qint64 p = start;
    while (p < mappedSize_ && !Separators.stop[data_[p]])
        ++p;
    if (p < mappedSize_) {
        lastChar_ = static_cast<char>(data_[p]);
        // Steps over the separator: from 10 with a separator at 14, bytes 10 to 13 are returned
        // and pos_ becomes 15.
        pos_ = p + 1;
    } else {
        // Runs to the end without a separator: the field is complete.
        lastChar_ = static_cast<char>(data_[p - 1]);
        pos_ = p;
    }
    return QByteArray(reinterpret_cast<const char*>(data_ + start), p - start);
}

// Leaves pos_ and lastChar_ alone, so it can be called between ReadField calls.
QList<QByteArray> WorkingCopy::ReadFields(qint64 offset, qsizetype limit, bool* cut) const
{
    if (cut)
        *cut = false;
    pushPending();
    if (mapStale_)
        remap();
    QList<QByteArray> fields;
    qint64 p = offset;
    for (;;) {
        // Clamping lets an offset past the end, or a separator as the last byte, give an empty
        // field, so the result holds at least one.
        const qint64 start = std::min(p, mappedSize_);
        qint64 end = start;
        while (end < mappedSize_ && !Separators.stop[data_[end]])
            ++end;
        const qint64 length = end - start;
        if (length > limit && cut)
            *cut = true;
        fields << QByteArray(reinterpret_cast<const char*>(data_ + start),
                             qsizetype(std::min<qint64>(length, limit)));
        if (end >= mappedSize_ || data_[end] != ListFormat::FieldSeparator)
            break;
        p = end + 1;
    }
    return fields;
}

void WorkingCopy::WriteText(QByteArrayView text)
{
    if (text.isEmpty())
        return;
    if (!file_)
        throw FileError(path_,
                        QCoreApplication::translate("WorkingCopy", "No working copy is open"));
    // Set for the first text of a run; later ones follow on directly.
    if (pending_.isEmpty())
        pendingStart_ = appendPos_;
    // Summed here and not in pushPending, so the sum does not depend on when blocks are written.
    // RollBack takes nothing back out of it.
    checksum_ = crc32(checksum_, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size()));
    pending_.append(text);
    appendPos_ += text.size();
    if (pending_.size() >= FlushThreshold)
        Flush();
}

void WorkingCopy::startChecksum()
{
    checksum_ = crc32(0L, Z_NULL, 0);
}

void WorkingCopy::Flush()
{
    pushPending();
}

void WorkingCopy::pushPending() const
{
    if (pending_.isEmpty() || !file_)
        return;
    QByteArray block;
    // Empties pending_ before writing, so a block that fails is dropped and a later read or Close
    // does not try it again.
    block.swap(pending_);
    const qint64 start = pendingStart_;
    if (!file_->seek(start))
        fail(QCoreApplication::translate("WorkingCopy", "Cannot position in the working copy"));
    if (!writeAll(*file_, block)) {
        const QString reason = writeFailureReason(*file_);
        // Part of the block may have reached the file, so its real size is asked for.
        fileSize_ = file_->size();
        mapStale_ = true;
        throw FileError(path_, QCoreApplication::translate("WorkingCopy",
                                                           "Cannot write to the working copy (%1)")
                                   .arg(reason));
    }
    // A block written inside the file does not shorten it.
    fileSize_ = std::max(fileSize_, start + block.size());
    mapStale_ = true;
}

bool WorkingCopy::Sync() noexcept
{
    if (!file_)
        return true;
    try {
        Flush();
    } catch (const FileError&) {
        return false;
    }
    // The flush above gives the bytes to the system; this waits until they are on the disk.
    return ::fdatasync(file_->handle()) == 0;
}

QByteArrayView WorkingCopy::bytes() const
{
    pushPending();
    if (mapStale_)
        remap();
    return QByteArrayView(reinterpret_cast<const char*>(data_), mappedSize_);
}

qint64 WorkingCopy::entryEnd(qint64 offset) const
{
    pushPending();
    if (mapStale_)
        remap();
    return entryEnd(QByteArrayView(reinterpret_cast<const char*>(data_), mappedSize_), offset);
}

qint64 WorkingCopy::entryEnd(QByteArrayView bytes, qint64 offset)
{
    // An offset at or past the end comes back unchanged, so the result is never below offset.
    if (offset >= bytes.size())
        return std::max(offset, qint64(bytes.size()));
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin + offset;
    for (;;) {
        p = ListFormat::findSeparator(p, end);
        // The end test comes first because the byte at end must not be read. A field separator
        // lies within the entry, so the search goes on after it.
        if (p == end || *p != ListFormat::FieldSeparator)
            return p - begin;
        ++p;
    }
}

void WorkingCopy::RollBack(qint64 size, char lastByte)
{
    pending_.clear();
    if (!file_)
        return;
    // The map goes before the file is cut: touching mapped pages beyond a file's new end raises
    // SIGBUS.
    unmap();
    const bool ok = file_->resize(size) &&
                    (size == 0 || (file_->seek(size - 1) && file_->write(&lastByte, 1) == 1));
    // Size and positions are put in order before any failure is thrown, so they match the file as
    // it now is.
    fileSize_ = file_->size();
    mapStale_ = true;
    pos_ = std::min(pos_, fileSize_);
    appendPos_ = std::min(appendPos_, fileSize_);
    if (!ok)
        fail(QCoreApplication::translate("WorkingCopy", "Cannot restore the working copy"));
}

qint64 WorkingCopy::readBlock(qint64 offset, char* into, qint64 max) const
{
    pushPending();
    if (!file_)
        throw FileError(path_,
                        QCoreApplication::translate("WorkingCopy", "No working copy is open"));
    if (!file_->seek(offset))
        fail(QCoreApplication::translate("WorkingCopy", "Cannot position in the working copy"));
    // One read may return less than asked, so it repeats until max bytes are there or the file
    // ends.
    qint64 done = 0;
    while (done < max) {
        const qint64 n = file_->read(into + done, max - done);
        if (n < 0)
            fail(QCoreApplication::translate("WorkingCopy", "Cannot read the working copy"));
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

void WorkingCopy::releaseMapBefore(qint64 offset) const noexcept
{
    if (!data_)
        return;
    // The map starts on a page; only whole pages before offset go.
    static const qint64 page = ::sysconf(_SC_PAGESIZE);
    // Rounds down to whole pages: with pages of 4096 bytes, offset 10000 releases the first 8192.
    const qint64 bytes = std::min(offset, mappedSize_) / page * page;
    // The map is the file's own, read-only: dropping its pages loses nothing. Should the
    // system refuse, they merely stay.
    if (bytes > 0)
        ::madvise(data_, std::size_t(bytes), MADV_DONTNEED);
}

void WorkingCopy::releaseMap() const noexcept
{
    if (!data_)
        return;
    unmap();
    // Without this the next read would take mappedSize_ 0 for the end of the file instead of
    // mapping again.
    mapStale_ = true;
}

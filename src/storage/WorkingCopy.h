#pragma once

#include "format/ListFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

// The byte file through which the open list is read and extended.
//
// Reads go through a read-only memory map of the file, so showing or copying an
// entry costs no system call. Appends are collected in memory and handed to the
// file in large blocks; every read starts with SeekWork, which pushes them out
// first. The map is renewed only when something is read after a write. Reading the
// whole file goes through readBlock instead, so that a large list does not stay in
// memory through the map. All failures raise FileError naming the file.
class WorkingCopy
{
public:
    // Lets tests put a failing file layer under the working copy.
    using FileFactory = std::function<std::unique_ptr<QFile>(const QString& path)>;

    explicit WorkingCopy(FileFactory factory = {});
    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    // Opens an existing file for reading and appending.
    void Open(const QString& path);
    // Creates (or empties) the file and writes content to it.
    void Create(const QString& path, QByteArrayView content);
    // Closes the file; pending appends are written first. Never throws.
    void Close() noexcept;

    bool isOpen() const { return file_ != nullptr; }
    const QString& path() const { return path_; }

    qint64 WorkSize() const;
    // Where the next read starts. Reading and appending keep positions of their own, so
    // that showing an entry in the middle of an append never moves where the append goes.
    qint64 WorkPos() const { return pos_; }
    // Where the next WriteText goes.
    qint64 AppendPos() const { return appendPos_; }
    char LastChar() const { return lastChar_; }

    // The byte at WorkPos; at or past the end it gives the end byte and stays put.
    char ReadChar()
    {
        if (mapStale_)
            remap();
        if (pos_ >= mappedSize_)
            return ListFormat::EndByte;
        return static_cast<char>(data_[pos_++]);
    }
    void SeekWork(qint64 offset);
    // The next name or field without the separator that ended it; LastChar holds that
    // separator. At the end of the file it gives an empty text and LastChar 0xA8.
    QByteArray ReadField();
    // The fields of the entry whose first field begins at offset, up to the next name or
    // the end of the list, each cut to at most limit bytes (cut tells whether any was):
    // a field of gigabytes costs no more than limit to show. A "~" that is the last byte
    // of the file ends an empty last field.
    QList<QByteArray> ReadFields(qint64 offset, qsizetype limit, bool* cut = nullptr) const;
    // Puts the append position at offset; pending writes go to the file first.
    void SeekAppend(qint64 offset);
    // Writes at AppendPos and advances it. Buffered: Flush, SeekWork or SeekAppend hands
    // it to the file.
    void WriteText(QByteArrayView text);
    // WriteText sums what it writes (CRC-32, as zlib computes it); this starts the sum anew.
    void startChecksum();
    quint32 checksum() const { return quint32(checksum_); }
    void Flush();
    // Hands pending appends to the file and puts the file on the disk. Never throws;
    // returns false when either fails.
    bool Sync() noexcept;

    // The whole file as it stands after pending writes; valid until the next write.
    QByteArrayView bytes() const;
    // Offset of the first name separator or end byte at or after offset, or the size.
    qint64 entryEnd(qint64 offset) const;
    // The same within bytes (as bytes() gave them): safe from any thread while nothing
    // writes to the working copy.
    static qint64 entryEnd(QByteArrayView bytes, qint64 offset);
    // Undoes a failed append: cuts the file back to size and puts back its last byte.
    void RollBack(qint64 size, char lastByte);

    // Reads up to max bytes from offset into `into`, pending writes included; returns
    // how many there were (fewer only at the end of the file).
    qint64 readBlock(qint64 offset, char* into, qint64 max) const;
    // Gives back the memory that reads through the map have taken; the file is mapped
    // again when it is next read.
    void releaseMap() const noexcept;
    // The same for the pages wholly before offset only; the map stays, and what is read
    // through it again comes back from the file.
    void releaseMapBefore(qint64 offset) const noexcept;

private:
    void remap() const;
    void unmap() const noexcept;
    void pushPending() const;
    [[noreturn]] void fail(const QString& what) const;

    FileFactory factory_;
    std::unique_ptr<QFile> file_;
    QString path_;
    // Reading changes nothing of the file's content, so it is const: it maps the file and
    // hands the pending appends to it first, and these members are what it keeps of that.
    mutable uchar* data_ = nullptr;
    unsigned long checksum_ = 0;    // of what WriteText wrote since startChecksum
    mutable qint64 mappedSize_ = 0; // bytes readable through data_
    mutable qint64 fileSize_ = 0;   // bytes in the file, pending writes not counted
    qint64 pos_ = 0;
    qint64 appendPos_ = 0;
    char lastChar_ = 0;
    mutable bool mapStale_ = false; // the file changed since it was mapped
    mutable QByteArray pending_;
    qint64 pendingStart_ = 0;
};

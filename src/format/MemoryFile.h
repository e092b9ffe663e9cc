#pragma once

#include <QByteArrayView>
#include <QString>

// A file that lives in memory only (an anonymous memfd): the plain text of a locked list,
// which must never reach the disk, read and written through the same file code as any
// list. path() opens it again from within this process (/proc/self/fd/N); it is gone,
// pages and all, when the object and every descriptor opened through path() are closed.
// Its pages may still go to swap like any of the program's memory.
class MemoryFile
{
public:
    // Raises FileError (naming `name`) when the system gives no such file.
    explicit MemoryFile(const QString& name);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int fd() const { return fd_; }
    QString path() const;
    qint64 size() const;
    // Writes every byte at the position; FileError (naming the file) when memory runs out.
    void append(QByteArrayView bytes);
    // Empties the file and puts its position at the start.
    void clear();
    // Puts the position at the start, for reading what was written.
    void rewind();

private:
    QString name_;
    int fd_ = -1;
};

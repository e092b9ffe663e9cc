#pragma once

#include <QString>
#include <QtGlobal>

// What tells one state of a file from another: whether it exists, its size, its
// modification time to the nanosecond and its inode on its device. A program that
// replaces a file through a temporary one gives it a new inode, so its save is seen
// even when size and time happen to match.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    // The stamp of the file a path names now (through a symbolic link, as a save
    // replaces the link's target); a path that names nothing gives a stamp that does
    // not exist.
    static FileStamp of(const QString& path);

    bool operator==(const FileStamp&) const = default;
};

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Small files that are read and replaced as a whole: settings and desktop registration.
class WholeFile
{
public:
    // The file's bytes, or nothing when there is no such file (or a link to none). A file
    // that exists but cannot be read, and anything that is no regular file (a folder, a
    // FIFO: never waited on), raises FileError, so that nobody overwrites what they could
    // not read.
    static std::optional<QByteArray> readIfExists(const QString& path);

    // Replaces the file through a temporary file in its folder, creating the folder when
    // missing. On failure FileError names the file and the reason, and the old file
    // stays as it was.
    static void write(const QString& path, QByteArrayView bytes);
};

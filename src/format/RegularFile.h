#pragma once

#include "format/Progress.h"

#include <QByteArrayView>
#include <QString>

class QFile;

#include <functional>

// Opening and copying list files so that only regular files are ever read: a folder, a
// FIFO, a device or a dangling link is refused with "PATH is not a regular file" instead
// of blocking or reading something that is no list. The check is made on the opened
// descriptor, so a file swapped for a FIFO after an earlier look is refused too.
namespace RegularFile {
// Whether anything at all is at path: a file, a folder, a FIFO, a link, a dangling one too.
bool exists(const QString& path);

// Whether a named pipe may be read too. The window never waits on one; the command line
// reads one given to it (a shell's process substitution, a pipe made for it), since the
// user who named it is there to feed it.
enum class Pipes { Refused, Allowed };

// A descriptor open for reading on the regular file at path, in blocking mode; the caller
// closes it. Raises FileError naming the file when it cannot be opened or is no regular
// file (nor, when allowed, a named pipe).
int openForReading(const QString& path, Pipes pipes = Pipes::Refused);

// Opens file, by its name, for reading as openForReading does; the QFile then owns the
// descriptor. Raises FileError naming the file when it cannot be opened or is no regular
// file (nor, when allowed, a named pipe).
void openForReading(QFile& file, Pipes pipes = Pipes::Refused);

// Copies the regular file at source to a new file at target that only its owner may read
// or write, whatever the umask. progress steps with the share copied after each block, tells
// the last, and ends the copy when it answers false; the copy then returns false. sawBlock, when
// given, sees every block as it is read, in order and on the calling thread, while the block before
// it is written on another: a reading of the file made alongside costs no second pass over it.
// Something sawBlock throws ends the copy and comes out of it. On failure FileError names the file
// that failed. Whenever the copy does not complete, nothing is left at target.
using BlockSeen = std::function<void(QByteArrayView block)>;
bool copyPrivately(const QString& source, const QString& target, const Progress& progress = {},
                   const BlockSeen& sawBlock = {});
} // namespace RegularFile

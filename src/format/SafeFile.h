#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <memory>

// The one way a whole file is written: lists, exports, settings and the command line's
// changes. The bytes go to a temporary file in the target's own folder, which only its
// owner may read or write while it is written; commit syncs it to disk and renames it
// over the target. What the disk has taken leaves the page cache as the writing goes on
// (the file is not read again here). Until then the target is untouched, and a SafeFile dropped
// without commit (a failure, an exception) removes its temporary file: the target holds either its
// old content or the complete new one. A symbolic link is followed and its target replaced.
//
// The finished file's permissions: a replaced file keeps its own; a new one gets the
// usual ones (the umask), cut to newFileLimit, so that a file made from a private list
// is no more open than that list.
//
// Every failure throws FileError naming the target and the reason.
class SafeFile
{
public:
    // Every permission: no cut.
    static QFileDevice::Permissions anyPermissions();

    // What the messages call the file: a file, or a list that is saved.
    enum class Kind { File, List };

    // Opens the temporary file. Throws FileError when it cannot be made (a missing or
    // read-only folder, a folder that is a file) or protected.
    explicit SafeFile(const QString& path, QFileDevice::Permissions newFileLimit = anyPermissions(),
                      Kind kind = Kind::File);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    const QString& path() const { return path_; }

    // Writes every byte or throws FileError; nothing is buffered here, so a full disk or
    // a file-size limit shows at the write that meets it.
    void write(QByteArrayView bytes);
    // The open temporary file, for writers that stream into a device and report their
    // own failures; commit notices a write that failed there too.
    QIODevice& device();

    // Gives the file its final permissions and puts it in the target's place.
    void commit();

    // Drops what was written and throws FileError(path(), reason).
    [[noreturn]] void fail(const QString& reason);

    // Replaces path with bytes in one go.
    static void writeWhole(const QString& path, QByteArrayView bytes,
                           QFileDevice::Permissions newFileLimit = anyPermissions());

private:
    enum Step { Create, Protect, Write, SetPermissions, Replace };
    [[noreturn]] void failAt(Step step, const QString& reason);

    struct Temporary;
    Kind kind_;
    QString path_;
    std::unique_ptr<Temporary> file_;
    QFileDevice::Permissions finalPermissions_;
};

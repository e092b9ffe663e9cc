#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <memory>

// The one way a whole file is written: lists, exports, settings and the command line's
// changes. The bytes go to a temporary file in the target's own folder, which only its
// owner may read or write while it is written and which has no name there until commit.
// Commit syncs it to disk, gives it a name of its own (".NAME.XXXXXX.saving"), renames that
// over the target and syncs the folder, so that the new name survives a power cut once
// commit has returned. What the disk has taken leaves the page cache as the writing goes
// on (the file is not read again here). Until then the target is untouched, and a SafeFile
// dropped without commit (a failure, an exception) removes its temporary file: the target
// holds either its old content or the complete new one. A symbolic link is followed and
// its target replaced.
//
// A writer killed between naming its file and the rename leaves that name behind: the next
// commit to the same target removes it (leftovers() finds such files for an opener that
// wants to look at them first). A writer still at work holds a lock on its file, so its
// file is never taken for a leftover.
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

    // Gives the file its final permissions, puts it in the target's place and syncs the
    // folder; then removes what killed writers of the same target left. A failure of the
    // folder's sync comes after the target was replaced: replaced() then tells so.
    void commit();
    bool replaced() const { return replaced_; }

    // Drops what was written and throws FileError(path(), reason).
    [[noreturn]] void fail(const QString& reason);

    // Replaces path with bytes in one go.
    static void writeWhole(const QString& path, QByteArrayView bytes,
                           QFileDevice::Permissions newFileLimit = anyPermissions());

    // The files that writers of path killed during a commit left in its folder, each a
    // complete new content that never replaced the target; none that a live writer holds.
    static QStringList leftovers(const QString& path);
    // Removes them; what cannot be removed stays for the next time.
    static void removeLeftovers(const QString& path);

    // The moments of commit, for the tests that kill a writer at each of them.
    enum class CommitStep { BeforeLink, BeforeRename, AfterRename };
    using CommitObserver = void (*)(CommitStep);
    static void setCommitObserver(CommitObserver observer);

private:
    enum Step { Create, Protect, Write, SetPermissions, Replace, SyncFolder };
    [[noreturn]] void failAt(Step step, const QString& reason);

    struct Temporary;
    Kind kind_;
    QString path_;
    std::unique_ptr<Temporary> file_;
    unsigned finalMode_ = 0; // the finished file's permission bits
    bool replaced_ = false;
};

#include "format/SafeFile.h"

#include "format/FileError.h"
#include "format/WriteAll.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString LeftoverEnd = QStringLiteral(".saving");
constexpr int RandomLetters = 6;
SafeFile::CommitObserver commitObserver = nullptr;

void observe(SafeFile::CommitStep step)
{
    if (commitObserver)
        commitObserver(step);
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Where the bytes go: a symbolic link's target (a dangling one too), as the target replaced.
QString resolved(const QString& path)
{
    QString at = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(at);
        if (!info.isSymLink())
            break;
        at = info.symLinkTarget();
    }
    return at;
}

QString leftoverPattern(const QString& targetName)
{
    return QStringLiteral("^\\.%1\\.[A-Za-z0-9]{%2}%3$")
        .arg(QRegularExpression::escape(targetName))
        .arg(RandomLetters)
        .arg(QRegularExpression::escape(LeftoverEnd));
}

QString leftoverName(const QString& target)
{
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo info(target);
    QString name = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    for (int i = 0; i < RandomLetters; ++i)
        name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)]);
    return info.dir().filePath(name + LeftoverEnd);
}

unsigned modeOf(QFileDevice::Permissions permissions)
{
    const std::pair<QFileDevice::Permission, unsigned> bits[] = {
        {QFileDevice::ReadOwner, 0400},  {QFileDevice::WriteOwner, 0200},
        {QFileDevice::ExeOwner, 0100},   {QFileDevice::ReadGroup, 0040},
        {QFileDevice::WriteGroup, 0020}, {QFileDevice::ExeGroup, 0010},
        {QFileDevice::ReadOther, 0004},  {QFileDevice::WriteOther, 0002},
        {QFileDevice::ExeOther, 0001}};
    unsigned mode = 0;
    for (const auto& [permission, bit] : bits)
        if (permissions.testFlag(permission))
            mode |= bit;
    return mode;
}

bool syncFolder(const QString& folder, int* error)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    *error = errno;
    if (fd >= 0)
        ::close(fd);
    return synced;
}
} // namespace

// The temporary file, paced: the disk starts on what is written while the rest is still
// being made, so that the sync at commit finds little left to wait for; what the disk has
// taken, once well behind, leaves the page cache. A saved list or an export is not read
// again here, and a file of hundreds of MB left in the cache takes fresh memory for every
// page, which on some machines costs more than the writing (730 MB: 1.5 s against 0.4).
// Only starts and advice: commit's sync reports what failed.
//
// The file has no name in the folder until commit gives it one (a file system without such
// files gets a named one from the start). It holds a lock on itself while it lives, which
// tells it from what a killed writer left.
struct SafeFile::Temporary : QFile
{
    QString target;
    QString named; // its name in the folder; empty until it has one
    int fd = -1;

    // Opens the file in target's folder; false with errno set when it cannot.
    bool create(const QString& to)
    {
        target = to;
        const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
                const QString name = leftoverName(to);
                fd = ::open(QFile::encodeName(name).constData(),
                            O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
                if (fd >= 0)
                    named = name;
                else if (errno != EEXIST)
                    break;
            }
        }
        if (fd < 0)
            return false;
        ::flock(fd, LOCK_EX | LOCK_NB); // a fresh file: nobody else holds it
        // Unbuffered, so that a short write shows at once: a buffer flushed only at commit
        // would let a cut file through.
        return QFile::open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, DontCloseHandle);
    }

    // Gives the file its name in the folder; false with errno set when it cannot.
    bool name()
    {
        if (!named.isEmpty())
            return true;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = leftoverName(target);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD,
                         QFile::encodeName(candidate).constData(), AT_SYMLINK_FOLLOW) == 0) {
                named = candidate;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Closes the file; removes its name when it still has one.
    void drop()
    {
        if (fd < 0)
            return;
        QFile::close();
        if (!named.isEmpty())
            ::unlink(QFile::encodeName(named).constData());
        named.clear();
        ::close(std::exchange(fd, -1));
    }

    ~Temporary() override { drop(); }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 n = QFile::writeData(data, length);
        if (n <= 0)
            return n;
        written_ += n;
        if (written_ - sentToDisk_ >= WritebackBytes) {
            ::sync_file_range(fd, sentToDisk_, written_ - sentToDisk_, SYNC_FILE_RANGE_WRITE);
            sentToDisk_ = written_;
            if (sentToDisk_ - dropped_ >= DropBehind + WritebackBytes) {
                const qint64 upTo = sentToDisk_ - DropBehind;
                ::sync_file_range(fd, dropped_, upTo - dropped_,
                                  SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                      SYNC_FILE_RANGE_WAIT_AFTER);
                ::posix_fadvise(fd, dropped_, upTo - dropped_, POSIX_FADV_DONTNEED);
                dropped_ = upTo;
            }
        }
        return n;
    }

private:
    static constexpr qint64 WritebackBytes = qint64(4) << 20;
    // Far enough behind that its writing has long been started.
    static constexpr qint64 DropBehind = qint64(16) << 20;
    qint64 written_ = 0;
    qint64 sentToDisk_ = 0; // the disk was asked to take the bytes before this
    qint64 dropped_ = 0;    // the bytes before this are on the disk and out of the cache
};

QFileDevice::Permissions SafeFile::anyPermissions()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
           QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
}

SafeFile::SafeFile(const QString& path, QFileDevice::Permissions newFileLimit, Kind kind)
    : kind_(kind), path_(path), file_(std::make_unique<Temporary>())
{
    const QString target = resolved(path);
    struct stat existing = {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &existing) == 0;
    if (!file_->create(target))
        failAt(Create, systemReason(errno));
    // The finished file gets the target's permissions, or the usual ones (the umask has cut
    // those of the file just made).
    struct stat made = {};
    if (!replacing && ::fstat(file_->fd, &made) != 0)
        failAt(Create, systemReason(errno));
    finalMode_ = replacing ? existing.st_mode & 07777 : made.st_mode & 0777 & modeOf(newFileLimit);
    if (::fchmod(file_->fd, S_IRUSR | S_IWUSR) != 0)
        failAt(Protect, systemReason(errno));
}

SafeFile::~SafeFile() = default;

QIODevice& SafeFile::device()
{
    return *file_;
}

void SafeFile::write(QByteArrayView bytes)
{
    if (!writeAll(*file_, bytes))
        failAt(Write, writeFailureReason(*file_));
}

void SafeFile::commit()
{
    if (file_->error() != QFileDevice::NoError)
        failAt(Write, file_->errorString());
    if (::fchmod(file_->fd, mode_t(finalMode_)) != 0)
        failAt(SetPermissions, systemReason(errno));
    if (::fsync(file_->fd) != 0)
        failAt(Write, systemReason(errno));
    observe(CommitStep::BeforeLink);
    if (!file_->name())
        failAt(Replace, systemReason(errno));
    observe(CommitStep::BeforeRename);
    if (::rename(QFile::encodeName(file_->named).constData(),
                 QFile::encodeName(file_->target).constData()) != 0)
        failAt(Replace, systemReason(errno));
    file_->named.clear();
    replaced_ = true;
    observe(CommitStep::AfterRename);
    const QString folder = QFileInfo(file_->target).absolutePath();
    int error = 0;
    const bool synced = syncFolder(folder, &error);
    file_->drop();
    if (!synced)
        failAt(SyncFolder, systemReason(error));
    removeLeftovers(file_->target);
}

void SafeFile::fail(const QString& reason)
{
    file_->drop();
    throw FileError(path_, reason);
}

void SafeFile::failAt(Step step, const QString& reason)
{
    static const char* const fileTexts[] = {
        QT_TRANSLATE_NOOP("SafeFile", "Cannot create the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot protect the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot write the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot set the permissions of the file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot replace the file with its new content (%1)"),
        QT_TRANSLATE_NOOP("SafeFile",
                          "The file has its new content, but its folder cannot be synced (%1)")};
    static const char* const listTexts[] = {
        QT_TRANSLATE_NOOP("SafeFile", "Cannot create the new list file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot protect the new list file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot write the list (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot set the permissions of the new list file (%1)"),
        QT_TRANSLATE_NOOP("SafeFile", "Cannot replace the list with its new content (%1)"),
        QT_TRANSLATE_NOOP("SafeFile",
                          "The list has its new content, but its folder cannot be synced (%1)")};
    const char* const text = (kind_ == Kind::List ? listTexts : fileTexts)[step];
    fail(QCoreApplication::translate("SafeFile", text).arg(reason));
}

void SafeFile::writeWhole(const QString& path, QByteArrayView bytes,
                          QFileDevice::Permissions newFileLimit)
{
    SafeFile file(path, newFileLimit);
    file.write(bytes);
    file.commit();
}

QStringList SafeFile::leftovers(const QString& path)
{
    const QFileInfo target(resolved(path));
    const QRegularExpression pattern(leftoverPattern(target.fileName()));
    QStringList found;
    for (const QString& name :
         target.dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString at = target.dir().filePath(name);
        // A writer at work holds its file locked; a killed one's lock went with it.
        const int fd = ::open(QFile::encodeName(at).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat info = {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) == 0)
            found << at;
        ::close(fd);
    }
    return found;
}

void SafeFile::removeLeftovers(const QString& path)
{
    for (const QString& leftover : leftovers(path))
        ::unlink(QFile::encodeName(leftover).constData());
}

void SafeFile::setCommitObserver(CommitObserver observer)
{
    commitObserver = observer;
}

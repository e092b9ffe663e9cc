#include "storage/ListBackups.h"

#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "format/LockedFile.h"
#include "format/MemoryFile.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ListBackups {
namespace {
const QString DefaultFolder = QStringLiteral(".numira-backups");
const QString DateFormat = QStringLiteral("yyyy-MM-ddTHH-mm-ss");
constexpr qint64 CountBlockBytes = 256 * 1024;

// "keys.nrq" gives "keys" and ".nrq"; a name without a dot has no extension.
std::pair<QString, QString> stemAndExtension(const QString& listPath)
{
    const QString name = QFileInfo(listPath).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

struct Named
{
    QString path;
    QDateTime date;
    int sequence = 1;
};

// The backups in the folder, newest first, without reading them.
std::vector<Named> named(const QString& listPath, const BackupSettings& settings)
{
    const auto [stem, extension] = stemAndExtension(listPath);
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.(\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d)(?:-(\\d+))?%2$")
            .arg(QRegularExpression::escape(stem), QRegularExpression::escape(extension)));
    std::vector<Named> found;
    const QDir folder(folderFor(listPath, settings));
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        const auto match = pattern.match(info.fileName());
        if (!match.hasMatch())
            continue;
        Named backup;
        backup.path = info.absoluteFilePath();
        backup.date = QDateTime::fromString(match.captured(1), DateFormat);
        backup.sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        if (backup.date.isValid())
            found.push_back(backup);
    }
    std::sort(found.begin(), found.end(), [](const Named& a, const Named& b) {
        return a.date != b.date ? a.date > b.date : a.sequence > b.sequence;
    });
    return found;
}

// The names in a list read from file's position on.
qint64 countEntries(QFile& file)
{
    struct Names : ListScanEvents
    {
        qint64 count = 0;
        void name(QByteArrayView, qint64) { ++count; }
    } names;
    ListScanner scanner(names);
    QByteArray block(CountBlockBytes, Qt::Uninitialized);
    while (!scanner.ended()) {
        const qint64 n = file.read(block.data(), block.size());
        if (n <= 0)
            break;
        scanner.feed(QByteArrayView(block.constData(), n));
    }
    scanner.finish();
    return names.count;
}

qint64 countEntries(const QString& path)
{
    QFile file(path);
    RegularFile::openForReading(file);
    return countEntries(file);
}

// A locked version's entries, its plain text decrypted into memory only; -1 when it does
// not open with `unlock`.
qint64 countLockedEntries(const QString& path, PassphraseSource& unlock)
{
    try {
        MemoryFile plain(path);
        LockedFile::open(path, plain.fd(), unlock);
        QFile file;
        if (!file.open(plain.fd(), QIODevice::ReadOnly))
            return -1;
        return countEntries(file);
    } catch (const FileError&) {
        return -1;
    }
}

// The first bytes of the file, which say whether it is locked; none when unreadable.
QByteArray headOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(8192) : QByteArray();
}

// The folder, made owner-only when it is made here.
void makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return;
    if (info.exists() || info.isSymLink())
        throw BackupError(folder, QCoreApplication::translate(
                                      "ListBackups",
                                      "Cannot keep a backup: the backup folder's place is taken "
                                      "by a file"));
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent) ||
        !QDir().mkdir(folder,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (!QFileInfo(folder).isDir())
            throw BackupError(folder, QCoreApplication::translate("ListBackups",
                                                                  "Cannot make the backup folder"));
    }
}

// A second name for the list's own file serves as the backup: a save never writes into the
// list's file but renames a new one over it, so the old file becomes the backup as it is,
// and costs neither a copy nor a second write to disk. Until the save replaces the list it
// has the list's permissions, no more open than the list; seal then makes it the owner's.
bool linkToList(const QString& source, const QString& staging)
{
    struct stat list = {};
    const QByteArray sourceName = QFile::encodeName(source);
    if (::lstat(sourceName.constData(), &list) != 0 || !S_ISREG(list.st_mode))
        return false;
    return ::link(sourceName.constData(), QFile::encodeName(staging).constData()) == 0;
}

// Whether a version holds the list as it is now: the list's own file under a second name
// (linked, see linkToList), or a copy alike on another file system (where versions are
// copies; read only when readIfCopy). On the list's own file system a file of its own is a
// version of the past, as a save replaced the list after keeping it. Unreadable counts as
// different.
bool sameContent(const QString& a, const QString& b, bool readIfCopy)
{
    struct stat first = {};
    struct stat second = {};
    if (::stat(QFile::encodeName(a).constData(), &first) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &second) != 0 || first.st_size != second.st_size)
        return false;
    if (first.st_dev == second.st_dev || !readIfCopy)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    QFile one(a);
    QFile other(b);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    QByteArray left(CountBlockBytes, Qt::Uninitialized);
    QByteArray right(CountBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 n = one.read(left.data(), left.size());
        const qint64 m = other.read(right.data(), right.size());
        if (n != m || n < 0)
            return false;
        if (n == 0)
            return true;
        if (std::memcmp(left.constData(), right.constData(), std::size_t(n)) != 0)
            return false;
    }
}

// The copy at target: complete and on the disk before it has its name; owner-only when
// copied, a second name of the list (see linkToList) when linked.
void writeCopy(const QString& source, const QString& target)
{
    const QString staging = target + QStringLiteral(".part");
    if (!linkToList(source, staging)) {
        try {
            RegularFile::copyPrivately(source, staging);
        } catch (const FileError& e) {
            QFile::remove(staging);
            throw BackupError(e.file() == staging ? target : e.file(), e.reason());
        }
    }
    // Whether copied or linked, the bytes are on the disk before the backup has its name
    // (for a linked file written by a save this finds nothing left to write).
    const QByteArray name = QFile::encodeName(staging);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        QFile::remove(staging);
        throw BackupError(
            target,
            QCoreApplication::translate("ListBackups", "Cannot write the backup (%1)").arg(reason));
    }
    if (::rename(name.constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(staging);
        throw BackupError(
            target,
            QCoreApplication::translate("ListBackups", "Cannot write the backup (%1)").arg(why));
    }
}
} // namespace

QString folderFor(const QString& listPath, const BackupSettings& settings)
{
    const QFileInfo list(listPath);
    if (settings.folder.isEmpty())
        return QDir(list.absolutePath()).filePath(DefaultFolder);
    // Lists of the same name in different folders keep their versions apart.
    const QByteArray where = QFile::encodeName(QDir::cleanPath(list.absoluteFilePath()));
    const auto crc =
        quint32(crc32(0L, reinterpret_cast<const Bytef*>(where.constData()), uInt(where.size())));
    return QDir(settings.folder)
        .filePath(list.fileName() + QLatin1Char('-') +
                  QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')));
}

namespace {
QString keepVersion(const QString& listPath, const BackupSettings& settings);

// A free name for a version made at `when`, its folder made; throws FileError when the
// folder cannot be made.
QString newVersionPath(const QString& listPath, const BackupSettings& settings,
                       const QDateTime& when)
{
    const QString folder = folderFor(listPath, settings);
    makeFolder(folder);
    const auto [stem, extension] = stemAndExtension(listPath);
    const QString date = when.toString(DateFormat);
    // After the last one made within this second, so that the newest sorts first even
    // when an older one of the same second was trimmed.
    int n = 1;
    for (const Named& earlier : named(listPath, settings))
        if (earlier.date.toString(DateFormat) == date)
            n = std::max(n, earlier.sequence + 1);
    for (;; ++n) {
        const QString target = QDir(folder).filePath(
            stem + QLatin1Char('.') + date +
            (n == 1 ? QString() : QLatin1Char('-') + QString::number(n)) + extension);
        if (!RegularFile::exists(target) && !RegularFile::exists(target + QStringLiteral(".part")))
            return target;
    }
}

// The oldest beyond the count go; one that cannot be removed now is removed by a later save.
void trim(const QString& listPath, const BackupSettings& settings)
{
    const std::vector<Named> all = named(listPath, settings);
    for (std::size_t i = std::size_t(std::max(settings.count, 0)); i < all.size(); ++i)
        QFile::remove(all[i].path);
}

// Begins with the identifier and ends with the end byte, as every list a save writes.
bool wholeList(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < ListFormat::Identifier.size() + 1)
        return false;
    if (file.read(ListFormat::Identifier.size()) != ListFormat::Identifier ||
        !file.seek(file.size() - 1))
        return false;
    const QByteArray last = file.read(1);
    return last.size() == 1 && last[0] == ListFormat::EndByte;
}
} // namespace

namespace {
// The save that needed a backup is what failed: the message names the list, then the backup.
BackupError backupFailure(const QString& listPath, const FileError& e)
{
    return BackupError(listPath, QCoreApplication::translate(
                                     "ListBackups", "Cannot keep a backup of the list in %1: %2")
                                     .arg(e.file(), e.reason()));
}
} // namespace

QString keep(const QString& listPath, const BackupSettings& settings)
{
    try {
        return keepVersion(listPath, settings);
    } catch (const FileError& e) {
        throw backupFailure(listPath, e);
    }
}

namespace {
QString keepVersion(const QString& listPath, const BackupSettings& settings)
{
    if (settings.count <= 0 || !RegularFile::exists(listPath))
        return {};
    // A save killed after keeping its version left that version as the list still is: it
    // serves again rather than a second one alike.
    const std::vector<Named> earlier = named(listPath, settings);
    for (std::size_t i = 0; i < earlier.size(); ++i)
        if (sameContent(earlier[i].path, listPath, i == 0))
            return earlier[i].path;
    const QString target = newVersionPath(listPath, settings, QDateTime::currentDateTime());
    writeCopy(listPath, target);
    trim(listPath, settings);
    return target;
}
} // namespace

void seal(const QString& backupPath)
{
    const QByteArray name = QFile::encodeName(backupPath);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & 077) == 0 || ::chmod(name.constData(), 0600) == 0)
        return;
    // Another owner's file: a private copy takes the linked one's place.
    const QString staging = backupPath + QStringLiteral(".part");
    try {
        RegularFile::copyPrivately(backupPath, staging);
        if (::rename(QFile::encodeName(staging).constData(), name.constData()) == 0)
            return;
    } catch (const FileError&) {
        // As open as the list it kept, which is what it stays.
    }
    QFile::remove(staging);
}

namespace {
// A leftover that holds a whole list written after the list file.
bool newerWholeList(const QFileInfo& leftover, const QFileInfo& list)
{
    return wholeList(leftover.filePath()) &&
           (!list.exists() || leftover.lastModified() > list.lastModified());
}
} // namespace

QString newerLeftover(const QString& listPath)
{
    const QFileInfo list(listPath);
    QString newest;
    QDateTime newestTime;
    for (const QString& leftover : SafeFile::leftovers(listPath)) {
        const QFileInfo info(leftover);
        if (newerWholeList(info, list) && (newest.isEmpty() || info.lastModified() > newestTime)) {
            newest = leftover;
            newestTime = info.lastModified();
        }
    }
    return newest;
}

QString keepLeftover(const QString& listPath, const QString& leftover,
                     const BackupSettings& settings)
{
    QString target;
    try {
        target = newVersionPath(listPath, settings, QFileInfo(leftover).lastModified());
        writeCopy(leftover, target);
    } catch (const FileError& e) {
        throw backupFailure(listPath, e);
    }
    seal(target);
    trim(listPath, settings);
    QFile::remove(leftover);
    return target;
}

void takeLeftovers(const QString& listPath, const BackupSettings& settings)
{
    const QFileInfo list(listPath);
    for (const QString& leftover : SafeFile::leftovers(listPath)) {
        if (settings.count > 0 && newerWholeList(QFileInfo(leftover), list)) {
            try {
                keepLeftover(listPath, leftover, settings);
            } catch (const FileError&) {
                // stays for the next open, or the next save removes it
            }
            continue;
        }
        QFile::remove(leftover);
    }
}

std::vector<Backup> list(const QString& listPath, const BackupSettings& settings,
                         PassphraseSource* unlock)
{
    std::vector<Backup> backups;
    for (const Named& n : named(listPath, settings)) {
        Backup backup;
        backup.path = n.path;
        backup.date = n.date;
        backup.size = QFileInfo(n.path).size();
        backup.locked = LockedFile::looksLocked(headOf(n.path));
        if (backup.locked) {
            backup.entries = unlock ? countLockedEntries(n.path, *unlock) : -1;
        } else {
            try {
                backup.entries = countEntries(n.path);
            } catch (const FileError&) {
                backup.entries = -1; // unreadable: listed, so that the user sees it
            }
        }
        backups.push_back(backup);
    }
    return backups;
}

QString find(const QString& listPath, const QString& nameOrPath, const BackupSettings& settings)
{
    if (QFileInfo(nameOrPath).isFile())
        return nameOrPath;
    const QString inFolder = QDir(folderFor(listPath, settings)).filePath(nameOrPath);
    return QFileInfo(inFolder).isFile() ? inFolder : QString();
}

void putBack(const QString& listPath, const QString& backupPath, const BackupSettings& settings)
{
    QFile source(backupPath);
    RegularFile::openForReading(source);
    // A version goes back only where its kind belongs: a locked one over the locked list
    // it is a copy of (as it is, still locked), never plain text under a locked name.
    const bool locked = LockedFile::hasLockedName(listPath);
    const QByteArray head = source.read(8192);
    if (locked && !LockedFile::looksLocked(head))
        throw FileError(backupPath, QCoreApplication::translate(
                                        "ListBackups", "Not a locked list: the file is no "
                                                       "OpenPGP message, and the list is locked"));
    if (!locked && !head.startsWith(ListFormat::Identifier))
        throw FileError(backupPath,
                        QCoreApplication::translate(
                            "ListBackups", "Not a list: the file does not begin with \"NRQ\""));
    if (!source.seek(0))
        throw FileError(backupPath,
                        QCoreApplication::translate("ListBackups", "Cannot read the file (%1)")
                            .arg(source.errorString()));
    const QString kept = keep(listPath, settings);

    // A list replaced keeps its permissions; a new one is its owner's only.
    SafeFile target(listPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                    SafeFile::Kind::List);
    QByteArray block(CountBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 n = source.read(block.data(), block.size());
        if (n < 0)
            throw FileError(backupPath,
                            QCoreApplication::translate("ListBackups", "Cannot read the file (%1)")
                                .arg(source.errorString()));
        if (n == 0)
            break;
        target.write(QByteArrayView(block.constData(), n));
    }
    target.commit();
    if (!kept.isEmpty())
        seal(kept);
}

} // namespace ListBackups

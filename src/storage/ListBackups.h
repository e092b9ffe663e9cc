#pragma once

#include "format/FileError.h"

class PassphraseSource;

#include <QDateTime>
#include <QString>

#include <vector>

// Where and how many earlier versions of a list are kept.
struct BackupSettings
{
    // Empty: the folder ".numira-backups" beside the list. Otherwise each list gets a
    // folder of its own in there, so that lists of the same name never share versions.
    QString folder;
    // Versions kept per list; 0 keeps none.
    int count = DefaultCount;

    static constexpr int DefaultCount = 10;
};

// A backup could not be written: the save that needed it did not happen.
class BackupError : public FileError
{
public:
    using FileError::FileError;
};

// Dated copies of a list file, made before a save replaces it: "keys.nrq" is kept as
// "keys.2026-12-16T10-42-07.nrq" (with "-2", "-3" ... after the time when several are
// made within a second). A folder made for them is its owner's only, and so is every
// backup once the save is done: a copy is written to a temporary name, its owner's only,
// put on the disk and only then given its name. Where it can, a backup is not a copy but
// a second name of the list file the save is about to replace (nothing to write); until
// the save has replaced the list, it is exactly as open as the list.
namespace ListBackups {

struct Backup
{
    QString path;
    QDateTime date; // when it was made
    qint64 size = 0;
    qint64 entries = 0; // names in it, read as a list is read; -1 when not read
    // A locked list's version is a copy of its locked file (an OpenPGP message): its
    // entries are counted only when its passphrase or key opens it.
    bool locked = false;
};

QString folderFor(const QString& listPath, const BackupSettings& settings);

// Keeps the file at listPath, as it is now, as the newest backup, then removes the
// oldest beyond settings.count. Returns the backup's path; nothing is kept (and an
// empty text returned) when count is 0 or no file is at listPath. Throws BackupError
// naming the list, with the backup or its folder and the cause in its reason; no part of a backup
// is left then, and the list file is never touched.
QString keep(const QString& listPath, const BackupSettings& settings);

// After the save that kept backupPath replaced the list: makes the backup its owner's
// only (a private copy where it belongs to someone else). Never throws: a backup that
// cannot be narrowed stays as open as the list it kept.
void seal(const QString& backupPath);

// What saves of the list killed while putting their file in its place left beside it
// (SafeFile::leftovers): a complete list newer than the list becomes its newest backup, so
// that restoring a backup offers it; the others are removed. Never throws: what cannot be
// moved or removed stays for the next time (the next save removes it).
void takeLeftovers(const QString& listPath, const BackupSettings& settings);
// The newest of those leftovers that takeLeftovers would keep as a version (a complete list
// newer than the list), for an opener that asks its user first; empty when there is none.
// putBack(listPath, it) makes it the list, and removes it with the other leftovers.
QString newerLeftover(const QString& listPath);
// Keeps that leftover as the list's newest version, dated when it was written, and removes
// it; returns the version's path. Throws BackupError as keep does: the leftover then stays.
QString keepLeftover(const QString& listPath, const QString& leftover,
                     const BackupSettings& settings);

// The backups of the list at listPath, newest first. A locked version is opened with
// `unlock` to count its entries; without one, or when it does not open it, its count is -1.
std::vector<Backup> list(const QString& listPath, const BackupSettings& settings,
                         PassphraseSource* unlock = nullptr);

// A backup given by its path, or by its file name in the list's backup folder; empty
// when it is neither.
QString find(const QString& listPath, const QString& nameOrPath, const BackupSettings& settings);

// Replaces the list file with the backup's bytes, keeping the list as it was as a backup
// first. The list keeps its permissions (a new one is its owner's only). A locked list
// (named so) takes a locked version as it is, and only that; a plain one only a plain one.
// Throws BackupError when the backup of the list cannot be written, FileError when the
// backup is no list of that kind or the list cannot be written; the list is then as it was.
void putBack(const QString& listPath, const QString& backupPath, const BackupSettings& settings);

} // namespace ListBackups

#pragma once

#include "cli/Output.h"
#include "exchange/EntryWriter.h"
#include "exchange/ListFile.h"
#include "storage/ListBackups.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <functional>
#include <optional>

// What every command gets, and the helpers more than one command needs. A command returns
// its exit status (NumiraCli::Status) and throws FileError naming the file and the reason
// for a failure, which the dispatch prints.
namespace NumiraCli {

struct Context
{
    QCommandLineParser& parser;
    QStringList args; // the positional arguments
    Printer& out;
    Printer& err;
    // Opens locked lists: --passphrase-fd, else the agent's pinentry.
    PassphraseSource& unlock;
    QString command; // the command's name, for its messages
};

// A list that the window would open, locked or not; a file without the identifier is
// refused here, since the window would show nothing of it. A newer complete list that a
// killed save left beside it is told of on standard error (noteNewerLeftover).
ListFileReader& openList(Context& c, std::optional<ListFileReader>& reader, const QString& path);

// How open a new file made from the list at path may be: no more than the list.
QFileDevice::Permissions newFileLimitFrom(const QString& path);

// Text of the command line as list text; nothing when the code page cannot hold it.
std::optional<QByteArray> listTextOf(const QString& text);

// --format, else the format the path's extension names; nothing when neither says.
// Throws FileError for a --format that names no format.
std::optional<EntryWriter::Format> formatOption(Context& c, const QString& fallbackPath);
QCommandLineOption formatOptionFor(const QString& values);

// Where the list's versions are and how many are kept: the settings file's BackupFolder
// and BackupCount, as the window keeps them, unless --backup-folder or --keep say
// otherwise; none with --no-backup. Throws FileError for a --keep that is no count or a
// settings file that cannot be read.
BackupSettings backupSettings(Context& c);
// --backup-folder; and --keep and --no-backup too, for a command that keeps a version.
void addBackupFolderOption(QCommandLineParser& p);
void addBackupOptions(QCommandLineParser& p);

// Runs replace, which puts a new file in the list's place, keeping the list as it was as
// a version first, as the window's saves do. A version that cannot be kept stops it
// before the list is touched (BackupError); when replace fails, its version is removed.
// A newer complete list a killed save left is kept first (keepNewerLeftover).
void replaceKeepingVersion(Context& c, const QString& list, const std::function<void()>& replace);

// A save of the list killed before it replaced the list can leave its complete, newer file
// beside it (ListBackups::newerLeftover); the window asks whether to use it, the command
// line cannot ask. A command that only reads the list says on standard error that it is
// there and how to make it the list. Before a command replaces the list it is kept as the
// list's newest version, said so with the version's path; when the versions kept could
// not hold it beside the list's own, or it cannot be kept, FileError stops the command
// before anything is written, and the file stays.
void noteNewerLeftover(Context& c, const QString& list);
void keepNewerLeftover(Context& c, const QString& list, const BackupSettings& settings);

} // namespace NumiraCli

/*
 * Holds the steps that commands share: opening a list, choosing a format, working out the backup
 * settings and replacing a list while keeping what it held. The parser, the printers and the
 * source of passphrases reach these steps through Context. The longest path is
 * replaceKeepingVersion, which takes its settings from backupSettings, has keepNewerLeftover store
 * what a cut-off save left, keeps the list itself, and only then runs the caller's replacement.
 * Failures are thrown rather than printed; only notes about leftovers go to the error printer.
 */
#include "cli/Command.h"

#include "exchange/ExchangeFormat.h"
#include "format/Cp1252.h"
#include "format/FileError.h"
#include "format/FileLocations.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace NumiraCli {

// The reader is built in the caller's optional, so the returned reference holds only while that
// optional keeps it. The identifier is checked before the leftover is noted, so a file that is no
// list gets the error alone.
ListFileReader& openList(Context& c, std::optional<ListFileReader>& reader, const QString& path)
{
    reader.emplace(path, RegularFile::Pipes::Allowed, &c.unlock);
    if (!reader->identifierRight())
        throw FileError(path, QStringLiteral("Not a list: the file does not begin with \"NRQ\""));
    noteNewerLeftover(c, path);
    return *reader;
}

QFileDevice::Permissions newFileLimitFrom(const QString& path)
{
    // Qt gives an empty set for a file that does not exist, and then no limit is applied. A list
    // with mode 0640 limits the new file to 0640.
    const QFileDevice::Permissions listPermissions = QFileInfo(path).permissions();
    return listPermissions == QFileDevice::Permissions() ? SafeFile::anyPermissions()
                                                         : listPermissions;
}

std::optional<QByteArray> listTextOf(const QString& text)
{
    return Cp1252::encode(text);
}

std::optional<EntryWriter::Format> formatOption(Context& c, const QString& fallbackPath)
{
    // A given --format decides alone: an unknown name throws even when the path's extension would
    // have named a format.
    if (c.parser.isSet(QStringLiteral("format"))) {
        const QString name = c.parser.value(QStringLiteral("format"));
        const auto format = ExchangeFormat::named(name);
        if (!format)
            throw FileError(name,
                            QStringLiteral("Unknown format: use csv, json, xlsx, ods or xml"));
        return format;
    }
    return ExchangeFormat::ofPath(fallbackPath);
}

QCommandLineOption formatOptionFor(const QString& values)
{
    return QCommandLineOption({QStringLiteral("f"), QStringLiteral("format")},
                              QStringLiteral("The file's format: %1.").arg(values),
                              QStringLiteral("format"));
}

namespace {
// The settings file the window reads: where it keeps its versions, and how many.
BackupSettings storedBackupSettings()
{
    const FileLocations places =
        FileLocations::choose(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // Settings an older version left where this one no longer looks still count, until
    // the window moves them.
    const QString path = QFileInfo::exists(places.settingsFile()) || places.oldSettings().isEmpty()
                             ? places.settingsFile()
                             : places.oldSettings();
    const StoredSettings stored = SettingsFile(path).load();
    BackupSettings settings;
    settings.folder = stored.backupFolder;
    // A negative count means that none is stored, so the default of BackupSettings stands.
    if (stored.backupCount >= 0)
        settings.count = stored.backupCount;
    return settings;
}
} // namespace

BackupSettings backupSettings(Context& c)
{
    // Options a command may not have: asked by the names given, not through isSet.
    const QStringList given = c.parser.optionNames();
    BackupSettings settings = storedBackupSettings();
    if (given.contains(QStringLiteral("backup-folder")))
        settings.folder = c.parser.value(QStringLiteral("backup-folder"));
    if (given.contains(QStringLiteral("keep"))) {
        bool ok = false;
        // toInt gives 0 for text that is no number, so ok is needed to tell "x" from a real 0.
        // This check comes before --no-backup, so "--keep x" throws even beside it, while "--keep
        // 5 --no-backup" ends with 0.
        settings.count = c.parser.value(QStringLiteral("keep")).toInt(&ok);
        if (!ok || settings.count < 0)
            throw FileError(c.parser.value(QStringLiteral("keep")),
                            QStringLiteral("--keep takes a number of versions, 0 or more"));
    }
    if (given.contains(QStringLiteral("no-backup")))
        settings.count = 0;
    return settings;
}

void addBackupFolderOption(QCommandLineParser& p)
{
    p.addOption({QStringLiteral("backup-folder"),
                 QStringLiteral("The folder of the versions; by default the one Numira.ini names "
                                "(BackupFolder), else .numira-backups beside the list."),
                 QStringLiteral("folder")});
}

void addBackupOptions(QCommandLineParser& p)
{
    addBackupFolderOption(p);
    p.addOption({QStringLiteral("keep"),
                 QStringLiteral("Versions kept per list; by default as Numira.ini says "
                                "(BackupCount), else 10."),
                 QStringLiteral("N")});
    p.addOption({QStringLiteral("no-backup"),
                 QStringLiteral("Replace LIST without keeping it as a version.")});
}

namespace {
QString writtenAt(const QString& leftover)
{
    return QFileInfo(leftover).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

void noteNewerLeftover(Context& c, const QString& list)
{
    const QString leftover = ListBackups::newerLeftover(list);
    if (leftover.isEmpty())
        return;
    // The values are filled in by one call, so a "%1" within a path stays as it is.
    c.err << QStringLiteral("numira-cli %1: a save of %2 cut off at %3 left a newer complete "
                            "list in %4; numira-cli restore %2 %4 makes it the list\n")
                 .arg(c.command, list, writtenAt(leftover), leftover);
}

void keepNewerLeftover(Context& c, const QString& list, const BackupSettings& settings)
{
    const QString leftover = ListBackups::newerLeftover(list);
    if (leftover.isEmpty())
        return;
    // The command keeps the list as a version too, and that one is newer: the oldest go.
    const int needed = RegularFile::exists(list) ? 2 : 1;
    // With the list present needed is 2, so a count of 0 or 1 stops here; with the list gone
    // needed is 1 and only 0 does. Nothing has been written at this point.
    if (settings.count < needed)
        throw FileError(
            list, QStringLiteral("a save cut off at %1 left a newer complete list in %2, and "
                                 "with %3 kept it would be lost: numira-cli restore %4 %2 makes "
                                 "it the list, --keep %5 keeps it as a version, and removing %2 "
                                 "drops it")
                      .arg(writtenAt(leftover), leftover,
                           settings.count == 0 ? QStringLiteral("no versions")
                                               : QStringLiteral("one version"),
                           list)
                      .arg(needed));
    // The time is read first, because keepLeftover may take the file away from this path.
    const QString when = writtenAt(leftover);
    const QString version = ListBackups::keepLeftover(list, leftover, settings);
    c.err << QStringLiteral("numira-cli %1: a save of %2 cut off at %3 left a newer complete "
                            "list; it is kept as the version %4, and numira-cli restore %2 %4 "
                            "makes it the list\n")
                 .arg(c.command, list, when, version);
    // Written out now, before the caller goes on to replace the list.
    c.err.flush();
}

void replaceKeepingVersion(Context& c, const QString& list, const std::function<void()>& replace)
{
    // The settings are worked out once, so the leftover and the list are kept in the same folder
    // under the same count. A throw from any step before the try leaves the list as it is.
    const BackupSettings settings = backupSettings(c);
    keepNewerLeftover(c, list, settings);
    const QString kept = ListBackups::keep(list, settings);
    // Only the version made from the list is removed on failure; one made from a leftover stays.
    // The exception goes on unchanged to the caller.
    try {
        replace();
    } catch (...) {
        // The list was not replaced: it is still the list, no version of the past.
        if (!kept.isEmpty())
            QFile::remove(kept);
        throw;
    }
    // An empty path means that keep made no version. Sealing waits until replace has succeeded,
    // since before that the version may still be removed.
    if (!kept.isEmpty())
        ListBackups::seal(kept);
}

} // namespace NumiraCli

#include "format/FileLocations.h"

#include "format/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QLatin1String SettingsName("Numira.ini");
const QLatin1String PortableMarker("portable");
const QLatin1String AppFolder("Numira/");

QString withSeparator(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

// An XDG base folder: the variable when it holds an absolute path, else the default
// under the home folder.
QString baseFolder(const QString& variable, const QString& home, const char* underHome)
{
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return withSeparator(variable);
    return withSeparator(home + QLatin1Char('/') + QLatin1String(underHome));
}

bool writable(const QString& folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

// A program folder that an install made: the one the package and `cmake --install`
// give the program (its documentation folder stands at the known place from it), or
// any folder under /usr, which no program writes to.
bool installed(const QString& programFolder)
{
    const QString folder = withSeparator(QFileInfo(programFolder).absoluteFilePath());
    if (folder.startsWith(QLatin1String("/usr/")))
        return true;
    return QFileInfo(folder + QLatin1String(NUMIRA_DOCDIR_FROM_PROGRAM)).isDir();
}

// Makes folder and the folders above it that are missing, each readable by its owner
// only. Leaves the first failure to the first file written there.
void makeFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    qsizetype next = 1;
    while (next >= 0) {
        next = clean.indexOf(QLatin1Char('/'), next + 1);
        const QString part = next < 0 ? clean : clean.left(next);
        if (QFileInfo(part).isDir())
            continue;
        if (::mkdir(QFile::encodeName(part).constData(), 0700) != 0 && errno != EEXIST)
            return;
    }
}
// Moves each working copy with its journal ("<name>.rev", "<name>.rev.journal") from
// folder to state, unless a live program holds its lock ("<name>.rev.lock") or state
// has the name already. Taking the lock clears a stale one.
void moveUnsaved(const QString& folder, const QString& state)
{
    const QString journalSuffix = QStringLiteral(".journal");
    const QFileInfoList journals =
        QDir(folder).entryInfoList({QStringLiteral("*.rev") + journalSuffix}, QDir::Files);
    for (const QFileInfo& journal : journals) {
        const QString work = journal.absoluteFilePath().chopped(journalSuffix.size());
        const QString name = QFileInfo(work).fileName();
        if (QFileInfo::exists(state + name) || QFileInfo::exists(state + journal.fileName()))
            continue;
        QLockFile lock(work + QStringLiteral(".lock"));
        if (!lock.tryLock(0))
            continue;
        if (QFileInfo::exists(work) && !QFile::rename(work, state + name))
            continue;
        if (!QFile::rename(journal.absoluteFilePath(), state + journal.fileName()))
            QFile::rename(state + name, work); // the pair stays together
    }
}
} // namespace

FileLocations::Environment FileLocations::Environment::fromProcess()
{
    Environment e;
    e.home = qEnvironmentVariable("HOME");
    if (e.home.isEmpty())
        e.home = QDir::homePath();
    e.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    e.stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    e.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    return e;
}

FileLocations FileLocations::inOneFolder(const QString& folder)
{
    FileLocations l;
    l.settingsFolder_ = withSeparator(QFileInfo(folder).absoluteFilePath());
    l.stateFolder_ = l.settingsFolder_;
    l.portable_ = true;
    return l;
}

FileLocations FileLocations::choose(const QString& programFolder, const Environment& environment)
{
    const QString program = withSeparator(QFileInfo(programFolder).absoluteFilePath());
    const bool isInstalled = installed(program);
    const bool marked = FilePaths::namesFile(program + PortableMarker) ||
                        (!isInstalled && FilePaths::namesFile(program + SettingsName));
    if (marked && writable(program))
        return inOneFolder(program);

    FileLocations l;
    l.settingsFolder_ = baseFolder(environment.configHome, environment.home, ".config") + AppFolder;
    l.stateFolder_ =
        baseFolder(environment.stateHome, environment.home, ".local/state") + AppFolder;
    // Where older versions kept their files: the per-user data folder when the program
    // folder was read-only, else beside the program.
    const QString dataFolder =
        baseFolder(environment.dataHome, environment.home, ".local/share") + AppFolder;
    l.oldFolders_ << dataFolder;
    if (isInstalled)
        l.oldFolders_ << program;
    if (!FilePaths::namesFile(l.settingsFile())) {
        for (const QString& folder : l.oldFolders_) {
            if (FilePaths::namesFile(folder + SettingsName)) {
                l.oldSettings_ = folder + SettingsName;
                break;
            }
        }
    }
    return l;
}

QString FileLocations::settingsFile() const
{
    return settingsFolder_ + SettingsName;
}

void FileLocations::prepare() const noexcept
{
    if (settingsFolder_.isEmpty())
        return;
    makeFolder(settingsFolder_);
    makeFolder(stateFolder_);
    for (const QString& folder : oldFolders_)
        moveUnsaved(folder, stateFolder_);
    if (oldSettings_.isEmpty() || QFileInfo::exists(settingsFile()))
        return;
    if (QFile::rename(oldSettings_, settingsFile()))
        return;
    if (QFile::copy(oldSettings_, settingsFile())) {
        QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(oldSettings_);
    }
}

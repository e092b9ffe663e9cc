/*
 * Gathers the program's path, its arguments and a folder it can write to into one value, testing
 * the folder by creating a file there.
 */
#include "app/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

namespace {
bool canWriteIn(const QString& dir)
{
    // QTemporaryFile replaces the XXXXXX with a unique ending and removes the file when `probe`
    // goes out of scope.
    QTemporaryFile probe(dir + QStringLiteral("/.numira-probe-XXXXXX"));
    return probe.open();
}
} // namespace

AppEnvironment AppEnvironment::fromApplication()
{
    AppEnvironment env;
    env.programPath = QCoreApplication::applicationFilePath();
    QByteArray self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink cuts a long path without an error, so a result that fills the whole buffer may be
    // incomplete; programFile then stays empty and programPath serves instead.
    if (n > 0 && n < self.size())
        env.programFile = self.left(n);
    env.programDir = folderFor(QCoreApplication::applicationDirPath());
    env.arguments = QCoreApplication::arguments().mid(1);
    return env;
}

QString AppEnvironment::folderFor(const QString& programFolder)
{
    QString dir = programFolder;
    if (!canWriteIn(dir)) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(dir);
    }
    return QDir(dir).absolutePath() + QLatin1Char('/');
}

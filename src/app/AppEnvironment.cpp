/*
 * Gathers the program's own path, folder, file places and arguments into one value;
 * fromApplication() adds the exact path bytes to what forProgram() builds.
 */
#include "app/AppEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

AppEnvironment AppEnvironment::fromApplication()
{
    AppEnvironment env =
        forProgram(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QByteArray self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink cuts a long path without an error, so a result that fills all 4096 bytes counts as
    // unknown.
    if (n > 0 && n < self.size())
        env.programFile = self.left(n);
    return env;
}

AppEnvironment AppEnvironment::forProgram(const QString& programPath, const QStringList& arguments)
{
    AppEnvironment env;
    env.programPath = programPath;
    env.programDir = QFileInfo(programPath).absolutePath() + QLatin1Char('/');
    env.locations = FileLocations::choose(env.programDir);
    env.locations.prepare();
    env.arguments = arguments;
    return env;
}

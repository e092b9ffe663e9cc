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
    if (n > 0 && n < self.size())
        env.programFile = self.left(n);
    QString dir = QCoreApplication::applicationDirPath();
    if (!canWriteIn(dir)) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(dir);
    }
    env.programDir = QDir(dir).absolutePath() + QLatin1Char('/');
    env.arguments = QCoreApplication::arguments().mid(1);
    return env;
}

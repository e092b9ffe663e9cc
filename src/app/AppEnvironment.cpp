#include "app/AppEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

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
    QString dir = QCoreApplication::applicationDirPath();
    if (!canWriteIn(dir)) {
        dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(dir);
    }
    env.programDir = QDir(dir).absolutePath() + QLatin1Char('/');
    env.arguments = QCoreApplication::arguments().mid(1);
    return env;
}

/*
 * Resolves key paths: with "\a" open, "b\\c" gives "\a\b\c", while "\b" gives "\b".
 */
#include "settings/Registry.h"

#include <QStringList>

QString Registry::resolveKeyPath(const QString& openPath, const QString& path)
{
    const QString base = path.startsWith('\\') ? QString() : openPath;
    const QStringList names = (base + '\\' + path).split('\\', Qt::SkipEmptyParts);
    return '\\' + names.join('\\');
}

#pragma once

#include "support/TempDir.h"

#include <QByteArray>
#include <QDirIterator>
#include <QList>
#include <QString>
#include <QStringList>

// Every file under folder whose bytes hold one of the texts, as "path: text": where a
// locked list's plain text reached the disk.
inline QStringList filesHolding(const QString& folder, const QList<QByteArray>& texts)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = TempDir::read(path);
        for (const QByteArray& text : texts)
            if (bytes.contains(text))
                found << path + ": " + QString::fromLatin1(text);
    }
    return found;
}

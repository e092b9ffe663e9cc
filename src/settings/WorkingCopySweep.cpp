/*
 * Clears a folder of leftover working copies in one pass over the files directly in it, sparing
 * the one path the caller names.
 */
#include "settings/WorkingCopySweep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void WorkingCopySweep::run(const QString& folder, const QString& keep) noexcept
{
    try {
        // Both paths are made absolute and cleaned the same way, so a relative keep still matches;
        // an empty one spares nothing.
        const QString kept =
            keep.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(keep).absoluteFilePath());
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        for (const QFileInfo& entry : entries) {
            if (entry.fileName().endsWith(QLatin1String(".nrq.rev"), Qt::CaseInsensitive) &&
                QDir::cleanPath(entry.absoluteFilePath()) != kept)
                QFile::remove(entry.absoluteFilePath());
        }
    } catch (...) {
        // Out of memory while listing: the copies stay for the next run to remove.
    }
}

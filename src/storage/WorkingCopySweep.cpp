#include "storage/WorkingCopySweep.h"

#include "storage/ChangeJournal.h"
#include "storage/WorkingCopyLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

void WorkingCopySweep::run(const QString& folder, const QString& keep) noexcept
{
    try {
        const QString kept =
            keep.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(keep).absoluteFilePath());
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        QSet<QString> names;
        for (const QFileInfo& entry : entries)
            names.insert(entry.fileName());
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            const QString path = QDir::cleanPath(entry.absoluteFilePath());
            if (path == kept)
                continue;
            const bool workingCopy =
                name.endsWith(QLatin1String(".nrq.rev"), Qt::CaseInsensitive) ||
                (name.endsWith(QLatin1String(".rev"), Qt::CaseInsensitive) &&
                 names.contains(QFileInfo(WorkingCopyLock::lockPathFor(path)).fileName()));
            if (workingCopy) {
                const WorkingCopyLock::Result lock = WorkingCopyLock::take(path);
                if (lock.outcome != WorkingCopyLock::Outcome::Taken)
                    continue;
                // Unsaved work of a program that ended without closing its list stays for
                // the user to restore or discard.
                const QString journal = ChangeJournal::pathFor(path);
                if (ChangeJournal::holdsUnsavedWork(journal))
                    continue;
                QFile::remove(journal);
                QFile::remove(path); // the lock goes with `lock`, after the copy
                continue;
            }
            if (name.endsWith(ChangeJournal::SealedSuffix, Qt::CaseInsensitive)) {
                // A locked list's journal stands alone; one that holds nothing to restore
                // goes, unless a live program writes it.
                const WorkingCopyLock::Result lock = WorkingCopyLock::take(path);
                if (lock.outcome == WorkingCopyLock::Outcome::Taken &&
                    !ChangeJournal::holdsUnsavedWork(path))
                    QFile::remove(path);
                continue;
            }
            if (name.endsWith(QString(ChangeJournal::SealedSuffix) + QLatin1String(".closed"),
                              Qt::CaseInsensitive)) {
                // The mark of a list closed locked goes with its journal.
                if (!QFileInfo::exists(path.chopped(int(QStringLiteral(".closed").size()))))
                    QFile::remove(path);
                continue;
            }
            if (name.endsWith(QLatin1String(".rev.journal"), Qt::CaseInsensitive)) {
                // A journal whose working copy is gone holds nothing to restore.
                const QString work = path.chopped(int(QStringLiteral(".journal").size()));
                if (!names.contains(QFileInfo(work).fileName()) && work != kept &&
                    WorkingCopyLock::take(work).outcome == WorkingCopyLock::Outcome::Taken)
                    QFile::remove(path);
                continue;
            }
            const QString work = WorkingCopyLock::workPathOfLock(path);
            if (!work.isEmpty() && !names.contains(QFileInfo(work).fileName()) && work != kept) {
                // Taking a lock whose copy is gone and giving it back removes it, unless
                // a live program holds it.
                WorkingCopyLock::take(work);
            }
        }
    } catch (...) {
        // Out of memory while listing: the copies stay for the next run to remove.
    }
}

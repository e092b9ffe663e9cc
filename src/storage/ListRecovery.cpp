#include "storage/ListRecovery.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListFormat.h"
#include "format/RegularFile.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/WorkingCopyLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

std::vector<ListRecovery::Recoverable> ListRecovery::find(const QString& folder) noexcept
{
    std::vector<Recoverable> found;
    try {
        const QFileInfoList journals =
            QDir(folder).entryInfoList({QStringLiteral("*.journal")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo& info : journals) {
            const QString journal = info.absoluteFilePath();
            const QString work = journal.chopped(int(QStringLiteral(".journal").size()));
            if (!work.endsWith(QLatin1String(".rev"), Qt::CaseInsensitive) ||
                !FilePaths::namesFile(work))
                continue;
            // A copy a live program holds is that program's; the lock is given back below.
            const WorkingCopyLock::Result lock = WorkingCopyLock::take(work);
            if (lock.outcome != WorkingCopyLock::Outcome::Taken)
                continue;
            const ChangeJournal::Summary summary = ChangeJournal::summarize(journal);
            if (!summary.foreign && summary.unsavedChanges == 0)
                continue;
            Recoverable copy;
            copy.workPath = work;
            copy.journalPath = journal;
            copy.listPath = summary.listPath;
            copy.untitled = summary.untitled;
            copy.changes = summary.unsavedChanges;
            copy.lastChange = summary.lastChange;
            copy.readable = summary.readable;
            copy.problem = summary.problem;
            found.push_back(copy);
        }
        std::stable_sort(
            found.begin(), found.end(),
            [](const Recoverable& a, const Recoverable& b) { return a.lastChange < b.lastChange; });
    } catch (...) {
        // Out of memory while listing: nothing is offered, nothing is lost.
    }
    return found;
}

void ListRecovery::discard(const Recoverable& copy) noexcept
{
    const WorkingCopyLock::Result lock = WorkingCopyLock::take(copy.workPath);
    if (lock.outcome != WorkingCopyLock::Outcome::Taken)
        return;
    QFile::remove(copy.journalPath);
    if (FilePaths::namesFile(copy.workPath))
        QFile::remove(copy.workPath);
}

ListRecovery::Result ListRecovery::restore(ListDocument& doc, const Recoverable& copy)
{
    WorkingCopyLock::Result lock = WorkingCopyLock::take(copy.workPath);
    if (lock.outcome == WorkingCopyLock::Outcome::HeldByOther)
        throw FileError(
            copy.workPath,
            QCoreApplication::translate("ListDocument", "Another window is working on this copy"));
    const ChangeJournal::Contents contents = ChangeJournal::read(copy.journalPath);
    if (!contents.readable)
        throw FileError(copy.journalPath, QCoreApplication::translate(
                                              "ListDocument", "The changes cannot be restored: %1")
                                              .arg(contents.problem));
    {
        // Checked before the open list is let go.
        QFile probe(copy.workPath);
        RegularFile::openForReading(probe);
    }

    doc.CloseWorkingCopy();
    if (!FilePaths::sameFile(doc.WorkPath(), copy.workPath))
        doc.log_.remove();
    doc.slot_.adopt({copy.workPath, std::move(lock.lock)});
    doc.resetEntries();
    const ChangeJournal::Header& header = contents.header;
    doc.currentPath_ = header.listPath;
    doc.untitled_ = header.untitled;
    doc.identifier_ = ListFormat::Identifier.toByteArray();

    Result result;
    qint64 soundEnd = contents.headerEnd;
    doc.replaying_ = true;
    doc.scanBase(header.baseSize, header.baseLastByte);
    if (doc.work().WorkSize() < header.baseSize)
        result.complete = false;
    for (const ChangeJournal::Record& r : contents.records) {
        if (!result.complete)
            break;
        if (!doc.apply({r.kind, r.payload})) {
            result.complete = false;
            break;
        }
        soundEnd = r.end;
        if (r.kind == ChangeJournal::Kind::Saved)
            result.changes = 0;
        else if (ChangeJournal::isChange(r.kind))
            ++result.changes;
    }
    doc.replaying_ = false;
    if (contents.damaged)
        result.complete = false;
    if (!result.complete)
        result.note = QCoreApplication::translate(
                          "ListDocument",
                          "%1 was not closed properly and its record of changes is damaged: "
                          "%n change(s) restored, any after them are lost.",
                          nullptr, result.changes)
                          .arg(doc.currentPath_);
    doc.listPermissions_ = QFileInfo::exists(doc.currentPath_)
                               ? QFileInfo(doc.currentPath_).permissions()
                               : QFileDevice::Permissions();
    doc.rememberListFile();
    doc.edited_ = true;
    doc.log_.resume(copy.journalPath, soundEnd);
    emit doc.stateChanged();
    return result;
}

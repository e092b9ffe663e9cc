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
            // Damage keeps a journal too: what it held is for the user to let go.
            if (!summary.foreign && !summary.damaged && summary.unsavedChanges == 0)
                continue;
            Recoverable copy;
            copy.workPath = work;
            copy.journalPath = journal;
            copy.listPath = summary.listPath;
            copy.untitled = summary.untitled;
            copy.changes = summary.unsavedChanges;
            copy.lastChange = summary.lastChange;
            copy.readable = summary.readable;
            copy.foreign = summary.foreign;
            copy.lost = summary.lost;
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

// The records of a journal made on the list again, in order, past any damage.
struct ListRecovery::Replay
{
    using Kind = ChangeJournal::Kind;

    ListDocument& doc;
    qint64 accountedTo = 0; // the working copy's bytes that the records account for
    char lastByte = '\0';   // the last of them as it stood before any later append
    int changes = 0;
    int lost = 0;

    Replay(ListDocument& d, const ChangeJournal::Header& header) : doc(d)
    {
        doc.scanBase(header.baseSize, header.baseLastByte);
        if (doc.work().WorkSize() < header.baseSize)
            ++lost; // the working copy lost bytes the journal relies on
        accountedTo = std::min(header.baseSize, doc.work().WorkSize());
        lastByte = header.baseLastByte;
    }

    // Where the next append began: on the end byte, else after the last byte.
    qint64 nextFrom() const
    {
        return accountedTo > 0 && lastByte == ListFormat::EndByte ? accountedTo - 1 : accountedTo;
    }

    bool apply(const ChangeRecord& record)
    {
        if (!doc.apply(record))
            return false;
        if (record.kind == Kind::Append)
            if (const auto change = record.decode()) {
                accountedTo = std::get<ChangeRecord::Append>(*change).to;
                lastByte = ListFormat::EndByte;
            }
        return true;
    }

    void record(const ChangeJournal::Contents& contents, std::size_t i)
    {
        const ChangeJournal::Record& r = contents.records[i];
        if (r.lostBefore > 0) {
            lost += r.lostBefore;
            recoverAppends(contents, i);
        }
        if (!apply({r.kind, r.payload})) {
            ++lost; // a record that does not fit the list: damage the checksum missed
            return;
        }
        if (r.kind == Kind::Saved) {
            changes = 0;
            lost = 0;
        } else if (ChangeJournal::isChange(r.kind)) {
            ++changes;
        }
    }

    // Appends whose records damage took: their bytes stand in the working copy up to the
    // next recorded append, whose first byte overwrote their end byte. Made again as one,
    // before the records after the damage, which may name their entries.
    void recoverAppends(const ChangeJournal::Contents& contents, std::size_t i)
    {
        for (std::size_t k = i; k < contents.records.size(); ++k) {
            const ChangeRecord next{contents.records[k].kind, contents.records[k].payload};
            if (next.kind != Kind::Append)
                continue;
            const auto change = next.decode();
            if (!change)
                return;
            const qint64 from = nextFrom();
            const qint64 to = std::get<ChangeRecord::Append>(*change).from + 1;
            const QByteArrayView bytes = doc.work().bytes();
            if (to - 1 <= from || to > bytes.size())
                return;
            const ChangeRecord::Append found{
                from, to, true, false, ChangeJournal::checksumOf(bytes.sliced(from, to - from - 1))};
            if (apply(ChangeRecord::of(found))) {
                ++changes;
                lost = std::max(0, lost - 1);
            }
            return;
        }
    }

    void end(int lostAtEnd)
    {
        lost += lostAtEnd;
        // Bytes after the last recorded append were never a change the list took (an
        // import killed part-way): they go, and the byte they overwrote comes back.
        if (accountedTo > 0 && doc.work().WorkSize() > accountedTo)
            doc.slot_.copy().RollBack(accountedTo, lastByte);
    }
};

namespace {
QString noteOf(const QString& listPath, const ListRecovery::Result& result, bool nameLost)
{
    QString note = QCoreApplication::translate("ListDocument",
                                               "%1 was not closed properly and its record of "
                                               "changes is damaged: %n change(s) restored,",
                                               nullptr, result.changes)
                       .arg(listPath) +
                   QLatin1Char(' ') +
                   QCoreApplication::translate("ListDocument", "%n lost.", nullptr, result.lost);
    if (nameLost)
        note += QLatin1Char(' ') +
                QCoreApplication::translate("ListDocument",
                                            "The list's name could not be read: save it under "
                                            "a name of your choice.");
    return note;
}
} // namespace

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

    Replay replay(doc, header);
    doc.replaying_ = true;
    for (std::size_t i = 0; i < contents.records.size(); ++i)
        replay.record(contents, i);
    replay.end(contents.lostAtEnd);
    doc.replaying_ = false;

    Result result;
    result.changes = replay.changes;
    result.lost = replay.lost;
    result.complete = replay.lost == 0 && !contents.headerRecovered;
    if (!result.complete)
        result.note = noteOf(doc.currentPath_, result, contents.headerRecovered);
    doc.listPermissions_ = QFileInfo::exists(doc.currentPath_)
                               ? QFileInfo(doc.currentPath_).permissions()
                               : QFileDevice::Permissions();
    doc.rememberListFile();
    doc.edited_ = true;
    doc.log_.resume(copy.journalPath, contents.soundBytes, contents.version);
    emit doc.stateChanged();
    return result;
}

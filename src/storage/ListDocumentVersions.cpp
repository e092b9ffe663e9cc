// A version kept by a save put back as the open list, and a copy of the list saved.
#include "storage/ListDocument.h"

#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/MemoryFile.h"
#include "format/RegularFile.h"
#include "storage/ListSaver.h"
#include "storage/SealedJournal.h"

#include <QFile>

#include <array>

#include <unistd.h>

bool ListDocument::restoreBackup(const QString& backupPath, const Progress& progress,
                                 PassphraseSource* ask)
{
    const QString listPath = currentPath_;
    const bool untitled = untitled_;
    QByteArray head;
    {
        QFile probe(backupPath);
        RegularFile::openForReading(probe);
        head = probe.read(8192); // enough for LockedFile::looksLocked
    }
    // A version goes back only as the kind it is a copy of: a locked list's are copies of
    // its locked file and open only in memory, never as plain text under a locked name.
    const bool locked = LockedFile::looksLocked(head);
    if (locked != locking_.isLocked())
        throw FileError(backupPath,
                        locked ? tr("the version is locked and the open list is not")
                               : tr("the version is plain text and the open list is locked"));
    if (!locked) {
        // A file that is no list is refused before the open list is let go.
        if (!head.startsWith(ListFormat::Identifier))
            return false;
        if (!openCopy(backupPath, listPath, progress))
            return false;
        untitled_ = untitled;
        startJournal();
    } else {
        if (!ask)
            throw LockError(backupPath, LockError::Reason::Cancelled);
        // Decrypted in full, and its plain text found a list, before the open list goes.
        auto plain = std::make_unique<MemoryFile>(listPath);
        HeldPassphrase held(*ask); // the journal's key is locked with the same passphrase
        const Lock lock = LockedFile::open(backupPath, plain->fd(), held);
        std::array<char, 3> start{};
        if (::pread(plain->fd(), start.data(), start.size(), 0) != qsizetype(start.size()) ||
            QByteArrayView(start.data(), start.size()) != ListFormat::Identifier)
            return false;
        const QFileDevice::Permissions permissions = listPermissions_;
        if (!takeOver(listPath, permissions, [&] { slot_.adoptMemory(std::move(plain)); }))
            return false;
        untitled_ = untitled;
        locking_ = {lock, ask};
        // The version is no file of the list's own: the journal keeps it, sealed.
        SealedJournal::start(*this, held, QString());
    }
    keep(ChangeRecord::of(ChangeRecord::Replaced{}));
    edited_ = true;
    emit stateChanged();
    return true;
}

void ListDocument::saveCopy(const QString& path, const Progress& progress)
{
    ListSaver(*this).Save(path, progress);
}

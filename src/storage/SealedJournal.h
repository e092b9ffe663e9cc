#pragma once

#include "storage/ListRecovery.h"

#include <QString>

#include <memory>

class ListDocument;
class MemoryFile;
class PassphraseSource;

// The journal of a locked list: a ChangeJournal sealed with a key of its own, made at
// random for each journal and kept in its header locked as the list is, so that only the
// list's passphrase or keys open it. It stands in the state folder like any journal, as
// "<list's file name>.sealed" (".<n>.sealed" while a live program holds that one or it
// waits with unsaved changes), and holds no text of the list in clear.
//
// A restore (ListRecovery::restore with a passphrase source) rebuilds the list from the
// locked file it began on, or from the list itself when the journal holds it: that is the
// case once the locked file was replaced by a save, and when the list was locked while
// open. Anything that fails here leaves the list open and editable: the journal then says
// once that changes are no longer recorded (ListDocument::journalFailed).
class SealedJournal
{
public:
    // Starts the journal of doc's open locked list, its key locked as doc.locking() says
    // (ask gives a passphrase lock's passphrase). baseFile: the locked file whose plain
    // text the working copy is; empty when there is none, and the list goes into the
    // journal with the rows, names and fields as they stand.
    static void start(ListDocument& doc, PassphraseSource& ask, const QString& baseFile);
    // The list is about to be written locked to path. When that is its own path and its
    // working copy is still on the disk (a plain list just locked), its plain text is copied
    // into memory here, for afterSave to make it the working copy; else null. FileError when
    // memory cannot hold it: the save fails then, before anything is replaced.
    static std::unique_ptr<MemoryFile> intoMemory(ListDocument& doc, const QString& path);
    // The locked file at path is about to be replaced by a save: when the journal began on
    // its plain text, that text goes into the journal first, as the file will not hold it.
    static void beforeReplacing(ListDocument& doc, const QString& path) noexcept;
    // The list was just written to path, which holds all of it now. A save under the list's
    // own path keeps a journal running for the lock it was written with, with no gap:
    // - locked: a plain list's journal and its working copy leave the disk (the working copy
    //   is `plain` from then on, see intoMemory), and a sealed journal is started; so is one
    //   for a new lock, and the journal of the lock before goes;
    // - plain: the sealed journal goes, a working copy in memory moves onto the disk, and a
    //   plain journal beside it records from then on.
    // A journal that cannot be started says so (ListDocument::journalFailed).
    static void afterSave(ListDocument& doc, const QString& path,
                          std::unique_ptr<MemoryFile> plain = {}) noexcept;
    // The lock changed (ListDocument::setLocking): the journal's key is locked the old way,
    // so the next save starts a new journal.
    static void lockChanged(ListDocument& doc) noexcept;

    // Sets the open locked list aside, as locking the window does: every change goes to the
    // disk, the plain text leaves memory (no list is open afterwards; the path stays) and
    // the journal stays, held by this program. Returns what ListRecovery::restore takes to
    // bring the list back as it was, unsaved changes included, exactly as after a power
    // cut. FileError when the journal cannot hold the changes (it failed): the list is then
    // left open.
    static ListRecovery::Recoverable setAside(ListDocument& doc);
};

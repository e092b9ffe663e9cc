#pragma once

#include "storage/ListRecovery.h"

#include <QString>

class ListDocument;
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
    // The locked file at path is about to be replaced by a save: when the journal began on
    // its plain text, that text goes into the journal first, as the file will not hold it.
    static void beforeReplacing(ListDocument& doc, const QString& path) noexcept;
    // The list was just written to path. A save under the list's own path keeps a journal
    // running for the lock it was written with: one made for an earlier lock (or none, as
    // after locking a plain list) is started anew; a save without a lock ends the sealed one.
    static void afterSave(ListDocument& doc, const QString& path) noexcept;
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

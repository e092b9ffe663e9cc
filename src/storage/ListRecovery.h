#pragma once

#include "storage/ChangeJournal.h"

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>
#include <vector>

class ListDocument;
class PassphraseSource;
class SealingKey;
struct Lock;

// What a program that ended without closing its list (a crash, a power cut) left behind:
// the working copy and its journal (ChangeJournal), or a locked list's sealed journal
// alone (SealedJournal). find lists them at the next start, discard lets them go, restore
// rebuilds the list from them.
class ListRecovery
{
public:
    // A working copy that no live program holds, left with unsaved changes.
    struct Recoverable
    {
        QString workPath;
        QString journalPath;
        QString listPath; // the list's path; for a list never saved, its provisional one
        bool untitled = false;
        int changes = 0;      // unsaved changes recorded
        QDateTime lastChange; // invalid when unknown
        bool readable = true; // false: nothing can be restored (see foreign)
        bool foreign = false; // a journal of another version
        int lost = 0;         // unsaved changes damage took, as far as can be told
        QString problem;      // what is wrong with the journal, if anything
        bool sealed = false;  // a locked list's: restored with its passphrase or keys
        // The program closed with the list locked and kept its changes (keepForNextStart):
        // nothing went wrong.
        bool closedLocked = false;
        // A journal this program set aside (SealedJournal::setAside) is held by it meanwhile.
        std::shared_ptr<QLockFile> heldLock;
    };
    // What the journal at journalPath offers, as its summary tells.
    static Recoverable describe(const QString& journalPath, const ChangeJournal::Summary& summary);
    // The recoverable working copies in folder, oldest change first. Never throws.
    static std::vector<Recoverable> find(const QString& folder) noexcept;
    // Removes a recoverable working copy and its journal, unless a live program holds it:
    // only when the user chose to.
    static void discard(const Recoverable& copy) noexcept;
    // The program closes while the locked list of this sealed journal is set aside: its
    // changes wait for the next start, which finds them closedLocked, until they are
    // restored or discarded. Never throws; unmarked, they are offered as after a crash.
    static void keepForNextStart(const Recoverable& copy) noexcept;

    struct Result
    {
        int changes = 0;      // unsaved changes restored
        int lost = 0;         // unsaved changes damage took, as far as can be told
        bool complete = true; // false: the journal was damaged
        QString note;         // for the user when not complete
    };
    // Makes the recoverable working copy doc's open list, with the rows, names, applied
    // fields, additions and deletions recorded, marked edited; the rows are read as well
    // (no Scan after it). A damaged journal gives every change it still holds whole, and
    // says how many came back and how many were lost; appends whose records damage took
    // are found again from their bytes in the working copy where a later append tells
    // where they end, or where an append's record begins past the bytes accounted for.
    // A record met again (an append of bytes accounted for, rows put back for an entry that
    // has one, or, sealed, for an entry whose bytes damage took) is refused as damage, so no
    // entry stands twice and none shows without its bytes. The bytes of an append that
    // was never recorded (killed part-way) are cut off the working copy. Throws FileError when the
    // copy is held by a live program, cannot be read, has a journal of another version or one of
    // which nothing can be read; the open list is then as it was.
    static Result restore(ListDocument& doc, const Recoverable& copy);
    // The same for a sealed journal too: its key opens with the list's passphrase (asked
    // from passphrases, LockedFile::Tries times) or keys, then the list it began on is read
    // (from the journal, or from the locked file, which the same answer opens) and the
    // changes made on it again; the list stays locked as it was, in memory only. The
    // journal goes on recording. Throws LockError when the key does not open (wrong
    // passphrase, no key) and FileError when the locked file is not the one the journal
    // began on; the journal is kept then, and the open list is as it was.
    static Result restore(ListDocument& doc, const Recoverable& copy,
                          PassphraseSource& passphrases);
    // The same with the sealed journal's key already opened, and the lock it opened with
    // (how): GnuPG is asked nothing more unless the journal does not hold the list it began
    // on, whose locked file is then opened with passphrases. The checks that read sealed
    // journals without GnuPG come in here.
    static Result restore(ListDocument& doc, const Recoverable& copy, SealingKey key,
                          const Lock& how, PassphraseSource& passphrases);

private:
    struct Replay;
    struct Sealed;
    static Result replay(ListDocument& doc, const Recoverable& copy,
                         ChangeJournal::Contents& contents);
};

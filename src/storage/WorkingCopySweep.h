#pragma once

#include <QString>

// Removes the working copies that no running program holds any more: those left by
// a program that ended without removing them (a crash), and those of earlier runs.
class WorkingCopySweep
{
public:
    // Deletes the regular files directly in folder that are working copies no live
    // program holds, except the file keep. A working copy is a name ending in ".nrq.rev"
    // in any letter case, or any name ending in ".rev" with its lock file beside it
    // (WorkingCopyLock), whatever the list's extension. Its lock is taken first, so a
    // copy a live program holds stays; a crashed program's lock is taken over. Lock
    // files whose working copy is gone are removed too, unless a live program holds
    // them. A working copy whose journal (ChangeJournal) holds unsaved changes, or cannot be
    // read as a journal of this version, stays for the user to restore or discard; the
    // journal of a copy that goes goes with it, and so does one whose copy is gone. A
    // locked list's sealed journal ("<name>.sealed") that no live program holds goes when it
    // holds nothing to restore, and stays like such a copy otherwise. Nothing
    // else is touched: no folders, no links, no names with more after ".rev" but
    // ".journal". Failures are ignored; this only tidies up.
    static void run(const QString& folder, const QString& keep = {}) noexcept;
};

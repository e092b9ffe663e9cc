#pragma once

#include "entries/EntryTable.h"
#include "storage/ChangeRecord.h"

class ListDocument;

// Makes the change a ChangeRecord holds on the open list: the one place where a change
// reaches the entries, the rows and the overlay, for a live change and for its replay
// after a crash alike. A record that does not fit the list as it stands (an entry that
// does not exist, rows that are not there, appended bytes that do not match their sum) is
// refused, and nothing changes.
class ChangeApplier
{
public:
    // An append's entries are those in names, each with its tag `shift` bytes before where
    // the working copy holds its first field (0: none), emptied as they get their rows;
    // without names they are read from the appended bytes, which must match their sum.
    static bool apply(ListDocument& doc, const ChangeRecord& record, EntryTable* names = nullptr,
                      qint64 shift = 0);

private:
    struct Applier;
};

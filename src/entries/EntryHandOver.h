#pragma once

#include "format/EntryRecord.h"

#include <QByteArray>

// The five texts through which the add-entry dialog hands a new entry to the main
// window, already in the list's code page.
struct EntryHandOver
{
    QByteArray EntryProgram;
    QByteArray EntryCompany;
    QByteArray EntryOS;
    QByteArray EntryVersion;
    QByteArray EntrySerial;

    // The four fields as the entry's record.
    EntryRecord record() const
    {
        return EntryRecord(EntrySerial, EntryCompany, EntryOS, EntryVersion);
    }
};

#pragma once

#include "entries/EditOverlay.h"
#include "entries/EntryListModel.h"
#include "entries/EntryTable.h"
#include "entries/ReadUpTo.h"
#include "format/EntryRecord.h"
#include "storage/WorkingCopySlot.h"

#include <QByteArrayView>

#include <vector>

// The open list's fields as they are read for showing, finding and sorting: a cell of the
// lists, an entry's fields, a search through every field, a sort by a field column. Fields
// that Apply stored come from the overlay, the rest from the working copy's map. Reading the
// map makes its pages resident, so of a large list they are given back as it is read: a
// list browsed, searched or sorted for a while leaves no copy of its file in memory.
class ListFields
{
public:
    ListFields(WorkingCopySlot& slot, const EntryTable& entries, const EditOverlay& overlay)
        : slot_(slot), entries_(entries), overlay_(overlay)
    {
    }

    // The list's bytes for a cell being painted, where nothing can be asked or shown: empty
    // when no working copy is open or it cannot be read (sorting or saving then tells why).
    QByteArrayView cellBytes();
    // See ListDocument::readEntry.
    EntryRecord readEntry(EntryId id, qsizetype limit, bool* cut);
    // See ListDocument::findInAllFields.
    std::vector<EntryId> findInAllFields(const std::vector<EntryId>& rows, QByteArrayView text);
    // Sorts rows by a field column, every row's field read once, forward through the map.
    // Throws FileError when the working copy cannot be read.
    void sortRows(EntryListModel& rows, EntryColumn column, bool ascending);

private:
    // Gives the map's pages back as a reading that goes forward through them passes them.
    ReadUpTo giveBackAsRead();

    WorkingCopySlot& slot_;
    const EntryTable& entries_;
    const EditOverlay& overlay_;
    unsigned cellsRead_ = 0; // through the map, counted to give its pages back now and then
};

#include "storage/ListFields.h"

#include "entries/EntrySearch.h"
#include "format/FileError.h"

#include <algorithm>
#include <array>

namespace {
// From this size on, the working copy's pages read through its map are given back: reading
// them again costs a page fault per page, but a few hundred MB of memory are worth more.
constexpr qint64 GiveBackMapFrom = qint64(256) << 20;
// Cells are read through the map at scattered places, and each read maps the page cache's
// whole folio there; a large list browsed for a while would hold most of its file in the
// program's memory. Its map's pages are given back after this many cells (about a few
// screens' worth).
constexpr unsigned CellsBetweenGiveBacks = 512;
} // namespace

QByteArrayView ListFields::cellBytes()
{
    WorkingCopy& work = slot_.copy();
    if (!work.isOpen())
        return {};
    // Given back, not unmapped: views taken before stay valid.
    if (++cellsRead_ % CellsBetweenGiveBacks == 0 && work.WorkSize() >= GiveBackMapFrom)
        work.releaseMapBefore(work.WorkSize());
    try {
        return work.bytes();
    } catch (const FileError&) {
        return {};
    }
}

EntryRecord ListFields::readEntry(EntryId id, qsizetype limit, bool* cut)
{
    if (cut)
        *cut = false;
    if (const EntryRecord* record = overlay_.find(id))
        return *record;
    const qint64 tag = entries_.tag(id);
    if (tag <= 0)
        return {};
    // Mostly one small read: clicking through a large list would otherwise keep every page
    // of the map it touched resident. An entry longer than the read is read through the map.
    WorkingCopy& work = slot_.copy();
    std::array<char, 4096> head;
    const qint64 got = work.readBlock(tag, head.data(), qint64(head.size()));
    const QByteArrayView read(head.data(), qsizetype(got));
    const qint64 fieldsEnd = WorkingCopy::entryEnd(read, 0);
    if (fieldsEnd < read.size() || got < qint64(head.size()))
        return EntryRecord::split(read.first(fieldsEnd), limit, cut);
    const qint64 end = work.entryEnd(tag);
    const QByteArrayView bytes = work.bytes();
    const qint64 from = std::min<qint64>(tag, bytes.size());
    return EntryRecord::split(bytes.sliced(from, end - from), limit, cut);
}

std::vector<EntryId> ListFields::findInAllFields(const std::vector<EntryId>& rows,
                                                 QByteArrayView text)
{
    WorkingCopy& work = slot_.copy();
    const bool giveBack = work.WorkSize() >= GiveBackMapFrom;
    std::vector<EntryId> found = EntrySearch::findInAllFields(
        entries_, rows, overlay_, work.bytes(), text, giveBack ? giveBackAsRead() : ReadUpTo());
    if (giveBack)
        work.releaseMap();
    return found;
}

void ListFields::sortRows(EntryListModel& rows, EntryColumn column, bool ascending)
{
    // The sort keeps copies of the fields: what it has read through the map is given back as
    // it goes, and the rest after, or the whole map would stay resident.
    WorkingCopy& work = slot_.copy();
    rows.sortByColumn(column, ascending, overlay_, work.bytes(), giveBackAsRead());
    work.releaseMap();
}

ReadUpTo ListFields::giveBackAsRead()
{
    return [this](qint64 offset) { slot_.copy().releaseMapBefore(offset); };
}

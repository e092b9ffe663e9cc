#include "storage/ChangeApplier.h"

#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "storage/ListDocument.h"

#include <algorithm>

// Makes one decoded change, checked against the list as it stands.
struct ChangeApplier::Applier
{
    ListDocument& doc;
    EntryTable* names;
    qint64 shift;

    bool known(EntryId id) const { return id < doc.entries_.size(); }

    bool operator()(const ChangeRecord::Append& a) const
    {
        EntryTable read;
        EntryTable* found = names;
        qint64 by = shift;
        if (!found) {
            const QByteArrayView bytes = doc.slot_.copy().bytes();
            if (a.to > bytes.size())
                return false;
            // The end byte that closed the append is overwritten by the next one.
            const QByteArrayView appended = bytes.sliced(a.from, a.to - a.from - 1);
            if (ChangeJournal::checksumOf(appended) != a.checksum)
                return false;
            readNames(appended, read);
            by = a.from - ListFormat::Identifier.size();
            found = &read;
        }
        std::vector<EntryId> ids;
        ids.reserve(found->size());
        for (EntryId i = 0; i < found->size(); ++i) {
            const qint64 tag = found->tag(i) == 0 ? 0 : found->tag(i) + by;
            const QByteArrayView name = found->name(i);
            ids.push_back(a.numbered ? doc.noteName(name, tag) : doc.entries_.add(name, tag));
        }
        // The names' memory goes before the rows grow, so the two are not held at once.
        EntryTable().swap(*found);
        doc.entryList_.append(ids);
        // Live, the window sorts them itself, and that sort is recorded after this.
        if (a.sortedAfter && doc.replaying_)
            doc.entryList_.sortByName(true);
        return true;
    }
    // The appended bytes are read as the appender wrote them: names, first fields; the
    // tags are offsets in a list made of the identifier and these bytes.
    static void readNames(QByteArrayView appended, EntryTable& table)
    {
        struct Names : ListScanEvents
        {
            EntryTable& table;
            explicit Names(EntryTable& t) : table(t) {}
            void name(QByteArrayView name, qint64) { table.add(name); }
            void field(qint64 offset, qint64 index)
            {
                if (index == 0 && table.size() > 0)
                    table.setTag(EntryId(table.size() - 1), offset);
            }
        } found(table);
        ListScanner scanner(found);
        scanner.feed(ListFormat::Identifier);
        scanner.feed(appended);
        scanner.feed(QByteArrayView(&ListFormat::EndByte, 1));
        scanner.finish();
    }
    bool operator()(const ChangeRecord::RemoveRows& r) const
    {
        std::vector<int> rows = doc.entryList_.rowsOf(r.entries);
        if (rows.size() != r.entries.size())
            return false;
        doc.entryList_.removeRowsAt(std::move(rows));
        return true;
    }
    bool operator()(const ChangeRecord::InsertRows& r) const
    {
        if (!std::all_of(r.rows.begin(), r.rows.end(),
                         [this](const auto& row) { return known(row.second); }))
            return false;
        // Rows come back only for entries that have none: a journal that lost the removal
        // before them would otherwise show an entry twice.
        std::vector<EntryId> ids;
        ids.reserve(r.rows.size());
        for (const auto& row : r.rows)
            ids.push_back(row.second);
        std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) != ids.end() ||
            !doc.entryList_.rowsOf(ids).empty())
            return false;
        doc.entryList_.insertRowsAt(r.rows);
        return true;
    }
    bool operator()(const ChangeRecord::Overlay& o) const
    {
        if (!known(o.entry))
            return false;
        if (o.record)
            doc.overlay_.store(o.entry, *o.record);
        else
            doc.overlay_.remove(o.entry);
        return true;
    }
    bool operator()(const ChangeRecord::Rename& r) const
    {
        if (!known(r.entry))
            return false;
        doc.entries_.rename(r.entry, r.name);
        doc.entryList_.entryChanged(r.entry);
        return true;
    }
    bool operator()(const ChangeRecord::Sort& s) const
    {
        doc.entryList_.sortByName(s.ascending);
        return true;
    }
    bool operator()(const ChangeRecord::ColumnSort& s) const
    {
        doc.fields_.sortRows(doc.entryList_, s.column, s.ascending);
        return true;
    }
    bool operator()(const ChangeRecord::Saved& s) const
    {
        doc.currentPath_ = s.listPath;
        doc.untitled_ = false;
        return true;
    }
    bool operator()(const ChangeRecord::Replaced&) const { return true; }
};

bool ChangeApplier::apply(ListDocument& doc, const ChangeRecord& record, EntryTable* names,
                          qint64 shift)
{
    const std::optional<ChangeRecord::Change> change = record.decode();
    return change && std::visit(Applier{doc, names, shift}, *change);
}

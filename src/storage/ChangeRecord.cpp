/*
 * Converts a change to a kind and payload and back. ChangeRecord::of() picks the Encoder overload
 * for the change held in the variant; decode() picks a reader by kind and gives none when the
 * bytes do not hold together. The two sides share no description of the layout, so the order and
 * width of the fields written must match those read, and a change to one needs the same change in
 * the other. AppendedBytes packs separately the bytes that accompany an append.
 */
#include "storage/ChangeRecord.h"

#include "format/ListFormat.h"

#include <QDataStream>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {
// The columns a column sort's record may name.
constexpr EntryColumn FieldColumns[] = {EntryColumn::Serial, EntryColumn::Company, EntryColumn::OS,
                                        EntryColumn::Version};

// A count read from damaged bytes must not reserve gigabytes before the bytes run out.
constexpr quint32 MostReserved = 1u << 20;

using Kind = ChangeRecord::Kind;

// Good for one change: the overloads fill the same record, and the column sort appends to its
// payload, so a second use would add to the first. of() makes a new one each time.
struct Encoder
{
    ChangeRecord record;

    template <typename Write> ChangeRecord make(Kind kind, Write write)
    {
        record.kind = kind;
        QDataStream out(&record.payload, QIODevice::WriteOnly);
        write(out);
        return record;
    }

    ChangeRecord operator()(const ChangeRecord::Append& a)
    {
        return make(Kind::Append, [&](QDataStream& out) {
            // Fixed at 21 bytes: two of 8, one of flags, 4 of checksum. Bit 0 is numbered and bit
            // 1 is sortedAfter, so both set give 3.
            out << a.from << a.to << quint8((a.numbered ? 1 : 0) | (a.sortedAfter ? 2 : 0))
                << a.checksum;
        });
    }
    ChangeRecord operator()(const ChangeRecord::RemoveRows& r)
    {
        return make(Kind::RemoveRows, [&](QDataStream& out) {
            out << quint32(r.entries.size());
            for (const EntryId id : r.entries)
                out << quint32(id);
        });
    }
    ChangeRecord operator()(const ChangeRecord::InsertRows& r)
    {
        return make(Kind::InsertRows, [&](QDataStream& out) {
            out << quint32(r.rows.size());
            for (const auto& [position, id] : r.rows)
                out << quint32(position) << quint32(id);
        });
    }
    ChangeRecord operator()(const ChangeRecord::Overlay& o)
    {
        return make(Kind::Overlay, [&](QDataStream& out) {
            // An overlay without a record ends after these 5 bytes. With one, the field count
            // follows, then each field with its own length, so a field may hold any byte.
            out << quint32(o.entry) << quint8(o.record ? 1 : 0);
            if (o.record) {
                out << quint32(o.record->fields().size());
                for (const QByteArray& field : o.record->fields())
                    out << field;
            }
        });
    }
    ChangeRecord operator()(const ChangeRecord::Rename& r)
    {
        return make(Kind::Rename, [&](QDataStream& out) { out << quint32(r.entry) << r.name; });
    }
    ChangeRecord operator()(const ChangeRecord::Sort& s)
    {
        record.kind = Kind::Sort;
        record.payload = QByteArray(1, s.ascending ? '\1' : '\0');
        return record;
    }
    ChangeRecord operator()(const ChangeRecord::ColumnSort& s)
    {
        record.kind = Kind::ColumnSort;
        record.payload.append(char(EntryColumns::fieldIndex(s.column)));
        record.payload.append(char(s.ascending ? 1 : 0));
        return record;
    }
    ChangeRecord operator()(const ChangeRecord::Saved& s)
    {
        record.kind = Kind::Saved;
        // The path needs no length before it, as it fills the whole payload.
        record.payload = s.listPath.toUtf8();
        return record;
    }
    ChangeRecord operator()(const ChangeRecord::Replaced&)
    {
        record.kind = Kind::Replaced;
        return record;
    }
};

std::optional<ChangeRecord::Change> decodeAppend(QDataStream& in)
{
    ChangeRecord::Append a;
    quint8 flags = 0;
    in >> a.from >> a.to >> flags >> a.checksum;
    // One check covers all four reads, since a stream keeps its failed status. An empty range,
    // such as 100 to 100, is refused as well; ChangeLog::add relies on this when it slices the
    // bytes.
    if (in.status() != QDataStream::Ok || a.from < 0 || a.to <= a.from)
        return std::nullopt;
    a.numbered = (flags & 1) != 0;
    a.sortedAfter = (flags & 2) != 0;
    return a;
}

// A count, then that many items, each read by readOne (false: damage). Whether all were read.
template <typename Item, typename ReadOne>
bool readItems(QDataStream& in, std::vector<Item>& items, ReadOne readOne)
{
    quint32 n = 0;
    in >> n;
    items.reserve(std::min(n, MostReserved));
    // The count is not trusted to match the bytes. If it says 3 and there are bytes for 2 ids, the
    // third read fails and leaves a zero item; the loop ends and the status check below turns the
    // whole list down. A count of 0 gives an empty list, which is valid.
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i)
        if (!readOne(items))
            return false;
    return in.status() == QDataStream::Ok;
}

std::optional<ChangeRecord::Change> decodeRemoveRows(QDataStream& in)
{
    ChangeRecord::RemoveRows r;
    const bool read = readItems(in, r.entries, [&in](std::vector<EntryId>& ids) {
        quint32 id = 0;
        in >> id;
        ids.push_back(id);
        return true;
    });
    if (!read)
        return std::nullopt;
    return r;
}

std::optional<ChangeRecord::Change> decodeInsertRows(QDataStream& in)
{
    ChangeRecord::InsertRows r;
    const bool read = readItems(in, r.rows, [&in](std::vector<std::pair<int, EntryId>>& rows) {
        quint32 position = 0;
        quint32 id = 0;
        in >> position >> id;
        // The limit is tested before the cast to int, which could otherwise turn negative.
        // Positions must rise strictly: 2, 5, 9 passes, while 2, 5, 5 is damage.
        if (position > quint32(INT_MAX) || (!rows.empty() && int(position) <= rows.back().first))
            return false;
        rows.emplace_back(int(position), id);
        return true;
    });
    if (!read)
        return std::nullopt;
    return r;
}

std::optional<ChangeRecord::Change> decodeOverlay(QDataStream& in)
{
    ChangeRecord::Overlay o;
    quint32 id = 0;
    quint8 present = 0;
    in >> id >> present;
    // Checked before present is used: a failed read leaves it 0, which would pass for an overlay
    // that drops the applied fields.
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    o.entry = id;
    if (!present)
        return o;
    quint32 n = 0;
    in >> n;
    QList<QByteArray> fields;
    for (quint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        QByteArray field;
        in >> field;
        fields.append(field);
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    o.record = EntryRecord::fromFields(std::move(fields));
    return o;
}

std::optional<ChangeRecord::Change> decodeRename(QDataStream& in)
{
    ChangeRecord::Rename r;
    quint32 id = 0;
    in >> id >> r.name;
    // A separator inside the name would split the entry when the list is read again.
    if (in.status() != QDataStream::Ok || ListFormat::holdsSeparator(r.name))
        return std::nullopt;
    r.entry = id;
    return r;
}

std::optional<ChangeRecord::Change> decodeColumnSort(const QByteArray& payload)
{
    const int field = payload.size() == 2 ? int(payload[0]) : -1;
    // The stored byte is compared with the index of each listed column instead of being cast to
    // EntryColumn, so a byte that none of them has gives no change.
    const auto column =
        std::find_if(std::begin(FieldColumns), std::end(FieldColumns),
                     [field](EntryColumn c) { return EntryColumns::fieldIndex(c) == field; });
    if (column == std::end(FieldColumns))
        return std::nullopt;
    return ChangeRecord::ColumnSort{*column, payload[1] != '\0'};
}
} // namespace

ChangeRecord ChangeRecord::of(const Change& change)
{
    // A type added to Change must get an Encoder overload, or this does not compile.
    return std::visit([](const auto& c) { return Encoder()(c); }, change);
}

std::optional<ChangeRecord::Change> ChangeRecord::decode() const
{
    QDataStream in(payload);
    switch (kind) {
    case Kind::Append:
        return decodeAppend(in);
    case Kind::RemoveRows:
        return decodeRemoveRows(in);
    case Kind::InsertRows:
        return decodeInsertRows(in);
    case Kind::Overlay:
        return decodeOverlay(in);
    case Kind::Rename:
        return decodeRename(in);
    case Kind::Sort:
        if (payload.size() != 1)
            return std::nullopt;
        return Sort{payload[0] != '\0'};
    case Kind::ColumnSort:
        return decodeColumnSort(payload);
    case Kind::Saved:
        return Saved{QString::fromUtf8(payload)};
    case Kind::Replaced:
        return Replaced{};
    // These kinds belong to the journal itself and hold no change to the list.
    case Kind::Header:
    case Kind::Base:
    case Kind::SealedHeader:
        break;
    }
    return std::nullopt;
}

QByteArray ChangeRecord::AppendedBytes::extra() const
{
    QByteArray out;
    out.reserve(4 + bytes.size());
    // The count goes in with its highest byte first, whatever the machine's own order: 300 becomes
    // 0, 0, 1, 44.
    const char count[4] = {char(entries >> 24), char(entries >> 16), char(entries >> 8),
                           char(entries)};
    out.append(count, 4);
    out.append(bytes);
    return out;
}

std::optional<ChangeRecord::AppendedBytes> ChangeRecord::AppendedBytes::of(QByteArrayView extra)
{
    if (extra.size() < 4)
        return std::nullopt;
    // Read as unsigned, since a plain char of 128 or more may be negative and would spoil the
    // count. The bytes returned are a view into extra, which must outlive the result; exactly 4
    // bytes give a count and an empty view.
    const auto* u = reinterpret_cast<const unsigned char*>(extra.data());
    return AppendedBytes{quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | u[3],
                         extra.sliced(4)};
}

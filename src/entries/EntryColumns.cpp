#include "entries/EntryColumns.h"

#include "entries/NameSorter.h"
#include "format/Cp1252.h"
#include "format/ListFormat.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace {
// The first line of a text: up to its first CR or LF.
QByteArrayView firstLine(QByteArrayView text)
{
    const auto end =
        std::find_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
    return text.first(end - text.begin());
}
} // namespace

namespace EntryColumns {

namespace {
// Copies of the keys, in blocks that never move: the sort then reads a few compact MB
// instead of the whole working copy, which need not stay in memory for it.
class KeyStore
{
public:
    QByteArrayView keep(QByteArrayView text)
    {
        if (text.isEmpty())
            return {};
        const auto size = std::size_t(text.size());
        if (blocks_.empty() || used_ + size > blocks_.back().size()) {
            blocks_.emplace_back(std::max(BlockBytes, size));
            used_ = 0;
        }
        char* const at = blocks_.back().data() + used_;
        std::memcpy(at, text.data(), size);
        used_ += size;
        return {at, text.size()};
    }

private:
    static constexpr std::size_t BlockBytes = std::size_t(2) << 20;
    std::vector<LargeBlocks::Bytes> blocks_;
    std::size_t used_ = 0;
};

// The key of every row, by its position in rows: the column's field (of a serial, its
// first line). The working copy holds the entries in the order they were numbered, so the
// fields are read in that order: forward through it, not jumping about as the rows do,
// which at a million rows costs several times the reading itself.
LargeBlocks::Vector<QByteArrayView> rowKeys(const EntryTable& entries, const EditOverlay& overlay,
                                            QByteArrayView list, const std::vector<EntryId>& rows,
                                            EntryColumn column, KeyStore& store,
                                            const ReadUpTo& read)
{
    const int index = fieldIndex(column);
    ReadReport report(read);
    const auto keyOf = [&](EntryId id) {
        const QByteArrayView text = field(entries, overlay, list, id, index);
        report.at(entries.tag(id));
        return store.keep(column == EntryColumn::Serial ? firstLine(text) : text);
    };
    constexpr std::uint32_t NoRow = UINT32_MAX;
    LargeBlocks::Vector<QByteArrayView> keys(rows.size());
    LargeBlocks::Vector<std::uint32_t> rowOf(entries.size(), NoRow);
    std::vector<std::uint32_t> again; // rows whose entry stands in an earlier row as well
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const EntryId id = rows[p];
        if (id >= rowOf.size())
            continue; // NoEntry sorts as empty
        if (rowOf[id] != NoRow)
            again.push_back(std::uint32_t(p));
        else
            rowOf[id] = std::uint32_t(p);
    }
    for (std::size_t id = 0; id < rowOf.size(); ++id)
        if (const std::uint32_t p = rowOf[id]; p != NoRow)
            keys[p] = keyOf(EntryId(id));
    for (const std::uint32_t p : again)
        keys[p] = keys[rowOf[rows[p]]];
    return keys;
}
} // namespace

int fieldIndex(EntryColumn column)
{
    switch (column) {
    case EntryColumn::Program:
        return -1;
    case EntryColumn::Serial:
        return 0;
    case EntryColumn::Company:
        return 1;
    case EntryColumn::OS:
        return 2;
    case EntryColumn::Version:
        return 3;
    }
    return -1;
}

QByteArrayView field(const EntryTable& entries, const EditOverlay& overlay, QByteArrayView list,
                     EntryId id, int index)
{
    if (id == NoEntry || index < 0)
        return {};
    if (const EntryRecord* record = overlay.isEmpty() ? nullptr : overlay.find(id))
        return index < record->fieldCount() ? QByteArrayView(record->fields()[index])
                                            : QByteArrayView();
    const qint64 tag = entries.tag(id);
    if (tag <= 0 || tag > list.size())
        return {};
    // The entry's fields run up to the next name separator or end byte.
    const char* p = list.data() + tag;
    const char* const end = list.data() + list.size();
    for (int i = 0;; ++i) {
        const char* const separator = ListFormat::findSeparator(p, end);
        if (i == index)
            return QByteArrayView(p, separator - p);
        if (separator == end || *separator != ListFormat::FieldSeparator)
            return {};
        p = separator + 1;
    }
}

QString cellText(const EntryTable& entries, const EditOverlay& overlay, QByteArrayView list,
                 EntryId id, EntryColumn column, qsizetype limit, bool* cut)
{
    QByteArrayView text;
    if (column == EntryColumn::Program)
        text = id == NoEntry ? QByteArrayView() : entries.name(id);
    else
        text = field(entries, overlay, list, id, fieldIndex(column));
    limit = std::max<qsizetype>(0, limit);
    QByteArrayView shown = text.first(std::min(text.size(), limit));
    if (column == EntryColumn::Serial) {
        const QByteArrayView line = firstLine(shown);
        if (cut)
            *cut = line.size() == shown.size() && shown.size() < text.size() &&
                   text[shown.size()] != '\r' && text[shown.size()] != '\n';
        return Cp1252::decode(line);
    }
    if (cut)
        *cut = shown.size() < text.size();
    if (std::none_of(shown.begin(), shown.end(), [](char c) { return c == '\r' || c == '\n'; }))
        return Cp1252::decode(shown);
    QByteArray oneLine;
    oneLine.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char c = shown[i];
        if (c == '\r' && i + 1 < shown.size() && shown[i + 1] == '\n')
            continue; // CR LF is one break
        oneLine.append(c == '\r' || c == '\n' ? ' ' : c);
    }
    return Cp1252::decode(oneLine);
}

Order sort(const EntryTable& entries, const EditOverlay& overlay, QByteArrayView list,
           const std::vector<EntryId>& rows, EntryColumn column, bool ascending,
           const ReadUpTo& read, std::vector<bool>* ties)
{
    const std::size_t n = rows.size();
    Order order;
    if (column == EntryColumn::Program) {
        order.positions = NameSorter(entries, rows).positions(ascending, ties);
        if (ascending) {
            order.byName.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                order.byName[i] = std::uint32_t(i);
        } else {
            std::vector<EntryId> sorted(n);
            for (std::size_t i = 0; i < n; ++i)
                sorted[i] = rows[order.positions[i]];
            order.byName = NameSorter(entries, sorted).positions(true);
        }
        return order;
    }

    // Rows in name order first: a stable sort by the field then leaves equal fields by name.
    // That sort needs only the names, so it runs beside the reading of the fields.
    LargeBlocks::Vector<std::uint32_t> byName;
    std::exception_ptr nameSortFailed;
    std::thread nameSort([&] {
        try {
            byName = NameSorter(entries, rows).positions(true);
        } catch (...) { // out of memory: handed to the caller below
            nameSortFailed = std::current_exception();
        }
    });
    KeyStore store;
    LargeBlocks::Vector<QByteArrayView> keyOfRow;
    try {
        keyOfRow = rowKeys(entries, overlay, list, rows, column, store, read);
    } catch (...) {
        nameSort.join();
        throw;
    }
    nameSort.join();
    if (nameSortFailed)
        std::rethrow_exception(nameSortFailed);
    // The keys in name order, put there in place: a second table of them would be 160 MB
    // of fresh memory at ten million rows. Each cycle of the permutation is followed once.
    LargeBlocks::Vector<QByteArrayView>& keys = keyOfRow;
    {
        std::vector<bool> placed(n);
        for (std::size_t start = 0; start < n; ++start) {
            if (placed[start])
                continue;
            const QByteArrayView first = keys[start];
            std::size_t j = start;
            for (;;) {
                placed[j] = true;
                const std::size_t from = byName[j];
                if (from == start) {
                    keys[j] = first;
                    break;
                }
                keys[j] = keys[from];
                j = from;
            }
        }
    }
    const LargeBlocks::Vector<std::uint32_t> byKey = NameSorter(keys).positions(ascending, ties);
    order.positions.resize(n);
    order.byName.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        order.positions[i] = byName[byKey[i]];
        order.byName[byKey[i]] = std::uint32_t(i);
    }
    return order;
}

} // namespace EntryColumns

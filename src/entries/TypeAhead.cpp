#include "entries/TypeAhead.h"

#include "entries/NameOrder.h"

#include <algorithm>

namespace {
QByteArrayView nameOf(const EntryTable& entries, EntryId id)
{
    return id == NoEntry ? QByteArrayView() : entries.name(id);
}

// Where a name stands from the names that begin with prefix, in the name order: negative
// before them, zero among them, positive after them.
int comparePrefix(QByteArrayView name, QByteArrayView prefix)
{
    const qsizetype n = std::min(name.size(), prefix.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(static_cast<unsigned char>(NameOrder::fold(name[i]))) -
                      int(static_cast<unsigned char>(NameOrder::fold(prefix[i])));
        if (d != 0)
            return d;
    }
    return name.size() < prefix.size() ? -1 : 0;
}

// The first position at or after from in [begin, end), wrapping to begin; -1 when empty.
qsizetype firstFrom(qsizetype begin, qsizetype end, qsizetype from)
{
    if (begin >= end)
        return -1;
    return from >= begin && from < end ? from : begin;
}
} // namespace

namespace TypeAhead {

bool startsWith(QByteArrayView name, QByteArrayView prefix)
{
    return name.size() >= prefix.size() && comparePrefix(name, prefix) == 0;
}

qsizetype inNameOrder(const EntryTable& entries, const std::vector<EntryId>& rows, bool ascending,
                      QByteArrayView prefix, qsizetype from)
{
    if (prefix.isEmpty() || from < 0 || from >= qsizetype(rows.size()))
        return -1;
    // Ascending, the rows before the matching ones compare negative; descending, positive.
    const int sign = ascending ? 1 : -1;
    const auto where = [&](EntryId id) {
        return sign * comparePrefix(nameOf(entries, id), prefix);
    };
    const auto begin =
        std::partition_point(rows.begin(), rows.end(), [&](EntryId id) { return where(id) < 0; });
    const auto end =
        std::partition_point(begin, rows.end(), [&](EntryId id) { return where(id) == 0; });
    const qsizetype first = begin - rows.begin();
    const qsizetype last = end - rows.begin();
    // Past the matching rows the search wraps to the first of them.
    if (from < first || from >= last)
        return firstFrom(first, last, first);
    return from;
}

qsizetype byIndex(const EntryTable& entries, const std::vector<EntryId>& rows,
                  const LargeBlocks::Vector<std::uint32_t>& byName, QByteArrayView prefix,
                  qsizetype from)
{
    if (prefix.isEmpty() || from < 0 || from >= qsizetype(rows.size()))
        return -1;
    const auto where = [&](std::uint32_t position) {
        return comparePrefix(nameOf(entries, rows[position]), prefix);
    };
    const auto begin = std::partition_point(byName.begin(), byName.end(),
                                            [&](std::uint32_t p) { return where(p) < 0; });
    const auto end =
        std::partition_point(begin, byName.end(), [&](std::uint32_t p) { return where(p) == 0; });
    if (begin == end)
        return -1;
    // The smallest matching position at or after from, else the smallest of all.
    std::uint32_t after = UINT32_MAX;
    std::uint32_t smallest = UINT32_MAX;
    const auto start = std::uint32_t(from);
    for (auto it = begin; it != end; ++it) {
        const std::uint32_t p = *it;
        smallest = std::min(smallest, p);
        after = std::min(after, p >= start ? p : UINT32_MAX);
    }
    return after != UINT32_MAX ? qsizetype(after) : qsizetype(smallest);
}

qsizetype byWalking(const EntryTable& entries, const std::vector<EntryId>& rows,
                    QByteArrayView prefix, qsizetype from)
{
    const auto n = qsizetype(rows.size());
    if (prefix.isEmpty() || from < 0 || from >= n)
        return -1;
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = (from + k) % n;
        if (startsWith(nameOf(entries, rows[std::size_t(i)]), prefix))
            return i;
    }
    return -1;
}

} // namespace TypeAhead

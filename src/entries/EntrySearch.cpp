#include "entries/EntrySearch.h"

#include "format/Cp1252.h"

#include <QByteArray>

#include <array>

namespace {
// Reading every name in order beats following the rows out of order once the rows are
// more than one entry in this many.
constexpr std::size_t ReadInOrderShare = 8;

using UpperTable = std::array<uchar, 256>;

const UpperTable& upperTable()
{
    static const UpperTable table = [] {
        UpperTable t{};
        for (int b = 0; b < 256; ++b)
            t[std::size_t(b)] = uchar(Cp1252::toUpper(char(b)));
        return t;
    }();
    return table;
}

// Whether `name`, upper-cased byte by byte on the fly, contains `needle`, which is
// upper-cased already. A million names are searched at every press of the button,
// so nothing is allocated here.
bool containsUpper(const UpperTable& up, QByteArrayView name, QByteArrayView needle)
{
    const qsizetype m = needle.size();
    const qsizetype last = name.size() - m;
    if (last < 0)
        return false;
    const auto* h = reinterpret_cast<const uchar*>(name.data());
    const auto* n = reinterpret_cast<const uchar*>(needle.data());
    const uchar first = n[0];
    for (qsizetype i = 0; i <= last; ++i) {
        if (up[h[i]] != first)
            continue;
        qsizetype j = 1;
        while (j < m && up[h[i + j]] == n[j])
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

} // namespace

namespace EntrySearch {

bool contains(QByteArrayView text, QByteArrayView upperNeedle)
{
    return !upperNeedle.isEmpty() && containsUpper(upperTable(), text, upperNeedle);
}

std::vector<EntryId> find(const EntryTable& table, const std::vector<EntryId>& rows,
                          QByteArrayView text)
{
    std::vector<EntryId> found;
    if (text.isEmpty())
        return found;
    const UpperTable& up = upperTable();
    const QByteArray needle = Cp1252::toUpper(text);
    const auto matches = [&](EntryId id) {
        return id != NoEntry && containsUpper(up, table.name(id), needle);
    };
    if (rows.size() < table.size() / ReadInOrderShare) {
        for (const EntryId id : rows)
            if (matches(id))
                found.push_back(id);
        return found;
    }
    // The table is searched in the order its names lie in memory; the rows, which a sort
    // has scattered over it, then only look their entry up in a bit set.
    std::vector<bool> matched(table.size());
    for (std::size_t id = 0; id < table.size(); ++id)
        matched[id] = matches(EntryId(id));
    for (const EntryId id : rows)
        if (id != NoEntry && matched[id])
            found.push_back(id);
    return found;
}

} // namespace EntrySearch

#include "entries/EntrySearch.h"

#include "entries/EditOverlay.h"
#include "format/Cp1252.h"
#include "format/ListFormat.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace {
// Reading every name in order beats following the rows out of order once the rows are
// more than one entry in this many.
constexpr std::size_t ReadInOrderShare = 8;

// The bytes that end an entry's fields.
constexpr uchar NameSeparator = uchar(ListFormat::NameSeparator);
constexpr uchar EndByte = uchar(ListFormat::EndByte);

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

// Whether the bytes at h, upper-cased, continue with needle[1..] (h[0] matched already).
bool restMatches(const UpperTable& up, const uchar* h, const uchar* n, qsizetype m)
{
    qsizetype j = 1;
    while (j < m && up[h[j]] == n[j])
        ++j;
    return j == m;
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
    for (qsizetype i = 0; i <= last; ++i)
        if (up[h[i]] == first && restMatches(up, h + i, n, m))
            return true;
    return false;
}

// Finds, eight bytes at a time, the first byte that may begin the needle or that ends
// an entry's fields. The fields of a million entries are most of a list's bytes, and
// nearly all of them are neither.
class FieldScanner
{
public:
    FieldScanner(const UpperTable& up, QByteArrayView needle)
        : up_(up), needle_(reinterpret_cast<const uchar*>(needle.data())), m_(needle.size())
    {
        // The bytes that upper-case to the needle's first byte (a capital and its small
        // letter, or one byte alone), and the two that end the fields.
        std::uint64_t values[4] = {NameSeparator, EndByte, needle_[0], needle_[0]};
        int starts = 0;
        for (int b = 0; b < 256; ++b) {
            if (b == NameSeparator || b == EndByte) {
                wanted_[std::size_t(b)] = Stop;
            } else if (up[std::size_t(b)] == needle_[0]) {
                wanted_[std::size_t(b)] = Start;
                if (starts < 2)
                    values[2 + starts] = std::uint64_t(b);
                ++starts;
            }
        }
        for (int i = 0; i < 4; ++i)
            masks_[i] = values[i] * Ones;
        wordwise_ = starts <= 2;
    }

    // Whether the fields from p on, up to the first name separator or end byte or to
    // `end`, contain the needle.
    bool fieldsContain(const uchar* p, const uchar* end) const
    {
        for (;;) {
            p = next(p, end);
            if (p == end || wanted_[*p] == Stop)
                return false;
            if (end - p < m_)
                return false;
            if (restMatches(up_, p, needle_, m_))
                return true;
            ++p;
        }
    }

private:
    enum : uchar { None, Start, Stop };
    static constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    static constexpr std::uint64_t Highs = 0x8080808080808080ULL;

    // The first byte at or after p that is a Start or a Stop, or end.
    const uchar* next(const uchar* p, const uchar* end) const
    {
        // A byte equal to b leaves a zero byte in x ^ b; the lowest zero byte of a word
        // is found exactly.
        const auto zeroBytes = [](std::uint64_t v) { return (v - Ones) & ~v & Highs; };
        while (wordwise_ && end - p >= 8) {
            const std::uint64_t x = qFromLittleEndian<std::uint64_t>(p);
            const std::uint64_t hits = zeroBytes(x ^ masks_[0]) | zeroBytes(x ^ masks_[1]) |
                                       zeroBytes(x ^ masks_[2]) | zeroBytes(x ^ masks_[3]);
            if (hits)
                return p + std::countr_zero(hits) / 8;
            p += 8;
        }
        while (p < end && wanted_[*p] == None)
            ++p;
        return p;
    }

    const UpperTable& up_;
    const uchar* needle_;
    qsizetype m_;
    std::uint64_t masks_[4] = {};
    std::array<uchar, 256> wanted_{};
    bool wordwise_ = true; // false would take a code page with three cases of a letter
};

// The entries of `rows` for which `matches` holds, in row order. Few rows are followed
// one by one; many are answered from one pass over the table in id order, which reads
// the names, and the working copy behind them, in the order they lie in memory.
template <typename Matches>
std::vector<EntryId> collect(const EntryTable& table, const std::vector<EntryId>& rows,
                             const Matches& matches, const ReadUpTo& read = {})
{
    std::vector<EntryId> found;
    if (rows.size() < table.size() / ReadInOrderShare) {
        for (const EntryId id : rows)
            if (id != NoEntry && matches(id))
                found.push_back(id);
        return found;
    }
    // The rows, which a sort has scattered over the table, then only look their entry
    // up in a bit set.
    std::vector<bool> matched(table.size());
    ReadReport report(read);
    for (std::size_t id = 0; id < table.size(); ++id) {
        matched[id] = matches(EntryId(id));
        report.at(table.tag(EntryId(id)));
    }
    for (const EntryId id : rows)
        if (id != NoEntry && matched[id])
            found.push_back(id);
    return found;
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
    if (text.isEmpty())
        return {};
    const UpperTable& up = upperTable();
    const QByteArray needle = Cp1252::toUpper(text);
    return collect(table, rows,
                   [&](EntryId id) { return containsUpper(up, table.name(id), needle); });
}

std::vector<EntryId> findInAllFields(const EntryTable& table, const std::vector<EntryId>& rows,
                                     const EditOverlay& overlay, QByteArrayView list,
                                     QByteArrayView text, const ReadUpTo& read)
{
    if (text.isEmpty())
        return {};
    if (ListFormat::holdsSeparator(text))
        return find(table, rows, text);
    const UpperTable& up = upperTable();
    const QByteArray needle = Cp1252::toUpper(text);
    const FieldScanner scanner(up, needle);
    const auto* bytes = reinterpret_cast<const uchar*>(list.data());
    const qint64 size = list.size();
    const bool anyEdits = !overlay.isEmpty();
    return collect(
        table, rows,
        [&](EntryId id) {
            if (containsUpper(up, table.name(id), needle))
                return true;
            if (anyEdits)
                if (const EntryRecord* record = overlay.find(id))
                    return std::any_of(
                        record->fields().begin(), record->fields().end(),
                        [&](const QByteArray& field) { return containsUpper(up, field, needle); });
            const qint64 tag = table.tag(id);
            return tag > 0 && tag < size && scanner.fieldsContain(bytes + tag, bytes + size);
        },
        read);
}

} // namespace EntrySearch

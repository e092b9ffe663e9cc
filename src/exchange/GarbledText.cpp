#include "exchange/GarbledText.h"

#include "format/Cp1252.h"

#include <QCoreApplication>

#include <array>
#include <cstdint>
#include <cstring>

namespace {
bool continuation(uchar b)
{
    return b >= 0x80 && b <= 0xBF;
}

// The first byte of a UTF-8 sequence read as Windows-1252 and what follows it.
bool garbledAt(const uchar* p, const uchar* end)
{
    const qsizetype left = end - p;
    if (left < 2 || !continuation(p[1]))
        return false;
    switch (p[0]) {
    case 0xC2: // Â: U+0080 to U+00BF, the symbols and the no-break space
    case 0xC3: // Ã: U+00C0 to U+00FF, the accented letters
    case 0xC4: // Ä: U+0100 to U+013F, the letters of central Europe
    case 0xC5: // Å: U+0140 to U+017F, "Œ", "Š", "Ž", "ł" and more
        return true;
    case 0xC6: // Æ’: ƒ
        return p[1] == 0x92;
    case 0xCB: // Ë† and Ëœ: ˆ and ˜
        return p[1] == 0x86 || p[1] == 0x9C;
    case 0xE2: // â€, â‚, â„: the punctuation, "€" and "™"
        return left >= 3 && (p[1] == 0x80 || p[1] == 0x82 || p[1] == 0x84) && continuation(p[2]);
    default:
        return false;
    }
}

constexpr qsizetype SampleBefore = 12;
constexpr qsizetype SampleAfter = 20;
} // namespace

namespace GarbledText {

qsizetype find(QByteArrayView listText)
{
    const auto* const begin = reinterpret_cast<const uchar*>(listText.data());
    const auto* const end = begin + listText.size();
    const uchar* p = begin;
    // Garbled text is a byte from 0xC2 on followed by one from 0x80 on. Eight bytes are
    // looked at together: unless two neighbours among them both have their high bit
    // (in real text, even accented, that is rare), the first seven are passed at once.
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t high = word & 0x8080808080808080ULL;
        if ((high & (high >> 8)) != 0) {
            for (int i = 0; i < 7; ++i)
                if (p[i] >= 0xC2 && garbledAt(p + i, end))
                    return p + i - begin;
        }
        p += 7;
    }
    for (; p < end; ++p)
        if (*p >= 0xC2 && garbledAt(p, end))
            return p - begin;
    return -1;
}

QString Finding::problem() const
{
    return QCoreApplication::translate(
               "GarbledText", "the text looks garbled, as UTF-8 read as Windows-1252: \"%1\"")
        .arg(sample);
}

std::optional<Finding> inEntry(const ExchangeEntry& entry)
{
    const auto& headings = ExchangeEntry::Headings;
    static constexpr std::array<const char*, 6> keys = {"program", "serial",  "company",
                                                        "os",      "version", "extra"};
    const bool json = entry.place.unit == ExchangeError::Place::Unit::Entry;
    for (std::size_t i = 0; i <= entry.fields.size(); ++i) {
        const QByteArrayView text =
            i == 0 ? QByteArrayView(entry.program) : QByteArrayView(entry.fields[i - 1]);
        const qsizetype at = find(text);
        if (at < 0)
            continue;
        Finding f;
        f.place = entry.place;
        const std::size_t column = std::min<std::size_t>(i, headings.size() - 1);
        f.place.columnName = json ? QString::fromLatin1(keys[column]) : QString(headings[column]);
        const qsizetype from = std::max<qsizetype>(0, at - SampleBefore);
        const qsizetype to = std::min(text.size(), at + SampleAfter);
        f.sample = (from > 0 ? QStringLiteral("…") : QString()) +
                   Cp1252::decode(text.sliced(from, to - from)) +
                   (to < text.size() ? QStringLiteral("…") : QString());
        return f;
    }
    return std::nullopt;
}

} // namespace GarbledText

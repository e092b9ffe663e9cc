#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <bit>
#include <cstdint>

// Byte values and fixed texts of the list file format.
namespace ListFormat {
inline constexpr char NameSeparator = '\x5E';  // "^"
inline constexpr char FieldSeparator = '\x7E'; // "~"
inline constexpr char EndByte = '\xA8';
inline constexpr QByteArrayView Identifier{"NRQ"};
inline constexpr QByteArrayView EmptyList{"NRQ\xA8"};

constexpr bool isSeparator(char c)
{
    return c == NameSeparator || c == FieldSeparator || c == EndByte;
}

// The first separator in [p, end), or end. Lists are mostly short texts between
// separators, so eight bytes are tested at a time: a byte equal to b leaves a zero byte
// in x ^ b, and the lowest zero byte of a word is found exactly.
inline const char* findSeparator(const char* p, const char* end)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    while (end - p >= 8) {
        const std::uint64_t x = qFromLittleEndian<std::uint64_t>(p);
        const std::uint64_t hits = zeroBytes(x ^ (ones * 0x5E)) | zeroBytes(x ^ (ones * 0x7E)) |
                                   zeroBytes(x ^ (ones * 0xA8));
        if (hits)
            return p + std::countr_zero(hits) / 8;
        p += 8;
    }
    while (p < end && !isSeparator(*p))
        ++p;
    return p;
}

// Whether a text holds a separator: the one check of a name or a field before it is stored,
// since such a byte would split the entry, or end the list there, when it is read again.
inline bool holdsSeparator(QByteArrayView text)
{
    return findSeparator(text.begin(), text.end()) != text.end();
}

// Why a text holding a separator cannot be stored, the one wording for every place that
// refuses one: "`what` holds "^", "~" or "¨", which separate names and fields".
QString separatorRefusal(const QString& what);
// The same for one character that is a separator: ""~" separates names and fields in a
// list and cannot be stored".
QString separatorCharacterRefusal(const QString& character);
} // namespace ListFormat

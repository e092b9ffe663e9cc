#pragma once

#include <QByteArrayView>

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
} // namespace ListFormat

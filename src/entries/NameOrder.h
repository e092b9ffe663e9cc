#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The order of program names in both lists: bytes compared unsigned after mapping
// a-z onto A-Z (no other byte is mapped); a prefix sorts first.
namespace NameOrder {
inline char fold(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
// Negative, zero or positive: the difference of the deciding bytes or of the lengths.
int compare(QByteArrayView a, QByteArrayView b);
} // namespace NameOrder

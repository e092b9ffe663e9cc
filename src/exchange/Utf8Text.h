#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <cstring>

// Open formats carry UTF-8; lists carry Windows-1252. These convert between the two
// without a QString in between, since exports and imports handle every byte of a list.
// The five bytes the code page leaves undefined travel as U+0081, U+008D, U+008F,
// U+0090 and U+009D, so every byte survives a round trip.
namespace Utf8Text {

// Appends the UTF-8 form of list text to out.
void appendFromList(QByteArrayView listText, QByteArray& out);
QByteArray fromList(QByteArrayView listText);

// Why a UTF-8 text cannot become list text, and where.
struct Refusal
{
    enum class Kind { None, InvalidUtf8, NotInCodePage, Separator } kind = Kind::None;
    qsizetype offset = 0; // byte offset in the UTF-8 text
    QString character;    // the character refused (empty for invalid UTF-8)

    explicit operator bool() const { return kind != Kind::None; }
    // A sentence for the user, without the place.
    QString reason() const;
};

// Appends the list text of a UTF-8 text to out. Refuses bytes that are no UTF-8,
// characters outside the code page and the three list separators "^", "~" and "¨";
// out is then left with what came before the refused character.
Refusal appendToList(QByteArrayView utf8, QByteArray& out);

// Line breaks in a text: CR LF, LF and a lone CR each count once. Inline: readers count
// the breaks of every field.
inline qint64 countLineBreaks(QByteArrayView text)
{
    const char* p = text.data();
    const std::size_t n = std::size_t(text.size());
    // Nearly every text has no CR: its LFs are counted by a vectorised loop.
    if (n == 0 || !std::memchr(p, '\r', n))
        return std::count(p, p + n, '\n');
    qint64 breaks = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == '\n' || (p[i] == '\r' && (i + 1 == n || p[i + 1] != '\n')))
            ++breaks;
    return breaks;
}

} // namespace Utf8Text

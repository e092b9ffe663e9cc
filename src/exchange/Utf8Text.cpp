#include "exchange/Utf8Text.h"

#include "format/Cp1252.h"
#include "format/ListFormat.h"

#include <QCoreApplication>

#include <array>
#include <cstdint>
#include <cstring>

namespace {
struct Tables
{
    // UTF-8 of each list byte: up to three bytes and their count.
    std::array<std::array<char, 4>, 256> utf8{};
    // List byte of each code point below 0x100; -1 where the code page has none.
    std::array<int, 256> low{};
    // List bytes of the code page's characters above U+00FF.
    std::array<std::pair<char16_t, uchar>, 32> high{};
    // Slots of high in use. Only bytes 0x80 to 0x9F of Windows-1252 lead above U+00FF, so the 32
    // slots cannot run over.
    int highCount = 0;

    Tables()
    {
        // Must come before the loop: 0 is itself a list byte and could not mark a missing one.
        low.fill(-1);
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const QString s = Cp1252::decode(QByteArrayView(&byte, 1));
            const QByteArray u = s.toUtf8();
            // The count sits behind the bytes: the euro sign, list byte 0x80, is stored as E2 82
            // AC and 3.
            utf8[b][3] = char(u.size());
            std::memcpy(utf8[b].data(), u.constData(), std::size_t(u.size()));
            const char16_t c = s.at(0).unicode();
            if (c < 0x100)
                low[c] = b;
            else
                high[std::size_t(highCount++)] = {c, uchar(b)};
        }
    }

    // Returns -1 for a character without a list byte. U+20AC is found in high and gives 0x80,
    // while U+0080 has no entry in low.
    int fromCodePoint(char32_t c) const
    {
        if (c < 0x100)
            return low[c];
        for (int i = 0; i < highCount; ++i)
            if (high[std::size_t(i)].first == c)
                return high[std::size_t(i)].second;
        return -1;
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

// Length of a well-formed UTF-8 sequence at p and its code point, or 0.
int decodeOne(const uchar* p, const uchar* end, char32_t& c)
{
    const uchar b = p[0];
    int n;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    // C0 and C1 could only start overlong forms of ASCII, so they are left out here and the
    // overlong check below needs no case for two bytes.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        c = b & 0x07;
    } else {
        return 0;
    }
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}
} // namespace

namespace Utf8Text {

void appendFromList(QByteArrayView listText, QByteArray& out)
{
    const auto& t = tables();
    const qsizetype start = out.size();
    // No list byte needs more than three bytes of UTF-8. The write pointer is taken after the
    // resize, which may move the buffer.
    out.resize(start + listText.size() * 3);
    char* d = out.data() + start;
    const char* p = listText.data();
    const char* const end = p + listText.size();
    while (p < end) {
        // ASCII, most of any list, goes over eight bytes at a time.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                std::memcpy(d, p, 8);
                d += 8;
                p += 8;
                continue;
            }
        }
        const uchar ch = uchar(*p++);
        if (ch < 0x80) {
            *d++ = char(ch);
            continue;
        }
        const auto& u = t.utf8[ch];
        // Copies three bytes whatever the count, which spares a branch. The surplus is overwritten
        // by the next character or cut off by the final resize, and each list byte has three bytes
        // reserved.
        std::memcpy(d, u.data(), 3);
        d += u[3];
    }
    out.resize(d - out.constData());
}

QByteArray fromList(QByteArrayView listText)
{
    QByteArray out;
    appendFromList(listText, out);
    return out;
}

QString Refusal::reason() const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::InvalidUtf8:
        return QCoreApplication::translate("Utf8Text", "the text is not valid UTF-8");
    case Kind::NotInCodePage:
        return QCoreApplication::translate("Utf8Text",
                                           "\"%1\" cannot be stored in a list (Windows-1252 text)")
            .arg(character);
    case Kind::Separator:
        return ListFormat::separatorCharacterRefusal(character);
    }
    return {};
}

Refusal appendToList(QByteArrayView utf8, QByteArray& out)
{
    if (utf8.isEmpty())
        return {}; // many fields are: not even a resize
    const auto& t = tables();
    const auto* const begin = reinterpret_cast<const uchar*>(utf8.data());
    const auto* const end = begin + utf8.size();
    const qsizetype start = out.size();
    // A character takes at least one byte of UTF-8 and gives one list byte, so the result is never
    // longer than the input.
    out.resize(start + utf8.size());
    char* d = out.data() + start;
    constexpr auto NameByte = static_cast<unsigned char>(ListFormat::NameSeparator);
    constexpr auto FieldByte = static_cast<unsigned char>(ListFormat::FieldSeparator);
    Refusal refusal;
    for (const uchar* p = begin; p < end;) {
        // Most text is ASCII: copied as it stands, eight bytes at a time where none of
        // them is one of the two ASCII separators.
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            constexpr std::uint64_t ones = 0x0101010101010101ULL;
            constexpr std::uint64_t highs = 0x8080808080808080ULL;
            // Non-zero when v holds a zero byte: 0 minus 1 borrows to 0xFF, whose high bit
            // survives the masks. The XOR below turns a separator into such a zero byte. A borrow
            // can mark a wrong byte only above a real zero, so the comparison with 0 is exact.
            const auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
            if ((word & highs) == 0 &&
                (zeroBytes(word ^ (ones * NameByte)) | zeroBytes(word ^ (ones * FieldByte))) == 0) {
                std::memcpy(d, p, 8);
                d += 8;
                p += 8;
                continue;
            }
        }
        if (*p < 0x80 && *p != NameByte && *p != FieldByte) {
            *d++ = char(*p++);
            continue;
        }
        char32_t c;
        const int n = decodeOne(p, end, c);
        if (n == 0) {
            refusal.kind = Refusal::Kind::InvalidUtf8;
            refusal.offset = p - begin;
            break;
        }
        const int b = t.fromCodePoint(c);
        // The third separator is no ASCII and is first recognised here, after decoding. Nothing
        // has been written for the refused character, so the trim below leaves just the text
        // before it.
        if (b < 0 || ListFormat::isSeparator(char(b))) {
            refusal.kind = b < 0 ? Refusal::Kind::NotInCodePage : Refusal::Kind::Separator;
            refusal.offset = p - begin;
            refusal.character = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
            break;
        }
        *d++ = char(b);
        p += n;
    }
    out.resize(d - out.constData());
    return refusal;
}

} // namespace Utf8Text

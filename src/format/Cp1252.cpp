/*
 * Converts between Windows-1252 bytes and Qt strings and upper-cases such bytes, all by table
 * lookup. The tables are built once, on first use, and only read afterwards, so every function
 * works from the same mapping. Encoding stops at the first character it must refuse and reports
 * it; the variant for list text encodes first and then looks for separators in the bytes.
 */
#include "format/Cp1252.h"

#include "format/ListFormat.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace {
struct Tables
{
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, uchar> fromUnicode;
    std::array<uchar, 256> upper{};

    Tables()
    {
        // Built through Qt's own codec so that screen text and stored bytes agree
        // with it exactly, the five undefined bytes included.
        QStringDecoder decoder("windows-1252");
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            // A byte that does not decode to exactly one UTF-16 unit stands for the character of
            // the same number.
            toUnicode[b] = s.size() == 1 ? s.at(0).unicode() : char16_t(b);
            fromUnicode.insert(toUnicode[b], uchar(b));
            upper[b] = uchar(b);
        }
        for (int b = 'a'; b <= 'z'; ++b)
            upper[b] = uchar(b - 32);
        // Capitals lie 32 below: 0xE9 becomes 0xC9. 0xF7 is the division sign, and 32 below it is
        // the multiplication sign, no capital.
        for (int b = 0xE0; b <= 0xFE; ++b)
            if (b != 0xF7)
                upper[b] = uchar(b - 32);
        // These four do not keep that distance: 0xFF - 32 would give 0xDF, the sharp s.
        upper[0x9A] = 0x8A;
        upper[0x9C] = 0x8C;
        upper[0x9E] = 0x8E;
        upper[0xFF] = 0x9F;
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}
} // namespace

namespace Cp1252 {

QString decode(QByteArrayView bytes)
{
    const auto& t = tables();
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = QChar(t.toUnicode[uchar(bytes[i])]);
    return out;
}

std::optional<QByteArray> encode(const QString& text, QString* refused)
{
    const auto& t = tables();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const auto it = t.fromUnicode.constFind(c.unicode());
        if (it == t.fromUnicode.cend() || c.isSurrogate()) {
            if (refused) {
                // A character beyond U+FFFF takes two units; both are reported, so that a message
                // can show it whole.
                const bool pair = c.isHighSurrogate() && i + 1 < text.size();
                *refused = pair ? text.mid(i, 2) : QString(c);
            }
            return std::nullopt;
        }
        out.append(char(it.value()));
    }
    return out;
}

std::optional<QByteArray> encodeListText(const QString& text, QString* refused)
{
    auto bytes = encode(text, refused);
    if (!bytes)
        return std::nullopt;
    if (ListFormat::holdsSeparator(*bytes)) {
        if (refused) {
            const char* at = ListFormat::findSeparator(bytes->cbegin(), bytes->cend());
            *refused = decode(QByteArrayView(at, 1));
        }
        return std::nullopt;
    }
    return bytes;
}

char toUpper(char c)
{
    return char(tables().upper[uchar(c)]);
}

QByteArray toUpper(QByteArrayView bytes)
{
    const auto& up = tables().upper;
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = char(up[uchar(bytes[i])]);
    return out;
}

} // namespace Cp1252

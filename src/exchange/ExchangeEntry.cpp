#include "exchange/ExchangeEntry.h"

#include <cstring>

void toCrLf(QByteArray& text)
{
    const char* data = text.constData();
    const auto size = std::size_t(text.size());
    const bool lf = std::memchr(data, '\n', size);
    const bool cr = std::memchr(data, '\r', size);
    // Text with both holds them as they are meant (CR LF, or bytes kept on purpose).
    if (lf == cr)
        return;
    const char from = lf ? '\n' : '\r';
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 2);
    for (const char c : std::as_const(text)) {
        if (c == from)
            out.append("\r\n");
        else
            out.append(c);
    }
    text = std::move(out);
}

void ExchangeEntry::appendLines(QByteArrayView text)
{
    const QByteArrayView breakText =
        text.contains('\r') ? QByteArrayView("\r\n") : QByteArrayView("\n");
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(breakText, from);
        fields.push_back(text.sliced(from, (at < 0 ? text.size() : at) - from).toByteArray());
        if (at < 0)
            break;
        from = at + breakText.size();
    }
}

void ExchangeEntry::settleLineBreaks()
{
    constexpr std::size_t Serial = 0;
    constexpr std::size_t FurtherFrom = NamedFields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i == Serial || i >= FurtherFrom)
            toCrLf(fields[i]);
}

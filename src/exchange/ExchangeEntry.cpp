#include "exchange/ExchangeEntry.h"

#include <cstring>

void toCrLf(QByteArray& text)
{
    const char* data = text.constData();
    const auto size = std::size_t(text.size());
    // Nearly every text has no line break at all, and most others have CR LF only.
    const void* lf = std::memchr(data, '\n', size);
    const void* cr = std::memchr(data, '\r', size);
    if (!lf && !cr)
        return;
    bool settled = true;
    for (qsizetype i = 0; i < text.size() && settled; ++i) {
        if (text[i] == '\n')
            settled = false;
        else if (text[i] == '\r' && (i + 1 == text.size() || text[++i] != '\n'))
            settled = false;
    }
    if (settled)
        return;
    QByteArray out;
    out.reserve(text.size() + text.size() / 8 + 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.append("\r\n");
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.append(c);
        }
    }
    text = std::move(out);
}

void ExchangeEntry::settleLineBreaks()
{
    constexpr std::size_t Serial = 0;
    constexpr std::size_t FurtherFrom = 4;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i == Serial || i >= FurtherFrom)
            toCrLf(fields[i]);
}

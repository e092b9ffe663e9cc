/*
 * Packs the fields after the fourth into one text, unpacks them again, and settles line breaks.
 * joinFurther and splitFurther must stay in step: the first byte alone tells splitFurther which of
 * the two forms it has.
 */
#include "exchange/ExchangeEntry.h"

#include "format/EntryRecord.h"
#include "format/ListFormat.h"

#include <algorithm>
#include <cstring>

void toCrLf(QByteArray& text)
{
    const char* data = text.constData();
    const auto size = std::size_t(text.size());
    // Equal flags mean both kinds are present or neither is; in either case nothing changes.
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

bool onlyCrLf(QByteArrayView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
    }
    return true;
}

bool ExchangeEntry::joinFurther(std::span<const QByteArrayView> further, QByteArray& out)
{
    // A single empty field joined as lines would be an empty text, which splitFurther reads as no
    // fields at all. A field with a line break would come back as several.
    const bool asList = (further.size() == 1 && further.front().isEmpty()) ||
                        std::any_of(further.begin(), further.end(), [](QByteArrayView f) {
                            return f.contains('\n') || f.contains('\r');
                        });
    if (asList) {
        EntryRecord::appendFields(further, out);
        return true;
    }
    for (std::size_t i = 0; i < further.size(); ++i) {
        if (i > 0)
            out.append("\r\n");
        out.append(further[i]);
    }
    return false;
}

void ExchangeEntry::splitFurther(QByteArrayView text, std::vector<QByteArrayView>& fields)
{
    fields.clear();
    if (text.isEmpty())
        return;
    if (text.front() == ListFormat::FieldSeparator) {
        EntryRecord::splitInto(text.sliced(1), fields);
        return;
    }
    // In a text with a CR only the pair separates, so a lone LF there stays inside its field. For
    // "a\r\nb" the break is found at 1 and the next piece starts at 3.
    const QByteArrayView breakText =
        text.contains('\r') ? QByteArrayView("\r\n") : QByteArrayView("\n");
    for (qsizetype from = 0;;) {
        const qsizetype at = text.indexOf(breakText, from);
        fields.push_back(text.sliced(from, (at < 0 ? text.size() : at) - from));
        if (at < 0)
            break;
        from = at + breakText.size();
    }
}

void ExchangeEntry::settleLineBreaks()
{
    constexpr std::size_t Serial = 0;
    constexpr std::size_t FurtherFrom = NamedFields;
    // Company, OS and version keep their line breaks as read.
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (i == Serial || i >= FurtherFrom)
            toCrLf(fields[i]);
}

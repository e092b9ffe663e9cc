/*
 * Escapes UTF-8 text for XML: the version for whole texts copies each run of unchanged bytes in
 * one append and hands the byte that ends a run to the single-byte version, which alone chooses
 * the escape.
 */
#include "exchange/XmlText.h"

#include "exchange/XmlControls.h"

namespace {
// Bytes from 0x80 up pass, so multi-byte UTF-8 characters are copied whole; a CR ends the run.
bool asItStands(uchar c)
{
    return c >= 0x20 ? c != '&' && c != '<' && c != '>' : c == '\t' || c == '\n';
}
} // namespace

namespace XmlText {

void append(QByteArray& out, char c)
{
    switch (c) {
    case '&':
        out.append("&amp;");
        break;
    case '<':
        out.append("&lt;");
        break;
    case '>':
        out.append("&gt;");
        break;
    case '\r':
        out.append("&#13;");
        break;
    default:
        if (XmlControls::needsMapping(uchar(c)))
            XmlControls::appendMapped(out, uchar(c));
        else
            out.append(c);
    }
}

void append(QByteArray& out, QByteArrayView utf8)
{
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p != end) {
        const char* const run = p;
        while (p != end && asItStands(uchar(*p)))
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        append(out, *p++);
    }
}

} // namespace XmlText

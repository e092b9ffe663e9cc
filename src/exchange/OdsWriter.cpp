#include "exchange/OdsWriter.h"

#include "exchange/ExchangeEntry.h"
#include "exchange/Utf8Text.h"
#include "exchange/XmlText.h"

#include <QDateTime>

#include <utility>

namespace {
constexpr std::size_t NamedFields = ExchangeEntry::NamedFields;
constexpr auto& Headings = ExchangeEntry::Headings;

constexpr char MimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

constexpr char Manifest[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">)"
    R"(<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/>)"
    R"(<manifest:file-entry manifest:full-path="meta.xml" manifest:media-type="text/xml"/>)"
    R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
    R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
    R"(</manifest:manifest>)";

// %1: when the spreadsheet was made.
constexpr char Meta[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" office:version="1.3">)"
    R"(<office:meta><meta:generator>Numira</meta:generator>)"
    R"(<meta:creation-date>%1</meta:creation-date></office:meta></office:document-meta>)";

constexpr char Styles[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.3">)"
    R"(<office:styles><style:style style:name="Default" style:family="table-cell"/></office:styles>)"
    R"(</office:document-styles>)";

// Text-format cells ("@"): what is typed into the sheet later stays text as well. ce1 a
// text, ce2 the header (bold), ce3 a text of several lines, wrapped at the top. The columns
// wide enough for the usual name, serial and so on.
constexpr char ContentHead[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" )"
    R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
    R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
    R"(xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" )"
    R"(xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" office:version="1.3">)"
    R"(<office:automatic-styles>)"
    R"(<style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="2.3in"/></style:style>)"
    R"(<style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="2.9in"/></style:style>)"
    R"(<style:style style:name="co3" style:family="table-column"><style:table-column-properties style:column-width="1.75in"/></style:style>)"
    R"(<style:style style:name="co4" style:family="table-column"><style:table-column-properties style:column-width="1.2in"/></style:style>)"
    R"(<style:style style:name="co5" style:family="table-column"><style:table-column-properties style:column-width="0.9in"/></style:style>)"
    R"(<number:text-style style:name="N100"><number:text-content/></number:text-style>)"
    R"(<style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N100"/>)"
    R"(<style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N100">)"
    R"(<style:text-properties fo:font-weight="bold"/></style:style>)"
    R"(<style:style style:name="ce3" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="N100">)"
    R"(<style:table-cell-properties style:vertical-align="top" fo:wrap-option="wrap"/></style:style>)"
    R"(</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="Entries">)"
    R"(<table:table-column table:style-name="co1" table:default-cell-style-name="ce1"/>)"
    R"(<table:table-column table:style-name="co2" table:default-cell-style-name="ce1"/>)"
    R"(<table:table-column table:style-name="co3" table:default-cell-style-name="ce1"/>)"
    R"(<table:table-column table:style-name="co4" table:default-cell-style-name="ce1"/>)"
    R"(<table:table-column table:style-name="co5" table:default-cell-style-name="ce1"/>)"
    R"(<table:table-column table:style-name="co2" table:default-cell-style-name="ce1"/>)";

constexpr char ContentTail[] =
    "</table:table></office:spreadsheet></office:body></office:document-content>";

constexpr QByteArrayView CellStart =
    R"(<table:table-cell office:value-type="string" table:style-name=")";

// Spaces, tabs and line breaks, which a paragraph writes as elements of its own.
bool paragraphByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

OdsWriter::OdsWriter(QIODevice& out, QString fileName)
    : SheetWriter(out, std::move(fileName), ContentTail)
{
    // The type first and stored, so that it can be told from the archive's first bytes.
    zip_.part("mimetype", QByteArrayView(MimeType), ZipWriter::Packing::Stored);
    zip_.part("META-INF/manifest.xml", Manifest);
    zip_.part("meta.xml", QString::fromLatin1(Meta)
                              .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                              .toLatin1());
    zip_.part("styles.xml", Styles);
    zip_.beginStream("content.xml");
    filling_.append(ContentHead);
    filling_.append("<table:table-header-rows><table:table-row>");
    for (const QLatin1StringView heading : Headings) {
        filling_.append(CellStart).append("ce2\"><text:p>");
        filling_.append(heading.data(), heading.size()).append("</text:p></table:table-cell>");
    }
    filling_.append("</table:table-row></table:table-header-rows>");
}

void OdsWriter::paragraph(QByteArrayView listText, bool settled)
{
    utf8_.resize(0);
    Utf8Text::appendFromList(listText, utf8_);
    const QByteArrayView t(utf8_);
    // A settled text whose breaks are of one kind comes back as it is from line breaks
    // alone; any other is written byte for byte.
    const bool exact = !settled || (t.contains('\r') && t.contains('\n') && !onlyCrLf(t));
    bool lineStart = true; // a space here would be dropped by a reader
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t[i];
        switch (c) {
        case ' ': {
            qsizetype n = 1;
            while (i + n < t.size() && t[i + n] == ' ')
                ++n;
            const bool atEnd = i + n == t.size() || t[i + n] == '\r' || t[i + n] == '\n';
            if (n == 1 && !lineStart && !atEnd) {
                filling_.append(' ');
            } else {
                filling_.append("<text:s text:c=\"");
                appendNumber(filling_, n);
                filling_.append("\"/>");
            }
            i += n - 1;
            lineStart = false;
            continue;
        }
        case '\t':
            filling_.append("<text:tab/>");
            break;
        case '\n':
            filling_.append("<text:line-break/>");
            lineStart = true;
            continue;
        case '\r':
            if (exact) {
                XmlText::append(filling_, c);
                lineStart = false;
                continue;
            }
            filling_.append("<text:line-break/>");
            if (i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            lineStart = true;
            continue;
        default: {
            // Up to the next byte that is a paragraph's own concern.
            qsizetype n = 1;
            while (i + n < t.size() && !paragraphByte(t[i + n]))
                ++n;
            XmlText::append(filling_, t.sliced(i, n));
            i += n - 1;
            break;
        }
        }
        lineStart = false;
    }
}

void OdsWriter::cell(bool settled, QByteArrayView listText)
{
    if (listText.isEmpty()) {
        filling_.append("<table:table-cell/>");
        return;
    }
    const bool lines = listText.contains('\n') || listText.contains('\r');
    filling_.append(CellStart).append(lines ? "ce3\"><text:p>" : "ce1\"><text:p>");
    paragraph(listText, settled);
    filling_.append("</text:p></table:table-cell>");
}

void OdsWriter::writeRow(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    filling_.append("<table:table-row>");
    cell(false, program);
    // The serial's line breaks are settled by a reader, the other named fields' are not.
    for (std::size_t i = 0; i < NamedFields; ++i)
        cell(i == 0, i < fields.size() ? fields[i] : QByteArrayView());
    if (fields.size() > NamedFields) {
        extra_.resize(0);
        const bool exact = ExchangeEntry::joinFurther(fields.subspan(NamedFields), extra_);
        cell(!exact, extra_);
    }
    filling_.append("</table:table-row>");
}

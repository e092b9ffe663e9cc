#include "exchange/XlsxWriter.h"

#include "exchange/ExchangeEntry.h"

#include "exchange/Utf8Text.h"
#include "exchange/WorkbookParts.h"
#include "exchange/XmlText.h"
#include "format/FileError.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <utility>

namespace {
constexpr std::size_t NamedFields = ExchangeEntry::NamedFields;
constexpr int SerialColumn = 1;
constexpr int ExtraColumn = 5;
constexpr auto& Headings = ExchangeEntry::Headings;
// The most a cell holds.
constexpr qsizetype CellCharacters = 32767;
// What a spreadsheet takes for an escaped character (_x0041_ is "A") must stand for
// itself: its underscore is escaped in turn, as _x005F_.
bool escapeAt(const QByteArray& text, qsizetype i)
{
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(uchar(text[k])))
            return false;
    return true;
}

// XML 1.0 allows no control character but tab, LF and CR, and a reader turns a CR into
// LF: those go as the sheet's escape.
bool needsEscape(uchar c)
{
    return c < 0x20 && c != '\t' && c != '\n';
}

void appendHex4(QByteArray& out, uchar c)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    out.append("_x00");
    out.append(Digits[c >> 4]);
    out.append(Digits[c & 0xF]);
    out.append('_');
}

} // namespace

XlsxWriter::XlsxWriter(QIODevice& out, QString fileName)
    : SheetWriter(out, std::move(fileName), WorkbookParts::SheetTail)
{
    zip_.part("[Content_Types].xml", WorkbookParts::ContentTypes);
    zip_.part("_rels/.rels", WorkbookParts::PackageRelations);
    zip_.part("docProps/app.xml", WorkbookParts::AppProperties);
    zip_.part("docProps/core.xml", QString::fromLatin1(WorkbookParts::CoreProperties)
                                       .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                                       .toLatin1());
    zip_.part("xl/workbook.xml", WorkbookParts::Workbook);
    zip_.part("xl/_rels/workbook.xml.rels", WorkbookParts::WorkbookRelations);
    zip_.part("xl/styles.xml", WorkbookParts::Styles);
    zip_.beginStream("xl/worksheets/sheet1.xml");
    filling_.append(WorkbookParts::SheetHead);
    filling_.append("<row r=\"1\">");
    for (int c = 0; c < int(Headings.size()); ++c) {
        filling_.append("<c r=\"").append(char('A' + c)).append("1\" s=\"");
        filling_.append(WorkbookParts::HeadingStyle).append("\" t=\"inlineStr\"><is><t>");
        filling_.append(Headings[std::size_t(c)]).append("</t></is></c>");
    }
    filling_.append("</row>");
}

void XlsxWriter::cell(int column, QByteArrayView listText, bool lines)
{
    if (listText.isEmpty())
        return; // an empty cell needs no record
    utf8_.resize(0);
    Utf8Text::appendFromList(listText, utf8_);
    const bool special = std::any_of(utf8_.cbegin(), utf8_.cend(),
                                     [](char c) { return c == '_' || needsEscape(uchar(c)); });
    if (special) {
        QByteArray out;
        out.reserve(utf8_.size() + 16);
        for (qsizetype i = 0; i < utf8_.size(); ++i) {
            const char c = utf8_[i];
            if (lines && c == '\r') {
                // A spreadsheet breaks lines at LF alone.
                out.append('\n');
                if (i + 1 < utf8_.size() && utf8_[i + 1] == '\n')
                    ++i;
            } else if (needsEscape(uchar(c))) {
                appendHex4(out, uchar(c));
            } else if (escapeAt(utf8_, i)) {
                out.append("_x005F_");
            } else {
                out.append(c);
            }
        }
        utf8_ = std::move(out);
    }
    // A spreadsheet counts a cell's characters; so does this, to say which entry is too long.
    const auto characters = std::count_if(utf8_.cbegin(), utf8_.cend(),
                                          [](char c) { return (uchar(c) & 0xC0) != 0x80; });
    if (characters > CellCharacters)
        throw FileError(
            fileName_, QCoreApplication::translate(
                           "XlsxWriter",
                           "Entry %1, %2: the text is longer than a cell holds (32,767 characters)")
                           .arg(row_)
                           .arg(Headings[std::size_t(column)]));
    const bool wrapped = lines && utf8_.contains('\n');
    filling_.append("<c r=\"").append(char('A' + column));
    appendNumber(filling_, row_ + 1);
    filling_.append("\" s=\"").append(wrapped ? WorkbookParts::WrappedStyle
                                              : WorkbookParts::TextStyle);
    // Spaces at either end are kept only when the text says so.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    filling_.append(space(utf8_.front()) || space(utf8_.back())
                        ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                        : "\" t=\"inlineStr\"><is><t>");
    // Its CRs and control characters are the sheet's escapes by now.
    XmlText::append(filling_, utf8_);
    filling_.append("</t></is></c>");
}

void XlsxWriter::writeRow(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    filling_.append("<row r=\"");
    appendNumber(filling_, row_ + 1);
    filling_.append("\">");
    cell(0, program, false);
    for (std::size_t i = 0; i < NamedFields && i < fields.size(); ++i)
        cell(int(i) + 1, fields[i], int(i) + 1 == SerialColumn && onlyCrLf(fields[i]));
    if (fields.size() > NamedFields) {
        extra_.resize(0);
        const bool exact = ExchangeEntry::joinFurther(fields.subspan(NamedFields), extra_);
        cell(ExtraColumn, extra_, !exact);
    }
    filling_.append("</row>");
}

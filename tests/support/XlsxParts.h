/*
 * Builds small XLSX and ODS files as bytes in memory, and unpacks single parts of an archive on
 * disk. The XML is put together as text: a sheet's rows are wrapped into a worksheet, the
 * worksheets join the other parts in an ordered list, and zipOf packs that list. A test can stop
 * at the list and change parts before packing, or take finished bytes from textSheet or odsOf.
 * Failures differ by direction: packing ends the program through qFatal, while reading gives back
 * empty bytes. No state is kept between calls.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <cstring>

// Workbooks made part by part, for reading tests, and the parts of a written one read back.
namespace XlsxParts {

using Parts = QList<QPair<QString, QByteArray>>;

// A zip archive of the parts, deflated, in memory.
inline QByteArray zipOf(const Parts& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // ZIP_TRUNCATE starts from an empty archive, so libzip does not try to parse the still empty
    // buffer as an existing one.
    zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!zip)
        qFatal("cannot start a zip archive");
    // The archive owns the buffer once opened, and zip_close drops that reference. This extra one
    // keeps the buffer alive, so that the finished bytes can be read below.
    zip_source_keep(buffer);
    for (const auto& [name, content] : parts) {
        // libzip takes no buffer of no bytes to free: an empty part gets none.
        void* copy = nullptr;
        if (!content.isEmpty()) {
            // libzip releases the copy with free() because the last argument of zip_source_buffer
            // is 1, so it has to come from malloc, not new.
            copy = std::malloc(std::size_t(content.size()));
            std::memcpy(copy, content.constData(), std::size_t(content.size()));
        }
        zip_source_t* s = zip_source_buffer(zip, copy, zip_uint64_t(content.size()), copy ? 1 : 0);
        // On success the archive takes over the source. With ZIP_FL_OVERWRITE a name listed twice
        // keeps the later content instead of failing.
        if (!s || zip_file_add(zip, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE) < 0)
            qFatal("cannot add a part");
    }
    // The parts are compressed and written into the buffer only here, so reading it must wait
    // until after this call.
    if (zip_close(zip) != 0)
        qFatal("cannot write the zip archive");
    QByteArray bytes;
    zip_stat_t st;
    if (zip_source_open(buffer) != 0 || zip_source_stat(buffer, &st) != 0)
        qFatal("cannot read the zip archive back");
    bytes.resize(qsizetype(st.size));
    if (zip_source_read(buffer, bytes.data(), st.size) != zip_int64_t(st.size))
        qFatal("cannot read the zip archive back");
    zip_source_close(buffer);
    // Gives up the reference taken by zip_source_keep.
    zip_source_free(buffer);
    return bytes;
}

// The rows go in as they are, so any text in them must already be XML-escaped.
inline QByteArray sheetXml(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet "
           "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
           rows + "</sheetData></worksheet>";
}

// A workbook whose first sheet has the rows (XML of <row> elements), with the shared
// strings and styles given (no part when empty).
inline Parts workbook(const QByteArray& rows, const QByteArray& sharedStrings = {},
                      const QByteArray& styles = {})
{
    // The relationships are listed in the opposite order to the sheets. The first sheet has rId7,
    // which leads to first.xml, though rId8 and other.xml come first in the relationships. A
    // reader that takes the first relationship instead of following the id ends up with "Wrong
    // sheet".
    Parts parts{
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId7\"/>"
         "<sheet name=\"Second\" sheetId=\"2\" r:id=\"rId8\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/worksheet\" Target=\"worksheets/other.xml\"/>"
         "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/worksheet\" Target=\"worksheets/first.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/first.xml"), sheetXml(rows)},
        {QStringLiteral("xl/worksheets/other.xml"),
         sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>Program</t></is></c></row>"
                  "<row r=\"2\"><c t=\"inlineStr\"><is><t>Wrong sheet</t></is></c></row>")},
    };
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"),
                      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" +
                          sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        parts.append({QStringLiteral("xl/styles.xml"),
                      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                      "main\">" +
                          styles + "</styleSheet>"});
    return parts;
}

// One part of a zip archive on disk, unpacked; empty when missing.
inline QByteArray partOf(const QString& path, const char* name)
{
    int error = 0;
    // ZIP_CHECKCONS adds consistency checks, so an archive that fails them does not open and also
    // gives an empty result.
    zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip)
        return {};
    QByteArray content;
    zip_stat_t st;
    // The size from zip_stat is needed to allocate the result, and st is read only when that call
    // succeeded.
    zip_file_t* f = zip_stat(zip, name, 0, &st) == 0 ? zip_fopen(zip, name, 0) : nullptr;
    if (f) {
        content.resize(qsizetype(st.size));
        // A part that unpacks only in part is dropped whole, so a caller never sees truncated
        // content.
        if (zip_fread(f, content.data(), st.size) != zip_int64_t(st.size))
            content.clear();
        zip_fclose(f);
    }
    // Closes the archive without writing anything back to the file.
    zip_discard(zip);
    return content;
}

// A workbook whose first sheet holds the rows as inline texts (up to 26 columns).
inline QByteArray textSheet(const QList<QStringList>& rows)
{
    QByteArray xml;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Row numbers in a sheet start at 1: the third text of the first row (r = 0, c = 2) gets
        // the reference C1. A 27th column would run past Z to a character that is no column
        // letter.
        const QByteArray number = QByteArray::number(r + 1);
        xml += "<row r=\"" + number + "\">";
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            xml += "<c r=\"" + QByteArray(1, char('A' + c)) + number +
                   "\" t=\"inlineStr\"><is><t>" + rows[r][c].toHtmlEscaped().toUtf8() +
                   "</t></is></c>";
        xml += "</row>";
    }
    return zipOf(workbook(xml));
}

// An ODS spreadsheet whose content.xml holds the sheets given: each a name and its rows of
// text cells (empty texts as empty cells).
inline QByteArray odsOf(const QList<QPair<QString, QList<QStringList>>>& sheets)
{
    QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
                         "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                         "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                         "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
                         "<office:body><office:spreadsheet>";
    for (const auto& [name, rows] : sheets) {
        content += "<table:table table:name=\"" + name.toHtmlEscaped().toUtf8() + "\">";
        for (const QStringList& row : rows) {
            content += "<table:table-row>";
            // The cells carry no reference, so their position alone gives the column. An empty
            // text must still write a cell: for "a", "", "c" the middle one keeps "c" in the third
            // column.
            for (const QString& cell : row)
                content += cell.isEmpty()
                               ? QByteArray("<table:table-cell/>")
                               : "<table:table-cell office:value-type=\"string\">"
                                 "<text:p>" +
                                     cell.toHtmlEscaped().toUtf8() + "</text:p></table:table-cell>";
            content += "</table:table-row>";
        }
        content += "</table:table>";
    }
    content += "</office:spreadsheet></office:body></office:document-content>";
    return zipOf({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                  {QStringLiteral("content.xml"), content}});
}

} // namespace XlsxParts

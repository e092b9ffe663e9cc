/*
 * Streams the rows of one sheet out of an ODS archive's content.xml without building the document
 * in memory. The constructor moves the XML reader just inside the wanted table, or refuses the
 * file; each call of next then goes on from there to the following row that holds text. The
 * reading methods share one QXmlStreamReader, and each must leave it at the end of the element it
 * was given, or its caller loses its place. Repeated rows are handed out from a stored copy, and
 * the names of later sheets are known only once next has passed the table's end.
 */
#include "exchange/OdsRowSource.h"

#include "exchange/ExchangeError.h"
#include "exchange/XlsxRowSource.h"
#include "exchange/XmlControls.h"
#include "exchange/ZipArchive.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

namespace {

constexpr auto TableNs = QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
constexpr auto TextNs = QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
constexpr auto OfficeNs = QLatin1StringView("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
constexpr auto SpreadsheetType =
    QLatin1StringView("application/vnd.oasis.opendocument.spreadsheet");
// A sheet's bounds are the workbook's: no spreadsheet has more rows or columns.
constexpr qint64 MaxRows = XlsxRowSource::MaxRows;
constexpr qint64 MaxColumns = XlsxRowSource::MaxColumns;
// A spreadsheet writes its spaces as counts; more than a cell holds is no text but a bomb.
constexpr qint64 MaxSpaces = 32767;

// An absent, unreadable, zero or negative count is taken as 1, so callers can rely on at least
// one.
qint64 repeatOf(const QXmlStreamAttributes& a, QLatin1StringView name)
{
    bool ok = false;
    const qint64 n = a.value(TableNs, name).toLongLong(&ok);
    return ok && n > 1 ? n : 1;
}

// Compares the namespace and not the prefix, since a document may bind any prefix to it.
bool is(const QXmlStreamReader& r, QLatin1StringView ns, QLatin1StringView name)
{
    return r.name() == name && r.namespaceUri() == ns;
}

} // namespace

struct OdsRowSource::State
{
    State(QFile& file, const QString& fileName) : archive(file, fileName, tr("an ODS spreadsheet"))
    {
    }

    static QString tr(const char* text)
    {
        return QCoreApplication::translate("OdsRowSource", text);
    }

    // Members are destroyed in reverse order, so xml goes before the device it reads from, and
    // that device before the archive that opened it. Keep this order.
    ZipArchive archive;
    ZipArchive::Part contentPart;
    std::unique_ptr<ZipArchive::PartDevice> content;
    QXmlStreamReader xml;
    qint64 row = 0;         // the row last handed out
    qint64 nextRow = 1;     // the number the next row element has
    QStringList repeated;   // a row to hand out again
    qint64 repeatsLeft = 0; // how often still
    // True from the moment open finds the sheet until next meets its end; after that next returns
    // false without reading on.
    bool inTable = false;
    QStringList names;
    QString chosen;
    qsizetype collapsed = -1; // where a run of white space became one space

    [[noreturn]] void refuse(const QString& what, qint64 at = 0, int column = 0) const
    {
        ExchangeError::Place p;
        // Row 0 means the fault has no place in the sheet; a column counts only together with a
        // row.
        if (at > 0) {
            p.unit = ExchangeError::Place::Unit::Row;
            p.number = at;
            p.column = column;
        }
        archive.refuse(what, p);
    }

    QString tableName() const
    {
        return xml.attributes().value(TableNs, QLatin1StringView("name")).toString();
    }

    // The names of the sheets after the one read, each passed over unread.
    void passRest()
    {
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                is(xml, TableNs, QLatin1StringView("table"))) {
                // The name is read first, because the attributes are gone once the reader moves
                // on.
                names << tableName();
                xml.skipCurrentElement();
            }
        }
        // Damage behind the chosen sheet is still reported, by the call of next that would
        // otherwise have said there are no more rows.
        if (xml.hasError())
            failed();
    }

    void open(const QString& wanted)
    {
        if (const auto mime = archive.locate(QStringLiteral("mimetype"), 256)) {
            const auto device = archive.open(*mime);
            const QByteArray type = device->readAll().trimmed();
            // Only a type that names another OpenDocument kind is refused here. A missing or
            // foreign mimetype passes, and content.xml decides.
            if (type.startsWith("application/vnd.oasis.opendocument.") && type != SpreadsheetType)
                refuse(tr("the file is an OpenDocument file of another kind (%1), not a "
                          "spreadsheet")
                           .arg(QString::fromLatin1(type)));
        }
        const auto found =
            archive.locate(QStringLiteral("content.xml"), XlsxRowSource::MaxSheetBytes);
        if (!found)
            refuse(tr("the file is not an ODS spreadsheet: it holds no content.xml"));
        contentPart = *found;
        content = archive.open(contentPart);
        xml.setDevice(content.get());
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            // No spreadsheet declares entities; one that does may be made to grow a
            // thousandfold as it is read.
            if (token == QXmlStreamReader::DTD)
                refuse(tr("content.xml declares a document type (DTD), which no spreadsheet "
                          "does"));
            if (token == QXmlStreamReader::StartElement &&
                is(xml, TableNs, QLatin1StringView("table"))) {
                const QString name = tableName();
                names << name;
                // With no name asked for, the first sheet is taken. Names passed over are kept for
                // sheetNames and for the message below.
                if (!wanted.isEmpty() && name != wanted) {
                    xml.skipCurrentElement();
                    continue;
                }
                chosen = name;
                inTable = true;
                // The reader stays on the table's start tag, so the first readNext in next steps
                // to what the table holds.
                return;
            }
        }
        // This comes first because atEnd is also true after an XML error: a broken file would
        // otherwise be reported as lacking the sheet.
        if (xml.hasError())
            failed();
        if (!wanted.isEmpty() && !names.isEmpty())
            refuse(tr("the spreadsheet has no sheet \"%1\"; its sheets: %2")
                       .arg(wanted, names.join(QStringLiteral(", "))));
        refuse(tr("the spreadsheet has no sheet"));
    }

    [[noreturn]] void failed() const { archive.xmlFailed(*content, xml, contentPart, {}); }

    // The text of a paragraph or of a span inside one, white space taken as the format
    // says: runs of spaces, tabs and line breaks are one space, none at the paragraph's
    // start; <text:s>, <text:tab> and <text:line-break> stand for themselves. A CR can only
    // come as a character reference (XML makes every literal one a LF): it is kept.
    void paragraph(QString& out, bool& space, qint64& budget, qint64 at, int column)
    {
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            // Child elements are consumed whole, by skipping or by recursion, so an end tag met
            // here is the one of the element this call was given.
            if (token == QXmlStreamReader::EndElement)
                return;
            if (token == QXmlStreamReader::Characters) {
                for (const QChar c : xml.text()) {
                    if (c == u' ' || c == u'\t' || c == u'\n') {
                        // space is true at the start and after a blank, and nested calls share it.
                        // A run that crosses the edge of a span therefore still gives one space:
                        // "a " followed by a span holding " b" becomes "a b".
                        if (!space) {
                            out += u' ';
                            collapsed = out.size() - 1;
                        }
                        space = true;
                    } else {
                        out += c;
                        space = false;
                    }
                }
            } else if (token == QXmlStreamReader::StartElement) {
                if (is(xml, TextNs, QLatin1StringView("s"))) {
                    bool ok = false;
                    const qint64 n =
                        xml.attributes().value(TextNs, QLatin1StringView("c")).toLongLong(&ok);
                    // No count means one space, and a negative one gives none. The upper limit is
                    // checked before the string is built, so a huge count takes no memory.
                    const qint64 count = ok ? n : 1;
                    if (count > MaxSpaces)
                        refuse(tr("the cell asks for %1 spaces, more than a cell holds").arg(count),
                               at, column);
                    out += QString(qsizetype(std::max<qint64>(count, 0)), u' ');
                    xml.skipCurrentElement();
                    // An explicit space does not join a run: a plain blank after it is written as
                    // well.
                    space = false;
                } else if (is(xml, TextNs, QLatin1StringView("tab"))) {
                    out += u'\t';
                    xml.skipCurrentElement();
                    space = false;
                } else if (is(xml, TextNs, QLatin1StringView("line-break"))) {
                    out += u'\n';
                    xml.skipCurrentElement();
                    // A line break counts as white space already seen, so blanks that follow it
                    // are dropped.
                    space = true;
                } else if (is(xml, TextNs, QLatin1StringView("note")) ||
                           is(xml, OfficeNs, QLatin1StringView("annotation"))) {
                    xml.skipCurrentElement(); // a note beside the text, not the text
                } else {
                    // The nested call appends to the same text and shares the flag and the budget,
                    // so it reads as if the inner tags were not there.
                    paragraph(out, space, budget, at, column); // spans, links and the like
                }
            }
            // Checked after each token, so an oversized cell is stopped while it grows. The budget
            // is what the cells before it left of the row's limit.
            if (out.size() > budget)
                refuse(tr("the row holds more than %1 MB of text").arg(MaxRowTextBytes >> 20), at,
                       column);
        }
    }

    // A cell's text: its paragraphs, else its value.
    QString cellText(qint64 at, int column, qint64 budget)
    {
        // Copied before the children are read, since the reader keeps only the attributes of the
        // element it stands on.
        const QXmlStreamAttributes a = xml.attributes();
        QString text;
        bool paragraphs = false;
        while (xml.readNextStartElement()) {
            if (is(xml, TextNs, QLatin1StringView("p")) ||
                is(xml, TextNs, QLatin1StringView("h"))) {
                // A flag and not a test for empty text, so that an empty first paragraph still
                // counts as a line.
                if (paragraphs)
                    text += QLatin1StringView("\r\n");
                paragraphs = true;
                bool space = true;
                collapsed = -1;
                paragraph(text, space, budget, at, column);
                // Nor is there one at its end.
                if (collapsed >= 0 && collapsed == text.size() - 1)
                    text.chop(1);
            } else {
                xml.skipCurrentElement(); // annotations, drawings
            }
        }
        // A cell with a paragraph, even an empty one, shows that text; its stored value is used
        // only when it has none.
        if (paragraphs) {
            XmlControls::restore(text);
            return text;
        }
        const auto type = a.value(OfficeNs, QLatin1StringView("value-type"));
        // Each type keeps its value in an attribute of its own; numbers, percentages and
        // currencies share "value". A cell without a type is empty.
        const char* attribute = type == QLatin1StringView("date")      ? "date-value"
                                : type == QLatin1StringView("time")    ? "time-value"
                                : type == QLatin1StringView("boolean") ? "boolean-value"
                                : type == QLatin1StringView("string")  ? "string-value"
                                : type.isEmpty()                       ? nullptr
                                                                       : "value";
        return attribute ? a.value(OfficeNs, QLatin1StringView(attribute)).toString() : QString();
    }

    // Reads the row element the reader stands on; returns its cells, trailing empty ones
    // left out.
    QStringList readRow(qint64 at)
    {
        QStringList cells;
        // Counts on past cells, which grows only when text turns up. A long run of empty cells at
        // the row's end thus costs nothing.
        qint64 columns = 0;  // cells read, empty ones included
        qint64 textSize = 0; // text in cells, each repeat counted
        while (xml.readNextStartElement()) {
            const bool cell = is(xml, TableNs, QLatin1StringView("table-cell"));
            if (!cell && !is(xml, TableNs, QLatin1StringView("covered-table-cell"))) {
                xml.skipCurrentElement();
                continue;
            }
            // Read before cellText, which moves the reader off the cell's attributes.
            const qint64 repeat =
                repeatOf(xml.attributes(), QLatin1StringView("number-columns-repeated"));
            const int column = int(std::min(columns + 1, MaxColumns + 1));
            // What a merged cell hides is no text of its own.
            QString text;
            if (cell)
                text = cellText(at, column, MaxRowTextBytes - textSize);
            else
                xml.skipCurrentElement();
            if (!text.isEmpty()) {
                // Only text past the last column is refused; empty filler may run over it.
                if (columns + repeat > MaxColumns)
                    refuse(tr("the cell lies past a sheet's last column (XFD)"), at,
                           int(std::min(columns + repeat, MaxColumns + 1)));
                // The text counts once for each repeat, though the strings are shared: 1000
                // characters repeated 1000 times count as a million.
                if (textSize + text.size() * repeat > MaxRowTextBytes)
                    refuse(tr("the row holds more than %1 MB of text").arg(MaxRowTextBytes >> 20),
                           at, column);
                textSize += text.size() * repeat;
                // Fills the gap left by empty cells. With "x" in A, three empty cells and then
                // "y", columns is 4, so three blanks are added and "y" lands at index 4, column E.
                while (cells.size() < columns)
                    cells.append(QString());
                for (qint64 i = 0; i < repeat; ++i)
                    cells.append(text); // shared, not copied
            }
            // Held at one past the last column, which is enough for later text to be refused.
            columns = std::min(columns + repeat, MaxColumns + 1);
        }
        return cells;
    }

    bool next(QStringList& cells)
    {
        // Of a row 5 repeated three times the first copy comes from the loop below; this hands out
        // rows 6 and 7 from the stored cells.
        if (repeatsLeft > 0) {
            --repeatsLeft;
            cells = repeated;
            ++row;
            return true;
        }
        while (inTable && !xml.atEnd()) {
            const auto token = xml.readNext();
            // Tables inside a cell are consumed with their row, so this end tag closes the chosen
            // sheet.
            if (token == QXmlStreamReader::EndElement &&
                is(xml, TableNs, QLatin1StringView("table"))) {
                inTable = false; // one sheet only
                passRest();
                break;
            }
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (!is(xml, TableNs, QLatin1StringView("table-row"))) {
                // Row groups and header rows hold rows; columns and shapes do not.
                if (is(xml, TableNs, QLatin1StringView("table-column")) ||
                    is(xml, TableNs, QLatin1StringView("table-columns")) ||
                    is(xml, TableNs, QLatin1StringView("shapes")) ||
                    is(xml, TableNs, QLatin1StringView("named-expressions")))
                    xml.skipCurrentElement();
                continue;
            }
            const qint64 repeat =
                repeatOf(xml.attributes(), QLatin1StringView("number-rows-repeated"));
            const qint64 at = nextRow;
            QStringList read = readRow(std::min(at, MaxRows + 1));
            // The methods below this one just stop at an XML error; leaving here keeps a half-read
            // row from being handed out.
            if (xml.hasError())
                break;
            nextRow = std::min(at + repeat, MaxRows + 2);
            // The count has already moved nextRow on, so a gap shows only as a jump in rowNumber.
            if (read.isEmpty())
                continue; // empty rows, however many, are only counted
            // The last repeat must fit as well, not just the first row.
            if (at + repeat - 1 > MaxRows)
                refuse(tr("the row lies past a sheet's last row (%1)").arg(MaxRows),
                       std::min(at + repeat - 1, MaxRows + 1));
            row = at;
            repeatsLeft = repeat - 1;
            if (repeatsLeft > 0)
                repeated = read;
            cells = std::move(read);
            return true;
        }
        // Without this check a damaged file would look like one that simply ended early.
        if (xml.hasError())
            failed();
        return false;
    }
};

OdsRowSource::OdsRowSource(QFile& file, const QString& fileName, const QString& sheet)
    : d_(std::make_unique<State>(file, fileName))
{
    d_->open(sheet);
}

// Holds the sheets up to the chosen one at first, and all of them once next has returned false.
QStringList OdsRowSource::sheetNames() const
{
    return d_->names;
}

QString OdsRowSource::sheetName() const
{
    return d_->chosen;
}

OdsRowSource::~OdsRowSource() = default;

bool OdsRowSource::next(QStringList& cells)
{
    return d_->next(cells);
}

// Counts from 1 as the sheet does, and is 0 until the first row is handed out.
qint64 OdsRowSource::rowNumber() const
{
    return d_->row;
}

qint64 OdsRowSource::bytesRead() const
{
    const ZipArchive::Part& p = d_->contentPart;
    // An empty part would otherwise mean a division by zero.
    if (p.size <= 0)
        return 0;
    // Scales the progress in the unpacked XML to the part's packed size: 500 of 1000 bytes in a
    // part packed to 100 count as 50. Doubles keep the product from overflowing.
    return qint64(double(d_->content->total()) / double(p.size) * double(p.compressed));
}

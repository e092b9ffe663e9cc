#include "exchange/XlsxRowSource.h"

#include "exchange/ExchangeError.h"
#include "exchange/NumberFormat.h"
#include "exchange/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <vector>

namespace {

constexpr auto RelationshipsNs =
    QLatin1StringView("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// A sheet's text with its escapes undone: "_x000D_" is a CR, "_x005F_" an underscore.
QString unescape(QString text)
{
    qsizetype at = text.indexOf(QLatin1String("_x"));
    if (at < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (; at >= 0; at = text.indexOf(QLatin1String("_x"), at)) {
        bool ok = false;
        // An escape is seven characters long: "_x", four hex digits and "_". The length is tested
        // first, so the look at the closing underscore stays within the text.
        const ushort unit = at + 7 <= text.size() && text[at + 6] == u'_'
                                ? QStringView(text).mid(at + 2, 4).toUShort(&ok, 16)
                                : 0;
        if (!ok) {
            // No escape after all. Only the search moves on; from stays, so these characters are
            // copied with the next stretch.
            at += 2;
            continue;
        }
        out += QStringView(text).mid(from, at - from);
        out += QChar(unit);
        // Continues behind the escape, so an underscore it produced cannot start another one:
        // "_x005F_x000D_" becomes the literal text "_x000D_" and no CR.
        at += 7;
        from = at;
    }
    out += QStringView(text).mid(from);
    return out;
}

// "B7" → column 2; 0 when the reference names no column.
int columnOf(QStringView reference)
{
    qint64 column = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        // Letters are digits in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, and the first
        // digit ends the loop.
        column = column * 26 + (u - u'A' + 1);
        // Leaves at once with a column that nextRow refuses, so a reference of many letters cannot
        // overflow the sum.
        if (column > XlsxRowSource::MaxColumns)
            return XlsxRowSource::MaxColumns + 1;
    }
    return int(column);
}

} // namespace

struct XlsxRowSource::State
{
    explicit State(QFile& file, const QString& fileName)
        : archive(file, fileName, QCoreApplication::translate("XlsxRowSource", "an XLSX workbook"))
    {
    }

    ZipArchive archive;
    QByteArray sharedText; // UTF-8, one after the other
    std::vector<qint64> sharedStarts{0};
    std::vector<NumberFormat> styles;
    bool date1904 = false;
    ZipArchive::Part sheetPart;
    std::unique_ptr<ZipArchive::PartDevice> sheet;
    QXmlStreamReader xml;
    // Number of the last row read, 0 before the first; nextRow lets it only grow.
    qint64 row = 0;
    bool ended = false;

    [[noreturn]] void refuse(const QString& what, const ExchangeError::Place& place = {}) const
    {
        archive.refuse(what, place);
    }

    ExchangeError::Place rowPlace(int column = 0) const
    {
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Row;
        p.number = row;
        p.column = column;
        return p;
    }

    static QString target(const QString& base, const QString& target)
    {
        // A target with a leading slash counts from the package root, where archive names have no
        // slash. Others are relative: base "xl/" with "../a.xml" gives "a.xml".
        if (target.startsWith(u'/'))
            return QDir::cleanPath(target.mid(1));
        return QDir::cleanPath(base + target);
    }

    QStringList names;
    QString chosen;

    void findSheet(const QString& wanted)
    {
        const auto workbook = archive.locate(QStringLiteral("xl/workbook.xml"), MaxOtherPartBytes);
        if (!workbook)
            refuse(QCoreApplication::translate(
                "XlsxRowSource", "the file is not an XLSX workbook: it holds no xl/workbook.xml"));
        QString sheetId;
        archive.readPart(*workbook, [&](QXmlStreamReader& r) {
            if (r.name() == QLatin1String("workbookPr")) {
                const auto v = r.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (r.name() == QLatin1String("sheet")) {
                const QString name = r.attributes().value(QLatin1String("name")).toString();
                names << name;
                if (!sheetId.isEmpty() || !(wanted.isEmpty() || name == wanted))
                    return;
                chosen = name;
                for (const QXmlStreamAttribute& a : r.attributes())
                    if (a.name() == QLatin1String("id") &&
                        (a.namespaceUri() == RelationshipsNs || a.namespaceUri().isEmpty()))
                        sheetId = a.value().toString();
                if (sheetId.isEmpty())
                    sheetId = QStringLiteral("?");
            }
        });
        if (sheetId.isEmpty() && !wanted.isEmpty() && !names.isEmpty())
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the workbook has no sheet \"%1\"; its sheets: %2")
                       .arg(wanted, names.join(QStringLiteral(", "))));
        if (sheetId.isEmpty())
            refuse(QCoreApplication::translate("XlsxRowSource", "the workbook has no sheet"));

        QString sheetName;
        QString sharedName = QStringLiteral("xl/sharedStrings.xml");
        QString stylesName = QStringLiteral("xl/styles.xml");
        if (const auto rels =
                archive.locate(QStringLiteral("xl/_rels/workbook.xml.rels"), MaxOtherPartBytes))
            archive.readPart(*rels, [&](QXmlStreamReader& r) {
                if (r.name() != QLatin1String("Relationship"))
                    return;
                const QXmlStreamAttributes a = r.attributes();
                const QString to =
                    target(QStringLiteral("xl/"), a.value(QLatin1String("Target")).toString());
                const auto type = a.value(QLatin1String("Type"));
                if (a.value(QLatin1String("Id")) == sheetId)
                    sheetName = to;
                else if (type.endsWith(QLatin1String("/sharedStrings")))
                    sharedName = to;
                else if (type.endsWith(QLatin1String("/styles")))
                    stylesName = to;
            });
        if (sheetName.isEmpty())
            sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
        const auto sheetFound = archive.locate(sheetName, MaxSheetBytes);
        if (!sheetFound)
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the workbook's first sheet (%1) is missing")
                       .arg(sheetName));
        sheetPart = *sheetFound;
        if (const auto shared = archive.locate(sharedName, MaxSharedStringsBytes))
            readSharedStrings(*shared);
        if (const auto styles = archive.locate(stylesName, MaxOtherPartBytes))
            readStyles(*styles);
    }

    void readSharedStrings(const ZipArchive::Part& part)
    {
        const auto device = archive.open(part);
        QXmlStreamReader reader(device.get());
        QString text;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (reader.name() == QLatin1String("si"))
                    text.clear();
                else if (reader.name() == QLatin1String("rPh"))
                    reader.skipCurrentElement(); // a reading aid, not the text
                else if (reader.name() == QLatin1String("t"))
                    text += reader.readElementText();
            } else if (token == QXmlStreamReader::EndElement &&
                       reader.name() == QLatin1String("si")) {
                sharedText += unescape(text).toUtf8();
                if (sharedText.size() > MaxSharedTextBytes)
                    refuse(QCoreApplication::translate("XlsxRowSource",
                                                       "the workbook's shared texts exceed %1 MB")
                               .arg(MaxSharedTextBytes >> 20));
                sharedStarts.push_back(sharedText.size());
            }
        }
        if (reader.hasError())
            archive.xmlFailed(*device, reader, part);
    }

    void readStyles(const ZipArchive::Part& part)
    {
        QHash<int, QString> codes;
        std::vector<int> ids;
        bool inCellFormats = false;
        const auto device = archive.open(part);
        QXmlStreamReader reader(device.get());
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("cellXfs"))
                inCellFormats = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = reader.attributes();
            if (reader.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                             a.value(QLatin1String("formatCode")).toString());
            else if (reader.name() == QLatin1String("cellXfs"))
                inCellFormats = true;
            else if (inCellFormats && reader.name() == QLatin1String("xf"))
                ids.push_back(a.value(QLatin1String("numFmtId")).toInt());
        }
        if (reader.hasError())
            archive.xmlFailed(*device, reader, part);
        for (const int id : ids)
            styles.push_back(codes.contains(id) ? NumberFormat::ofCode(codes.value(id))
                                                : NumberFormat::builtin(id));
    }

    QString cellText(const QXmlStreamAttributes& a, int column)
    {
        const auto type = a.value(QLatin1String("t"));
        QString value;
        QString inlineText;
        bool hasValue = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("t")) {
                        inlineText += xml.readElementText();
                    } else if (xml.name() == QLatin1String("r")) {
                        while (xml.readNextStartElement()) {
                            if (xml.name() == QLatin1String("t"))
                                inlineText += xml.readElementText();
                            else
                                xml.skipCurrentElement();
                        }
                    } else {
                        xml.skipCurrentElement();
                    }
                }
            } else {
                xml.skipCurrentElement(); // the formula, and what else a cell may carry
            }
        }
        if (xml.hasError())
            return {};
        if (type == QLatin1String("inlineStr"))
            return unescape(inlineText);
        if (!hasValue)
            return {};
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qint64 index = value.trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index + 1 >= qint64(sharedStarts.size()))
                refuse(QCoreApplication::translate("XlsxRowSource",
                                                   "the cell refers to shared text %1, which the "
                                                   "workbook lacks")
                           .arg(value),
                       rowPlace(column));
            const qint64 from = sharedStarts[std::size_t(index)];
            return QString::fromUtf8(sharedText.constData() + from,
                                     sharedStarts[std::size_t(index) + 1] - from);
        }
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                         : QStringLiteral("FALSE");
        if (type == QLatin1String("str"))
            return unescape(value);
        if (type == QLatin1String("e") || type == QLatin1String("d"))
            return value;
        bool ok = false;
        const int style = a.value(QLatin1String("s")).toInt(&ok);
        const NumberFormat format = ok && style >= 0 && std::size_t(style) < styles.size()
                                        ? styles[std::size_t(style)]
                                        : NumberFormat();
        return format.show(value, date1904);
    }

    bool nextRow(QStringList& cells)
    {
        while (!ended) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                ended = true;
                break;
            }
            if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
                continue;
            bool ok = false;
            const qint64 number = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
            const qint64 before = row;
            row = ok ? number : row + 1;
            if (row > MaxRows)
                refuse(QCoreApplication::translate("XlsxRowSource",
                                                   "the row lies past a sheet's last row (%1)")
                           .arg(MaxRows),
                       rowPlace());
            if (row <= before)
                refuse(QCoreApplication::translate("XlsxRowSource",
                                                   "the row comes after row %1, out of order")
                           .arg(before),
                       rowPlace());
            cells.clear();
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("c")) {
                    xml.skipCurrentElement();
                    continue;
                }
                const QXmlStreamAttributes a = xml.attributes();
                const auto reference = a.value(QLatin1String("r"));
                const int named = reference.isEmpty() ? 0 : columnOf(reference);
                const int column = named > 0 ? named : int(cells.size()) + 1;
                if (column > MaxColumns)
                    refuse(QCoreApplication::translate("XlsxRowSource",
                                                       "the cell lies past a sheet's last "
                                                       "column (XFD)"),
                           rowPlace());
                if (column <= cells.size())
                    refuse(QCoreApplication::translate("XlsxRowSource",
                                                       "the cell comes after column %1, out of "
                                                       "order")
                               .arg(cells.size()),
                           rowPlace(column));
                QString text = cellText(a, column);
                while (cells.size() < column - 1)
                    cells.append(QString());
                cells.append(std::move(text));
            }
            if (xml.hasError())
                break;
            return true;
        }
        if (xml.hasError())
            archive.xmlFailed(*sheet, xml, sheetPart,
                              row > 0 ? rowPlace() : ExchangeError::Place());
        return false;
    }
};

XlsxRowSource::XlsxRowSource(QFile& file, const QString& fileName, const QString& sheet)
    : d_(std::make_unique<State>(file, fileName))
{
    d_->findSheet(sheet);
    d_->sheet = d_->archive.open(d_->sheetPart);
    d_->xml.setDevice(d_->sheet.get());
}

// Defined here because the unique_ptr can delete State only where the type is complete.
XlsxRowSource::~XlsxRowSource() = default;

bool XlsxRowSource::next(QStringList& cells)
{
    return d_->nextRow(cells);
}

QStringList XlsxRowSource::sheetNames() const
{
    return d_->names;
}

QString XlsxRowSource::sheetName() const
{
    return d_->chosen;
}

qint64 XlsxRowSource::rowNumber() const
{
    return d_->row;
}

qint64 XlsxRowSource::bytesRead() const
{
    // The packed bytes behind what was unpacked of the sheet, the other parts aside.
    const ZipArchive::Part& p = d_->sheetPart;
    if (p.size <= 0)
        return 0;
    return qint64(double(d_->sheet->total()) / double(p.size) * double(p.compressed));
}

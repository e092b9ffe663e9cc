/*
 * Reads the first sheet of an XLSX workbook as rows of text, parsing the sheet's XML while it is
 * inflated from the zip archive. The constructor opens the archive, follows the workbook's
 * relations to the sheet, loads shared texts and cell formats whole, and sets the XML reader on
 * the sheet; each next() then pulls one row from it. Numbers are turned into text by their cell's
 * format, dates in ISO form. Limits on declared size, packing ratio, unpacked size and text length
 * bound what a workbook can cost. Faults in the content end in refuse(), which throws
 * ExchangeError.
 */
#include "exchange/XlsxRowSource.h"

#include "exchange/ExchangeError.h"
#include "format/FileError.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr auto RelationshipsNs =
    QLatin1StringView("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// A part of the archive as a device for the XML reader, read as it is inflated. It stops
// with a fault when the part gives more than it declared, or text without markup runs
// past the bound.
class ZipPart : public QIODevice
{
public:
    // Why reading stopped. The XML reader learns only that a read failed, so the reason is kept
    // here for xmlFailed to report.
    enum class Fault { None, Read, Size, TextRun };

    // Takes over the open zip entry, which the destructor closes. That has to happen before the
    // archive itself is discarded.
    ZipPart(zip_file_t* file, qint64 declared) : file_(file), declared_(declared)
    {
        open(QIODevice::ReadOnly);
    }
    ~ZipPart() override { zip_fclose(file_); }
    bool isSequential() const override { return true; }
    qint64 total() const { return total_; }
    Fault fault() const { return fault_; }
    QString readError() const { return QString::fromUtf8(zip_file_strerror(file_)); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // A fault is final: no later read can carry on behind it.
        if (fault_ != Fault::None)
            return -1;
        const zip_int64_t n = zip_fread(file_, data, zip_uint64_t(max));
        if (n < 0) {
            fault_ = Fault::Read;
            return -1;
        }
        total_ += n;
        // The declared size has passed the bounds in locate(), but it is only a claim of the
        // archive. Counting the bytes that really come out makes it binding.
        if (total_ > declared_) {
            fault_ = Fault::Size;
            return -1;
        }
        const void* lt = n > 0 ? ::memrchr(data, '<', std::size_t(n)) : nullptr;
        // Bytes since the last "<", carried from one read to the next. In a chunk of 10 bytes with
        // the last "<" at index 3, 6 remain; a chunk without one adds its whole length. The bound
        // matters because the XML reader gathers a text in memory before handing it over.
        run_ = lt ? data + n - static_cast<const char*>(lt) - 1 : run_ + n;
        if (run_ > XlsxRowSource::MaxTextRunBytes) {
            fault_ = Fault::TextRun;
            return -1;
        }
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* file_;
    qint64 declared_;
    qint64 total_ = 0;
    qint64 run_ = 0;
    Fault fault_ = Fault::None;
};

// How a number format shows a number.
struct NumberFormat
{
    enum class Kind { General, Digits, Scientific, Date, Time, DateTime } kind = Kind::General;
    // Digits before the point, filled up with zeros: the code "00000" gives 5 and shows 42 as
    // 00042.
    int minInteger = 1;
    int minDecimals = 0;
    // The value is rounded to this many decimals, then trailing zeros are dropped down to
    // minDecimals. The code "0.0##" gives 3 here and 1 there.
    int maxDecimals = 0;
    bool grouping = false;
    bool percent = false;
};

// Reduces a format code to what showNumber needs. A code for text, or one without a digit, date or
// time in it, stays General. "#,##0.00" becomes Digits with grouping, one integer digit and
// exactly two decimals.
NumberFormat parseFormatCode(const QString& code)
{
    // The first section (for positive numbers), without literal text, padding and colours.
    QString s;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Literal text is jumped over, since its letters could pass for date parts. Without a
        // closing quote the rest of the code is dropped.
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // Skips the next character too: it is a literal after a backslash, a width after an
            // underscore and a filler after a star.
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // Keeps a run of a single letter such as [hh] and drops colours, conditions and
            // locales. If [Red] were kept, its "d" would make the format a date.
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                QStringLiteral("hms").contains(inside[0]))
                s += inside; // elapsed hours, minutes or seconds
            i = close < 0 ? code.size() : close;
        } else if (c == u';') {
            break;
        } else {
            s += c.toLower();
        }
    }
    NumberFormat f;
    if (s.isEmpty() || s == QLatin1String("general") || s.contains(u'@'))
        return f;
    const bool hasTime = s.contains(u'h') || s.contains(u's');
    // An "m" means months unless hours or seconds are there too: "yyyy-mm" is a date, "mm:ss" a
    // time.
    const bool hasDate = s.contains(u'y') || s.contains(u'd') || (s.contains(u'm') && !hasTime);
    if (hasDate || hasTime) {
        f.kind = hasDate && hasTime ? NumberFormat::Kind::DateTime
                 : hasDate          ? NumberFormat::Kind::Date
                                    : NumberFormat::Kind::Time;
        return f;
    }
    const qsizetype point = s.indexOf(u'.');
    // indexOf gives -1 for the form that is absent, so the larger result is the one that is
    // present, or -1 for neither.
    const qsizetype exponent =
        std::max(s.indexOf(QLatin1String("e+")), s.indexOf(QLatin1String("e-")));
    const QString integer = s.left(point >= 0 ? point : exponent >= 0 ? exponent : s.size());
    // The decimals end at the exponent if one follows. In "0.00e+00" the point is at 1 and the
    // exponent at 4, which leaves the two characters "00".
    const QString decimals =
        point < 0 ? QString() : s.mid(point + 1, exponent > point ? exponent - point - 1 : -1);
    if (!integer.contains(u'0') && !integer.contains(u'#') && !integer.contains(u'?') &&
        decimals.isEmpty())
        return f;
    f.kind = exponent >= 0 ? NumberFormat::Kind::Scientific : NumberFormat::Kind::Digits;
    // At least one digit, so a zero under the code "#" is shown as 0 and not as an empty cell.
    f.minInteger = std::max<int>(1, int(integer.count(u'0')));
    f.minDecimals = int(decimals.count(u'0'));
    f.maxDecimals = f.minDecimals + int(decimals.count(u'#') + decimals.count(u'?'));
    f.grouping = integer.contains(u',');
    f.percent = s.contains(u'%');
    return f;
}

// Formats that a workbook may use by number without spelling out their code; readStyles asks here
// only when the styles part gives none. The date and time codes merely select a kind, since
// dateTime() writes one fixed form for each. An id not listed is shown as General.
NumberFormat builtinFormat(int id)
{
    switch (id) {
    case 1:
        return parseFormatCode(QStringLiteral("0"));
    case 2:
        return parseFormatCode(QStringLiteral("0.00"));
    case 3:
    case 37:
    case 38:
        return parseFormatCode(QStringLiteral("#,##0"));
    case 4:
    case 39:
    case 40:
        return parseFormatCode(QStringLiteral("#,##0.00"));
    case 9:
        return parseFormatCode(QStringLiteral("0%"));
    case 10:
        return parseFormatCode(QStringLiteral("0.00%"));
    case 11:
        return parseFormatCode(QStringLiteral("0.00E+00"));
    case 48:
        return parseFormatCode(QStringLiteral("##0.0E+0"));
    case 14:
    case 15:
    case 16:
    case 17:
        return parseFormatCode(QStringLiteral("yyyy-mm-dd"));
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
    case 47:
        return parseFormatCode(QStringLiteral("hh:mm:ss"));
    case 22:
        return parseFormatCode(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    default:
        return {};
    }
}

// Without a precision, to_chars writes the shortest digits that read back as the same double. It
// ignores the locale, so the decimal separator is a point everywhere.
QString chars(double v, std::chars_format how, std::optional<int> precision = std::nullopt)
{
    // Fits the largest double in fixed form, 309 digits, with a sign and some decimals. A format
    // asking for more makes to_chars fail, and the fallback below writes 17 significant digits.
    char buffer[400];
    const auto r = precision ? std::to_chars(buffer, buffer + sizeof buffer, v, how, *precision)
                             : std::to_chars(buffer, buffer + sizeof buffer, v, how);
    if (r.ec != std::errc())
        return QString::number(v, 'g', 17);
    return QString::fromLatin1(buffer, r.ptr - buffer).replace(u'e', u'E');
}

QString general(double v)
{
    const double a = std::fabs(v);
    // Between these limits a number is written out in full, so a long serial such as
    // 12345678901234 keeps all its digits. Zero is excluded because it would fall under the lower
    // limit.
    if (a != 0 && (a >= 1e21 || a < 1e-9))
        return chars(v, std::chars_format::general);
    return chars(v, std::chars_format::fixed);
}

// Rounds to the most decimals first and shapes the text afterwards: 1234.5 under "#,##0.00"
// becomes 1234.50, then 1,234.50. Under "0%", 0.256 becomes 26%.
QString digits(double v, const NumberFormat& f)
{
    QString text = chars(f.percent ? v * 100 : v, std::chars_format::fixed, f.maxDecimals);
    const bool negative = text.startsWith(u'-');
    // The sign is put back at the end; left in place it would count as a digit in padding and
    // grouping.
    if (negative)
        text.remove(0, 1);
    qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        qsizetype keep = text.size();
        // Under "0.0##" the value 2.5 arrives as 2.500 and is cut back to 2.5.
        while (keep > point + 1 + f.minDecimals && text[keep - 1] == u'0')
            --keep;
        if (keep == point + 1)
            keep = point;
        text.truncate(keep);
    }
    // Looked up again, because the point may just have been cut off with the last decimal.
    point = text.indexOf(u'.');
    QString integer = point < 0 ? text : text.left(point);
    const QString rest = point < 0 ? QString() : text.mid(point);
    if (integer.size() < f.minInteger)
        integer.prepend(QString(f.minInteger - integer.size(), u'0'));
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    if (f.grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    return (negative ? QStringLiteral("-") : QString()) + integer + rest +
           (f.percent ? QStringLiteral("%") : QString());
}

// The whole part of the value counts days, the fraction is the time of day: 45292.5 is 2024-01-01
// 12:00:00 in the 1900 system. A value outside the calendar's range is shown as a plain number.
QString dateTime(double v, const NumberFormat& f, bool date1904)
{
    constexpr double LastDay = 2958465; // 9999-12-31
    if (!(v >= 0 && v <= LastDay))
        return general(v);
    double day = std::floor(v);
    qint64 seconds = std::llround((v - day) * 86400.0);
    // Rounding to seconds can reach a full day: 0.999999 gives 86400 seconds, which is midnight of
    // the next day and not 24:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    // The 1900 system counts a 29 February 1900 that never was: days before it are one off.
    const QDate base = date1904   ? QDate(1904, 1, 1)
                       : day < 60 ? QDate(1899, 12, 31)
                                  : QDate(1899, 12, 30);
    // In the 1900 system day 59 gives 1900-02-28 and day 61 gives 1900-03-01; day 60, which has no
    // real date, gives 1900-02-28 as well.
    const QString date = base.addDays(qint64(day)).toString(Qt::ISODate);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QChar(u'0'))
                             .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                             .arg(seconds % 60, 2, 10, QChar(u'0'));
    switch (f.kind) {
    case NumberFormat::Kind::Date:
        return date;
    case NumberFormat::Kind::Time:
        return time;
    default:
        return date + u' ' + time;
    }
}

QString showNumber(const QString& value, const NumberFormat& f, bool date1904)
{
    const QByteArray latin = value.trimmed().toLatin1();
    double v = 0;
    const auto r = std::from_chars(latin.constData(), latin.constData() + latin.size(), v);
    // The whole value must be a finite number. An empty, partly numeric or overflowing one is
    // passed on as it stands in the sheet, so nothing is lost.
    if (r.ec != std::errc() || r.ptr != latin.constData() + latin.size() || !std::isfinite(v))
        return value;
    switch (f.kind) {
    case NumberFormat::Kind::General:
        return general(v);
    case NumberFormat::Kind::Digits:
        return digits(v, f);
    case NumberFormat::Kind::Scientific:
        return chars(v, std::chars_format::scientific, f.maxDecimals);
    default:
        return dateTime(v, f, date1904);
    }
}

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

// An archive entry as locate() found it. Both sizes are what the archive declares, held within the
// range of qint64.
struct Part
{
    zip_uint64_t index = 0;
    QString name;
    qint64 size = 0;
    qint64 compressed = 0;
};

} // namespace

// Calls must come in the order open(), findSheet(), openPart() for the sheet, then nextRow(), as
// each relies on what the one before has set.
struct XlsxRowSource::State
{
    QString fileName;
    zip_t* zip = nullptr;
    qint64 fileSize = 0;
    QByteArray sharedText; // UTF-8, one after the other
    // One entry more than there are texts: text i runs from entry i to entry i + 1. The leading 0
    // is the start of the first text.
    std::vector<qint64> sharedStarts{0};
    // Indexed by the style number of a cell, which is the place of its format in cellXfs.
    std::vector<NumberFormat> styles;
    bool date1904 = false;
    Part sheetPart;
    std::unique_ptr<ZipPart> sheet;
    QXmlStreamReader xml;
    // Number of the last row read, 0 before the first; nextRow lets it only grow.
    qint64 row = 0;
    bool ended = false;

    ~State()
    {
        // The open entry belongs to the archive and must be closed first. Left to the members' own
        // destruction, it would be closed only after this body had discarded the archive.
        sheet.reset();
        if (zip)
            zip_discard(zip);
    }

    [[noreturn]] void refuse(const QString& what, const ExchangeError::Place& place = {}) const
    {
        throw ExchangeError(fileName, place, what);
    }

    ExchangeError::Place rowPlace(int column = 0) const
    {
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Row;
        p.number = row;
        p.column = column;
        return p;
    }

    void open(QFile& file)
    {
        fileSize = file.size();
        // The archive closes the descriptor it is given, so it gets a duplicate and the caller's
        // QFile keeps its own. Both share one file position, which reading the archive moves.
        const int fd = ::dup(file.handle());
        if (fd < 0)
            throw FileError(
                fileName, QCoreApplication::translate("XlsxRowSource", "Cannot read the file (%1)")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
        int error = 0;
        zip = zip_fdopen(fd, 0, &error);
        // Only a successful zip_fdopen takes over the descriptor; on failure it has to be closed
        // here.
        if (!zip) {
            ::close(fd);
            zip_error_t e;
            zip_error_init_with_code(&e, error);
            const QString why = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            // Failed reads and lack of memory say nothing about the file's content, so they are
            // reported as FileError. Other errors mean that the file is no usable archive.
            if (error == ZIP_ER_READ || error == ZIP_ER_MEMORY)
                throw FileError(fileName, QCoreApplication::translate("XlsxRowSource",
                                                                      "Cannot read the file (%1)")
                                              .arg(why));
            refuse(
                QCoreApplication::translate(
                    "XlsxRowSource", "the file is not an XLSX workbook: no sound zip archive (%1)")
                    .arg(why));
        }
    }

    // Returns nothing only when the part is absent, which the caller may accept; a part that is
    // there but breaks a limit throws. Part names in such packages are compared without regard to
    // case.
    std::optional<Part> locate(const QString& name, qint64 bound) const
    {
        const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            !(st.valid & ZIP_STAT_COMP_SIZE))
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the part %1 of the workbook does not say its size")
                       .arg(name));
        // The cap at 2^62 keeps a huge unsigned size from turning negative as a qint64 and
        // slipping under the bound below.
        Part p{zip_uint64_t(index), name, qint64(std::min<zip_uint64_t>(st.size, 1ULL << 62)),
               qint64(std::min<zip_uint64_t>(st.comp_size, 1ULL << 62))};
        if (p.size > bound)
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the part %1 unpacks to %2 MB, more than the %3 MB "
                                               "a workbook part may have (a zip bomb?)")
                       .arg(name)
                       .arg(p.size >> 20)
                       .arg(bound >> 20));
        // Small parts are exempt, since short repetitive XML may pack very tightly. The divisor is
        // at least 1, so a declared packed size of 0 does not divide by zero.
        if (p.size > RatioFloorBytes && p.size / std::max<qint64>(1, p.compressed) > MaxRatio)
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the part %1 unpacks to %2 times its packed size, "
                                               "far more than a workbook does (a zip bomb?)")
                       .arg(name)
                       .arg(p.size / std::max<qint64>(1, p.compressed)));
        return p;
    }

    std::unique_ptr<ZipPart> openPart(const Part& part) const
    {
        zip_file_t* f = zip_fopen_index(zip, part.index, 0);
        if (!f)
            refuse(QCoreApplication::translate(
                       "XlsxRowSource", "the part %1 of the workbook cannot be unpacked (%2)")
                       .arg(part.name, QString::fromUtf8(zip_strerror(zip))));
        // The declared size goes along as the limit that ZipPart enforces while reading.
        return std::make_unique<ZipPart>(f, part.size);
    }

    // Throws for what stopped the XML reader: a fault of the part, or the XML itself.
    [[noreturn]] void xmlFailed(const ZipPart& device, const QXmlStreamReader& reader,
                                const Part& part, const ExchangeError::Place& place = {}) const
    {
        // The device is asked first: after a failed read the XML reader reports a broken document
        // too, which would hide the real cause. Every refuse() throws, so no case falls into the
        // next.
        switch (device.fault()) {
        case ZipPart::Fault::Read:
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the part %1 of the workbook is damaged (%2)")
                       .arg(part.name, device.readError()),
                   place);
        case ZipPart::Fault::Size:
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the part %1 unpacks to more than it declares "
                                               "(a zip bomb?)")
                       .arg(part.name),
                   place);
        case ZipPart::Fault::TextRun:
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the part %1 holds a text longer than %2 MB")
                       .arg(part.name)
                       .arg(MaxTextRunBytes >> 20),
                   place);
        case ZipPart::Fault::None:
            break;
        }
        refuse(QCoreApplication::translate("XlsxRowSource",
                                           "the part %1 is no well-formed XML (line %2: %3)")
                   .arg(part.name)
                   .arg(reader.lineNumber())
                   .arg(reader.errorString()),
               place);
    }

    // Reads a whole small part, handing each start element to visit.
    template <typename Visit> void readPart(const Part& part, Visit visit)
    {
        const auto device = openPart(part);
        QXmlStreamReader reader(device.get());
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                visit(reader);
        }
        // atEnd() is also true after an error, so leaving the loop does not yet mean that the part
        // was read whole.
        if (reader.hasError())
            xmlFailed(*device, reader, part);
    }

    static QString target(const QString& base, const QString& target)
    {
        // A target with a leading slash counts from the package root, where archive names have no
        // slash. Others are relative: base "xl/" with "../a.xml" gives "a.xml".
        if (target.startsWith(u'/'))
            return QDir::cleanPath(target.mid(1));
        return QDir::cleanPath(base + target);
    }

    void findSheet()
    {
        const auto workbook = locate(QStringLiteral("xl/workbook.xml"), MaxOtherPartBytes);
        if (!workbook)
            refuse(QCoreApplication::translate(
                "XlsxRowSource", "the file is not an XLSX workbook: it holds no xl/workbook.xml"));
        QString sheetId;
        readPart(*workbook, [&](QXmlStreamReader& r) {
            if (r.name() == QLatin1String("workbookPr")) {
                const auto v = r.attributes().value(QLatin1String("date1904"));
                date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (r.name() == QLatin1String("sheet") && sheetId.isEmpty()) {
                for (const QXmlStreamAttribute& a : r.attributes())
                    if (a.name() == QLatin1String("id") &&
                        (a.namespaceUri() == RelationshipsNs || a.namespaceUri().isEmpty()))
                        sheetId = a.value().toString();
                // Marks that the first sheet was seen but names no relation. Without the mark a
                // later sheet would be taken for the first, or the workbook would seem to have
                // none.
                if (sheetId.isEmpty())
                    sheetId = QStringLiteral("?");
            }
        });
        if (sheetId.isEmpty())
            refuse(QCoreApplication::translate("XlsxRowSource", "the workbook has no sheet"));

        QString sheetName;
        // The usual paths, which hold unless the relations name others.
        QString sharedName = QStringLiteral("xl/sharedStrings.xml");
        QString stylesName = QStringLiteral("xl/styles.xml");
        if (const auto rels =
                locate(QStringLiteral("xl/_rels/workbook.xml.rels"), MaxOtherPartBytes))
            readPart(*rels, [&](QXmlStreamReader& r) {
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
        // Reached when the relations are missing or do not know the sheet's id.
        if (sheetName.isEmpty())
            sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
        const auto sheetFound = locate(sheetName, MaxSheetBytes);
        if (!sheetFound)
            refuse(QCoreApplication::translate("XlsxRowSource",
                                               "the workbook's first sheet (%1) is missing")
                       .arg(sheetName));
        sheetPart = *sheetFound;
        // Both parts are optional. Without shared texts a cell that refers to one is refused;
        // without styles numbers are shown as General.
        if (const auto shared = locate(sharedName, MaxSharedStringsBytes))
            readSharedStrings(*shared);
        if (const auto styles = locate(stylesName, MaxOtherPartBytes))
            readStyles(*styles);
    }

    void readSharedStrings(const Part& part)
    {
        const auto device = openPart(part);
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
                // An item may consist of several formatted runs, whose texts were joined before
                // this point. Offsets are taken in the UTF-8 form, the form cellText reads them
                // in.
                sharedText += unescape(text).toUtf8();
                if (sharedText.size() > MaxSharedTextBytes)
                    refuse(QCoreApplication::translate("XlsxRowSource",
                                                       "the workbook's shared texts exceed %1 MB")
                               .arg(MaxSharedTextBytes >> 20));
                sharedStarts.push_back(sharedText.size());
            }
        }
        if (reader.hasError())
            xmlFailed(*device, reader, part);
    }

    void readStyles(const Part& part)
    {
        // Codes and ids are collected first and matched after the loop, so the result does not
        // depend on the order of the elements.
        QHash<int, QString> codes;
        std::vector<int> ids;
        bool inCellFormats = false;
        const auto device = openPart(part);
        QXmlStreamReader reader(device.get());
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            // Elements named xf also occur outside cellXfs, for named styles. Counting those would
            // shift the style numbers of all cells.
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
            xmlFailed(*device, reader, part);
        // Each id adds one entry, known or not, because the position is the style number.
        for (const int id : ids)
            styles.push_back(codes.contains(id) ? parseFormatCode(codes.value(id))
                                                : builtinFormat(id));
    }

    // Reads the cell up to its end element, which is where nextRow's loop over the cells expects
    // the reader.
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
                // Inline text stands either directly in the element or in formatted runs, and the
                // pieces are joined in their order. Anything else, such as phonetic hints, is
                // skipped.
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
        // A cell cut short is not interpreted; nextRow sees the same error and throws with the
        // row's place.
        if (xml.hasError())
            return {};
        if (type == QLatin1String("inlineStr"))
            return unescape(inlineText);
        if (!hasValue)
            return {};
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qint64 index = value.trimmed().toLongLong(&ok);
            // The end of a text is the entry after its start, so index + 1 must exist too: with
            // three texts there are four entries, and 2 is the last valid index.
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
        // Error values such as #N/A and dates already in ISO form are passed on as stored.
        if (type == QLatin1String("e") || type == QLatin1String("d"))
            return value;
        bool ok = false;
        const int style = a.value(QLatin1String("s")).toInt(&ok);
        // A missing or unknown style number falls back to General, so the number still comes
        // through.
        const NumberFormat format = ok && style >= 0 && std::size_t(style) < styles.size()
                                        ? styles[std::size_t(style)]
                                        : NumberFormat();
        return showNumber(value, format, date1904);
    }

    bool nextRow(QStringList& cells)
    {
        while (!ended) {
            const auto token = xml.readNext();
            // An error ends the loop like the end of the document does; the check behind the loop
            // tells them apart. The reader keeps its error, so a further call throws again.
            if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument) {
                ended = true;
                break;
            }
            if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row"))
                continue;
            bool ok = false;
            const qint64 number = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
            const qint64 before = row;
            // A row without a number follows the one before. Numbers may leave gaps: after row 2
            // may come row 5, and the rows between are not delivered as empty ones.
            row = ok ? number : row + 1;
            if (row > MaxRows)
                refuse(QCoreApplication::translate("XlsxRowSource",
                                                   "the row lies past a sheet's last row (%1)")
                           .arg(MaxRows),
                       rowPlace());
            // Also catches a repeated number and, as row starts at 0, a number below 1.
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
                // Kept as a copy, since cellText reads on and the reader's own attributes then
                // change.
                const QXmlStreamAttributes a = xml.attributes();
                const auto reference = a.value(QLatin1String("r"));
                const int named = reference.isEmpty() ? 0 : columnOf(reference);
                // A cell without a usable reference takes the place after the last one.
                const int column = named > 0 ? named : int(cells.size()) + 1;
                if (column > MaxColumns)
                    refuse(QCoreApplication::translate("XlsxRowSource",
                                                       "the cell lies past a sheet's last "
                                                       "column (XFD)"),
                           rowPlace());
                // cells holds every column up to the last one read, so its size is that column's
                // number; a repeated column is refused here as well.
                if (column <= cells.size())
                    refuse(QCoreApplication::translate("XlsxRowSource",
                                                       "the cell comes after column %1, out of "
                                                       "order")
                               .arg(cells.size()),
                           rowPlace(column));
                QString text = cellText(a, column);
                // Fills the columns the sheet left out: when D follows A, size is 1 and column 4,
                // so two empty cells go in between. The check against MaxColumns above limits the
                // filling.
                while (cells.size() < column - 1)
                    cells.append(QString());
                cells.append(std::move(text));
            }
            // A row broken off by an error is not handed out; the error is thrown below instead.
            if (xml.hasError())
                break;
            return true;
        }
        if (xml.hasError())
            xmlFailed(*sheet, xml, sheetPart, row > 0 ? rowPlace() : ExchangeError::Place());
        return false;
    }
};

// The file is needed only during this call, as the archive reads through its own descriptor. If a
// step throws, d_ is already complete and releases what was opened.
XlsxRowSource::XlsxRowSource(QFile& file, const QString& fileName) : d_(std::make_unique<State>())
{
    d_->fileName = fileName;
    d_->open(file);
    d_->findSheet();
    d_->sheet = d_->openPart(d_->sheetPart);
    d_->xml.setDevice(d_->sheet.get());
}

// Defined here because the unique_ptr can delete State only where the type is complete.
XlsxRowSource::~XlsxRowSource() = default;

bool XlsxRowSource::next(QStringList& cells)
{
    return d_->nextRow(cells);
}

qint64 XlsxRowSource::rowNumber() const
{
    return d_->row;
}

qint64 XlsxRowSource::bytesRead() const
{
    // The packed bytes behind what was unpacked of the sheet, the other parts aside.
    const Part& p = d_->sheetPart;
    // An empty sheet part would otherwise lead to a division by zero.
    if (p.size <= 0)
        return 0;
    // An estimate by proportion: 30 MB read of a sheet of 100 MB that is packed into 10 MB counts
    // as 3 MB. Computed in double, as the product of two sizes could overflow 64 bits.
    return qint64(double(d_->sheet->total()) / double(p.size) * double(p.compressed));
}

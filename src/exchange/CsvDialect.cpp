/*
 * Tells how a CSV file is written from a sample of its start, and converts the names of encodings
 * and separators. The device overload of detect() fills the sample, puts the device back where it
 * was and passes the bytes on to the other. That one decodes the sample first, since separators
 * are sought in text, then splits it once for each candidate separator, and last looks for known
 * headings in the first record. The header test depends on the separator chosen before it.
 */
#include "exchange/CsvDialect.h"

#include "exchange/ColumnMap.h"
#include "format/Cp1252.h"
#include "format/FileError.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QList>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace {
// The limit for each separator tried; splitting stops there even when the sample holds more.
constexpr int SampleRecords = 20;

// The sample as text, and the encoding it was read in.
QString decodeSample(QByteArrayView bytes, CsvDialect::Encoding& encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = CsvDialect::Encoding::Utf8;
        return QString::fromUtf8(bytes.sliced(3));
    }
    // Must come before the UTF-8 trial: FF and FE do not occur in valid UTF-8, so marked UTF-16
    // would fail there and be taken for Windows-1252.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        encoding = bytes.startsWith("\xFF\xFE") ? CsvDialect::Encoding::Utf16Le
                                                : CsvDialect::Encoding::Utf16Be;
        QStringDecoder decode(encoding == CsvDialect::Encoding::Utf16Le
                                  ? QStringConverter::Utf16LE
                                  : QStringConverter::Utf16BE);
        return decode(bytes.sliced(2));
    }
    // A sequence cut by the sample's end is no error: the stateful decoder waits for it.
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        encoding = CsvDialect::Encoding::Utf8;
        return text;
    }
    encoding = CsvDialect::Encoding::Cp1252;
    return Cp1252::decode(bytes);
}

// The first records of a sample split at `separator`, quotes respected; a record cut by
// the sample's end is left out.
QList<QStringList> splitRecords(QStringView text, QChar separator, bool complete)
{
    QList<QStringList> records;
    QStringList cells;
    QString cell;
    bool quoted = false;
    // Set by a quote or a separator, so that a line holding only "" is a record with one empty
    // cell, while a blank line is none.
    bool any = false;
    const auto endRecord = [&] {
        // A CR LF calls this twice; at the LF nothing is pending, so no second record arises.
        if (any || !cell.isEmpty() || !cells.isEmpty()) {
            cells << cell;
            records << cells;
        }
        cells.clear();
        cell.clear();
        any = false;
    };
    for (qsizetype i = 0; i < text.size() && records.size() < SampleRecords; ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one: "a""b" reads as a"b. Separators and
            // line breaks there belong to the cell.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            cells << cell;
            cell.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            endRecord();
        } else {
            cell += c;
        }
    }
    // The last line of a whole file may lack its line break and is still a record.
    if (complete && records.size() < SampleRecords)
        endRecord();
    return records;
}
} // namespace

CsvDialect CsvDialect::detect(QByteArrayView start, bool complete)
{
    CsvDialect dialect;
    const QString text = decodeSample(start, dialect.encoding);

    // The separator whose count of cells is the same on most of the first lines, and the
    // largest there; one that splits nothing is no candidate.
    qsizetype bestEven = 0;
    // With only one cell the separator does not occur in the first record.
    qsizetype bestCells = 1;
    for (const char separator : Separators) {
        const QList<QStringList> records = splitRecords(text, QLatin1Char(separator), complete);
        if (records.isEmpty())
            continue;
        const qsizetype cells = records.first().size();
        if (cells < 2)
            continue;
        // Counts the records as wide as the first one, itself included, so a candidate that gets
        // here has at least 1.
        const qsizetype even =
            std::count_if(records.begin(), records.end(),
                          [&](const QStringList& r) { return r.size() == cells; });
        // Evenness comes first, then the number of cells. If all lines look like "a,b;c;d", comma
        // gives 2 cells and semicolon 3, both equally even, so semicolon wins. On a full tie the
        // earlier one in Separators stays.
        if (even > bestEven || (even == bestEven && cells > bestCells)) {
            bestEven = even;
            bestCells = cells;
            dialect.separator = separator;
        }
    }
    // Split again with the chosen separator, or the default comma when none qualified. Passing
    // true keeps a first record that the sample's end cuts off, so its headings still count.
    const QList<QStringList> records = splitRecords(text, QLatin1Char(dialect.separator), true);
    dialect.header = false;
    if (!records.isEmpty())
        for (const QString& cell : records.first())
            if (ColumnMap::guess(cell) != ColumnMap::Field::Skip)
                dialect.header = true;
    return dialect;
}

CsvDialect CsvDialect::detect(QIODevice& in, const QString& fileName)
{
    const qint64 at = in.pos();
    QByteArray sample(SampleBytes, Qt::Uninitialized);
    qint64 filled = 0;
    // A read may return fewer bytes than asked for, so it is repeated until the sample is full or
    // nothing more comes.
    while (filled < SampleBytes) {
        const qint64 n = in.read(sample.data() + filled, SampleBytes - filled);
        if (n < 0)
            throw FileError(fileName,
                            QCoreApplication::translate("CsvReader", "Cannot read the file (%1)")
                                .arg(in.errorString()));
        if (n == 0)
            break;
        filled += n;
    }
    // A file of exactly SampleBytes counts as incomplete, as its end was not seen; then a last
    // line without a break is left out of the comparison.
    const bool complete = filled < SampleBytes;
    sample.truncate(qsizetype(filled));
    // The caller reads on from the old position, so the device must be able to seek.
    if (!in.seek(at))
        throw FileError(fileName,
                        QCoreApplication::translate("CsvReader", "Cannot read the file (%1)")
                            .arg(in.errorString()));
    return detect(sample, complete);
}

std::optional<CsvDialect::Encoding> CsvDialect::encodingNamed(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return Encoding::Utf8;
    if (n == QLatin1String("utf-16") || n == QLatin1String("utf16"))
        return Encoding::Utf16Le;
    if (n == QLatin1String("cp1252") || n == QLatin1String("windows-1252"))
        return Encoding::Cp1252;
    return std::nullopt;
}

std::optional<char> CsvDialect::separatorNamed(const QString& name)
{
    if (name.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 ||
        name == QLatin1String("\\t"))
        return '\t';
    // The separator is a single char, hence ASCII only. Quotes and line breaks already have a
    // meaning in the format and cannot separate cells.
    if (name.size() == 1 && name[0].unicode() < 0x80 && name[0] != u'"' && name[0] != u'\r' &&
        name[0] != u'\n')
        return name[0].toLatin1();
    return std::nullopt;
}

QString CsvDialect::encodingText(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16Le:
        return QStringLiteral("UTF-16 LE");
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16 BE");
    case Encoding::Cp1252:
        return QStringLiteral("Windows-1252");
    }
    return {};
}

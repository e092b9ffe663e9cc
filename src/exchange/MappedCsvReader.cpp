/*
 * Reads CSV whose columns a ColumnMap assigns to an entry's parts, the map being given or guessed
 * from the first row. The guessing reader detects the dialect, looks at one row, goes back to
 * where it began and then reads the whole table, so it needs a device that can seek.
 */
#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/CsvRowSource.h"
#include "exchange/EntryReader.h"
#include "exchange/ExchangeError.h"
#include "format/FileError.h"

#include <QCoreApplication>
#include <QIODevice>

namespace EntryReader {

void readCsv(QIODevice& in, const QString& fileName, const CsvDialect& dialect,
             const ColumnMap& map, const Sink& sink, const Progress& progress)
{
    CsvRowSource rows(in, fileName, dialect);
    QStringList headings;
    // Taking the headings here leaves the source at the first data row for the map. A file without
    // rows gives no headings.
    if (dialect.header && !rows.next(headings))
        headings.clear();
    map.read(rows, fileName, headings, sink, progress);
}

void readCsvAsGuessed(QIODevice& in, const QString& fileName, const Sink& sink,
                      const Progress& progress)
{
    CsvDialect dialect = CsvDialect::detect(in, fileName);
    QStringList first;
    {
        // The look at the first row moves the device, so its position is kept and restored;
        // otherwise the real reading would miss the start.
        const qint64 start = in.pos();
        CsvRowSource rows(in, fileName, dialect);
        if (!rows.next(first))
            first.clear();
        if (!in.seek(start))
            throw FileError(fileName,
                            QCoreApplication::translate("CsvReader", "Cannot read the file (%1)")
                                .arg(in.errorString()));
    }
    // Our own export, and a file without a single row, which it refuses with its reason.
    const bool plain = dialect.separator == ',' && dialect.encoding == CsvDialect::Encoding::Utf8;
    if (plain && (first.isEmpty() || (dialect.header && ColumnMap::isOwnExport(first))))
        return readCsv(in, fileName, sink, progress);
    // Without a header the first row is data, so the guess gets no headings.
    const ColumnMap map = ColumnMap::guessed(dialect.header ? first : QStringList());
    if (!map.hasProgram()) {
        QStringList quoted;
        // The cells are quoted in the message so that the user sees what stood where headings were
        // looked for.
        for (const QString& cell : first)
            quoted << QStringLiteral("\"%1\"").arg(cell.trimmed());
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Line;
        p.number = 1;
        throw ExchangeError(fileName, p,
                            QCoreApplication::translate("CsvReader",
                                                        "no column is taken as the program name; "
                                                        "the first line holds %1")
                                .arg(quoted.join(QStringLiteral(", "))));
    }
    // Begins at the first row again, so readCsv takes the headings a second time.
    readCsv(in, fileName, dialect, map, sink, progress);
}

} // namespace EntryReader

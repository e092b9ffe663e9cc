/*
 * Adapts CsvRows to the RowSource interface: next() steps the one reader held in Parse and decodes
 * its UTF-8 cells into the caller's list.
 */
#include "exchange/CsvRowSource.h"

#include "exchange/CsvRows.h"

#include <QIODevice>

struct CsvRowSource::Parse
{
    // Must stay declared before rows, which keeps a reference to it rather than a copy.
    QString fileName;
    CsvRows rows;
    Parse(QIODevice& in, QString name, const CsvDialect& dialect)
        : fileName(std::move(name)), rows(in, fileName, dialect, true)
    {
    }
};

CsvRowSource::CsvRowSource(QIODevice& in, QString fileName, const CsvDialect& dialect)
    : parse_(std::make_unique<Parse>(in, std::move(fileName), dialect))
{
}

CsvRowSource::~CsvRowSource() = default;

bool CsvRowSource::next(QStringList& cells)
{
    if (!parse_->rows.next())
        return false;
    const std::vector<QByteArrayView>& row = parse_->rows.cells();
    cells.resize(qsizetype(row.size()));
    // The views last only until the next rows.next(), so the text is copied out.
    for (std::size_t i = 0; i < row.size(); ++i)
        cells[qsizetype(i)] = QString::fromUtf8(row[i]);
    return true;
}

qint64 CsvRowSource::rowNumber() const
{
    // A line, not a row count: with one quoted line break in row 1, row 2 is at 3.
    return parse_->rows.line();
}

qint64 CsvRowSource::bytesRead() const
{
    // Grows by whole blocks, so it runs ahead of the row just returned.
    return parse_->rows.bytesRead();
}

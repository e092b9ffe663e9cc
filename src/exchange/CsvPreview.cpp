#include "exchange/CsvPreview.h"

#include "exchange/CsvRowSource.h"
#include "format/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

CsvPreview::CsvPreview(QString path) : path_(std::move(path))
{
    QFile file(path_);
    RegularFile::openForReading(file);
    dialect_ = CsvDialect::detect(file, path_);
    load();
}

void CsvPreview::reread(const CsvDialect& dialect)
{
    dialect_ = dialect;
    load();
}

void CsvPreview::load()
{
    headings_.clear();
    rows_.clear();
    problem_.reset();
    QFile file(path_);
    RegularFile::openForReading(file);
    CsvRowSource source(file, path_, dialect_);
    QStringList cells;
    try {
        if (dialect_.header && source.next(cells))
            headings_ = cells;
        while (rows_.size() < PreviewRows && source.next(cells))
            rows_ << cells;
    } catch (const ExchangeError& e) {
        problem_ = e;
    }
}

qsizetype CsvPreview::columnCount() const
{
    qsizetype count = headings_.size();
    for (const QStringList& row : rows_)
        count = std::max(count, row.size());
    return count;
}

QString CsvPreview::columnName(qsizetype column) const
{
    if (column < headings_.size())
        return headings_[column].trimmed();
    return QCoreApplication::translate("CsvPreview", "Column %1").arg(column + 1);
}

ColumnMap CsvPreview::guessedMap() const
{
    return ColumnMap::guessed(headings_);
}

bool CsvPreview::isOwnExport() const
{
    return dialect_.header && dialect_.separator == ',' &&
           dialect_.encoding == CsvDialect::Encoding::Utf8 && ColumnMap::isOwnExport(headings_);
}

#include "exchange/CsvPreview.h"

#include "exchange/CsvRowSource.h"
#include "exchange/SheetSource.h"
#include "format/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <memory>

CsvPreview::CsvPreview(QString path, EntryWriter::Format format)
    : path_(std::move(path)), format_(format),
      kind_(SheetSource::isSheet(format) ? Kind::Sheet : Kind::Csv)
{
    QFile file(path_);
    RegularFile::openForReading(file);
    if (kind_ == Kind::Csv)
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
    // A file that is no spreadsheet is refused at once; damage further in is shown.
    std::unique_ptr<RowSource> source;
    if (kind_ == Kind::Sheet)
        source = SheetSource::open(format_, file, path_);
    else
        source = std::make_unique<CsvRowSource>(file, path_, dialect_);
    QStringList cells;
    const auto nextRow = [&] {
        // A sheet's empty rows are left out, as a CSV file's blank lines are by its source.
        if (kind_ == Kind::Csv)
            return source->next(cells);
        while (source->next(cells))
            if (std::any_of(cells.cbegin(), cells.cend(),
                            [](const QString& c) { return !c.isEmpty(); }))
                return true;
        return false;
    };
    try {
        if (dialect_.header && nextRow())
            headings_ = cells;
        while (rows_.size() < PreviewRows && nextRow())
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
    return ColumnMap::columnName(headings_, column);
}

ColumnMap CsvPreview::guessedMap() const
{
    return ColumnMap::guessed(headings_);
}

bool CsvPreview::isOwnExport() const
{
    if (!dialect_.header || !ColumnMap::isOwnExport(headings_))
        return false;
    return kind_ == Kind::Sheet ||
           (dialect_.separator == ',' && dialect_.encoding == CsvDialect::Encoding::Utf8);
}

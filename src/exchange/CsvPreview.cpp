#include "exchange/CsvPreview.h"

#include "exchange/CsvRowSource.h"
#include "exchange/HeadingRow.h"
#include "exchange/SheetSource.h"
#include "format/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <memory>

CsvPreview::CsvPreview(QString path, EntryWriter::Format format, QString sheet)
    : path_(std::move(path)), format_(format),
      kind_(SheetSource::isSheet(format) ? Kind::Sheet : Kind::Csv), sheet_(std::move(sheet))
{
    QFile file(path_);
    RegularFile::openForReading(file);
    if (kind_ == Kind::Csv)
        dialect_ = CsvDialect::detect(file, path_);
    load(0);
    // Headings found below a title are headings, whatever the first line said.
    if (HeadingRow::find(raw_, rawNumbers_) > 0)
        dialect_.header = true;
    tellHeaderRow();
}

void CsvPreview::reread(const CsvDialect& dialect)
{
    dialect_ = dialect;
    load(0);
    tellHeaderRow();
}

void CsvPreview::tellHeaderRow()
{
    // The headings where they are found, a title above them left out; else the first row
    // when the dialect has headings.
    const qint64 found = HeadingRow::find(raw_, rawNumbers_);
    headerRow_ = !dialect_.header ? 0 : found > 0 ? found : rawNumbers_.value(0, 1);
    settle();
}

void CsvPreview::setHeaderRow(qint64 row)
{
    headerRow_ = std::max<qint64>(row, 0);
    dialect_.header = headerRow_ > 0;
    // Rows further down than those read are read now.
    if (headerRow_ > rawNumbers_.value(rawNumbers_.size() - 1, 0) && !complete_)
        load(headerRow_);
    settle();
}

void CsvPreview::settle()
{
    headings_.clear();
    rows_.clear();
    rowNumbers_.clear();
    bool headed = headerRow_ == 0;
    for (qsizetype r = 0; r < raw_.size() && rows_.size() < PreviewRows; ++r) {
        if (!headed) {
            if (rawNumbers_[r] < headerRow_)
                continue;
            headings_ = raw_[r];
            headed = true;
            continue;
        }
        rows_ << raw_[r];
        rowNumbers_ << rawNumbers_[r];
    }
}

void CsvPreview::load(qint64 through)
{
    raw_.clear();
    rawNumbers_.clear();
    complete_ = false;
    problem_.reset();
    QFile file(path_);
    RegularFile::openForReading(file);
    // A file that is no spreadsheet is refused at once; damage further in is shown.
    std::unique_ptr<RowSource> source;
    if (kind_ == Kind::Sheet)
        source = SheetSource::open(format_, file, path_, sheet_);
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
    // Enough for the headings to be looked for and the rows after them shown.
    const qsizetype enough = HeadingRow::ScanRows + PreviewRows + 1;
    try {
        for (;;) {
            if (raw_.size() >= enough && (through == 0 || rawNumbers_.last() > through))
                break;
            if (!nextRow()) {
                complete_ = true;
                break;
            }
            raw_ << cells;
            rawNumbers_ << source->rowNumber();
        }
    } catch (const ExchangeError& e) {
        problem_ = e;
    }
    if (kind_ == Kind::Sheet) {
        sheet_ = source->sheetName();
        otherSheets_ = SheetSource::othersText(*source);
    }
}

qsizetype CsvPreview::columnCount() const
{
    // Rows can be wider than the headings, or there are none.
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
    // A sheet has no separator or encoding to compare.
    return kind_ == Kind::Sheet ||
           (dialect_.separator == ',' && dialect_.encoding == CsvDialect::Encoding::Utf8);
}

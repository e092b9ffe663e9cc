#pragma once

#include "exchange/CsvDialect.h"
#include "exchange/RowSource.h"

#include <QString>

#include <memory>

class QIODevice;

// The rows of a CSV file in any dialect (RFC 4180 quoting, spaces kept): the text is
// taken in its encoding and read by libcsv with its separator, a block at a time. Every
// row is returned, the header too; blank lines are left out. Text that is not valid in
// the encoding throws ExchangeError with its line (and column, for UTF-8), as does broken
// quoting; rows before the damage are returned first. `fileName` names the file in errors.
class CsvRowSource final : public RowSource
{
public:
    CsvRowSource(QIODevice& in, QString fileName, const CsvDialect& dialect);
    ~CsvRowSource() override;
    CsvRowSource(const CsvRowSource&) = delete;
    CsvRowSource& operator=(const CsvRowSource&) = delete;

    bool next(QStringList& cells) override;
    qint64 rowNumber() const override;
    qint64 bytesRead() const override;

private:
    struct Parse;
    std::unique_ptr<Parse> parse_;
};

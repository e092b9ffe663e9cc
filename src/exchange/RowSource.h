#pragma once

#include <QStringList>
#include <QtGlobal>

// A table file (CSV, a spreadsheet's sheet) read as rows of text cells, one row at a
// time, so a file of any size needs no more memory than its largest row. A damaged file
// throws ExchangeError with the place; a read that fails throws FileError.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // The next row's cells, in column order; a row may have fewer or more cells than the
    // first. Returns false at the end of the table.
    virtual bool next(QStringList& cells) = 0;
    // Where the row last returned starts, from 1: a CSV line or a sheet's row number.
    virtual qint64 rowNumber() const = 0;
    // Bytes of the file read so far, for progress.
    virtual qint64 bytesRead() const = 0;
    // A workbook's sheets, in its order, and the one read: none for a CSV file. A source
    // that meets its sheets as it reads knows those after the one read once it is read
    // to its end.
    virtual QStringList sheetNames() const { return {}; }
    virtual QString sheetName() const { return {}; }
};

#pragma once

#include "exchange/RowSource.h"

#include <QFile>
#include <QString>

#include <memory>

// The first sheet of an XLSX workbook, row by row. The sheet is read as a stream and never
// held whole; the shared strings (the texts cells refer to) are held, within a bound.
// A cell gives its text as the sheet shows it as far as its number format says: texts
// (shared or inline) as they are, booleans as TRUE and FALSE, errors as "#N/A" and the
// like, a formula's value as last computed, numbers as NumberFormat shows them.
// Refused with ExchangeError, saying why: a file that is no zip archive, a workbook
// without a sheet, parts larger than the bounds below or a zip bomb (see ZipArchive), XML
// that is not well formed, a row past the sheet's last (1,048,576), a column past its
// last (XFD). A read that fails throws FileError.
class XlsxRowSource : public RowSource
{
public:
    // file is open for reading; it must stay open while the source lives.
    // `sheet` names the sheet to read; empty: the first.
    XlsxRowSource(QFile& file, const QString& fileName, const QString& sheet = {});
    ~XlsxRowSource() override;
    XlsxRowSource(const XlsxRowSource&) = delete;
    XlsxRowSource& operator=(const XlsxRowSource&) = delete;

    bool next(QStringList& cells) override;
    qint64 rowNumber() const override;
    qint64 bytesRead() const override;
    QStringList sheetNames() const override;
    QString sheetName() const override;

    static constexpr qint64 MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    // Uncompressed sizes: the sheet, the shared strings and every other part read.
    static constexpr qint64 MaxSheetBytes = qint64(2) << 30;
    static constexpr qint64 MaxSharedStringsBytes = qint64(512) << 20;
    static constexpr qint64 MaxOtherPartBytes = qint64(32) << 20;
    // The text of the shared strings held in memory, as UTF-8.
    static constexpr qint64 MaxSharedTextBytes = qint64(256) << 20;

private:
    struct State;
    std::unique_ptr<State> d_;
};

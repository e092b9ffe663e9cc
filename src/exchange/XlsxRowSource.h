#pragma once

#include "exchange/RowSource.h"

#include <QFile>
#include <QString>

#include <memory>

// The first sheet of an XLSX workbook, row by row. The sheet is read as a stream and never
// held whole; the shared strings (the texts cells refer to) are held, within a bound.
// A cell gives its text as the sheet shows it as far as its number format says:
// - texts (shared or inline) as they are, booleans as TRUE and FALSE, errors as "#N/A" and
//   the like, a formula's value as last computed;
// - numbers in the General format with every digit they hold and no exponent below 10^21
//   ("123456789012345678" stays so, not 1.23457E+17); with a format of digits, its
//   leading zeros, decimals, grouping, per cent sign or exponent ("00000" shows 123 as
//   00123); the format's other literal text is left out;
// - numbers in a date or time format as ISO dates and times ("2024-03-01", "13:30:00").
// Refused with ExchangeError, saying why: a file that is no zip archive, a workbook
// without a sheet, parts larger than the bounds below or compressed past a sane ratio (a
// zip bomb), XML that is not well formed, a row past the sheet's last (1,048,576), a
// column past its last (XFD). A read that fails throws FileError.
class XlsxRowSource : public RowSource
{
public:
    // file is open for reading; it must stay open while the source lives.
    XlsxRowSource(QFile& file, const QString& fileName);
    ~XlsxRowSource() override;
    XlsxRowSource(const XlsxRowSource&) = delete;
    XlsxRowSource& operator=(const XlsxRowSource&) = delete;

    bool next(QStringList& cells) override;
    qint64 rowNumber() const override;
    qint64 bytesRead() const override;

    static constexpr qint64 MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    // Uncompressed sizes: the sheet, the shared strings and every other part read.
    static constexpr qint64 MaxSheetBytes = qint64(2) << 30;
    static constexpr qint64 MaxSharedStringsBytes = qint64(512) << 20;
    static constexpr qint64 MaxOtherPartBytes = qint64(32) << 20;
    // The text of the shared strings held in memory, as UTF-8.
    static constexpr qint64 MaxSharedTextBytes = qint64(256) << 20;
    // Uncompressed size over compressed size, for parts above RatioFloorBytes: XML
    // compresses ten- to fifty-fold, a zip bomb a thousandfold.
    static constexpr qint64 MaxRatio = 250;
    static constexpr qint64 RatioFloorBytes = qint64(1) << 20;
    // Text between two pieces of markup: more is refused before it is held whole.
    static constexpr qint64 MaxTextRunBytes = qint64(8) << 20;

private:
    struct State;
    std::unique_ptr<State> d_;
};

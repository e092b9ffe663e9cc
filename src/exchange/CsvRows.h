#pragma once

#include "exchange/CsvDialect.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

// The rows of a CSV file as UTF-8 cells: the one place libcsv is driven (RFC 4180 quoting,
// spaces kept), with the dialect's separator and encoding. The file is read, turned into
// UTF-8 and split into fields a block at a time on a thread of its own, while the caller
// turns the rows before into entries: each side takes about half of a large import.
// A UTF-8 byte-order mark is skipped; UTF-16 takes its byte order from its mark.
// Blank lines are left out; each row knows the line it starts on.
// Broken quoting and text that is no UTF-16 throw ExchangeError with their line, and with
// `checkUtf8` so does a UTF-8 cell that is no UTF-8 (with its column); rows before the
// damage are returned first. A read that fails throws FileError. `fileName` names the
// file in errors.
class CsvRows
{
public:
    CsvRows(QIODevice& in, const QString& fileName, const CsvDialect& dialect,
            bool checkUtf8 = false);
    ~CsvRows();
    CsvRows(const CsvRows&) = delete;
    CsvRows& operator=(const CsvRows&) = delete;

    // Whether the cells of the rows from now on are checked to be UTF-8.
    void setCheckUtf8(bool check) { checkUtf8_ = check && utf8_; }

    // Steps to the next row; false at the end of the file. Throws as said above.
    bool next();
    // The row's cells, valid until the next call of next().
    const std::vector<QByteArrayView>& cells() const { return cells_; }
    // The line the row starts on, from 1.
    qint64 line() const { return line_; }
    // Bytes of the file read once the rows so far were split.
    qint64 bytesRead() const { return bytesRead_; }

private:
    struct Splitter;
    void carryOver();

    std::unique_ptr<Splitter> splitter_;
    const QString& fileName_;
    bool utf8_;
    bool checkUtf8_;
    std::vector<QByteArrayView> cells_;
    qint64 line_ = 0;
    qint64 bytesRead_ = 0;
    // A row that spans two blocks keeps its first cells here.
    QByteArray carry_;
    qint64 next_ = 1; // the line the next record begins on
    qint64 breaks_ = 0;
    int lastTerminator_ = 0;
};

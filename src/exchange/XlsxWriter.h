#pragma once

#include "exchange/BatchQueue.h"
#include "exchange/EntryWriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <atomic>
#include <thread>

// A workbook of one sheet: the header row Program, Serial, Company, OS, Version, Extra in
// bold and frozen, then one row per entry. Every cell is a text cell, so a spreadsheet
// turns no version or serial into a number, a date or a formula. A serial of several
// lines and the fields after the fourth (one a line) are each one cell with line breaks,
// wrapped; a control character or a text that looks like the sheet's own escape
// ("_x0041_") is escaped so that it comes back as it was.
//
// The workbook is a zip archive (minizip) written into `out` as the entries come: the
// sheet's rows are made here and compressed on a thread of its own, a few blocks behind,
// so a list of any size takes little memory and the caller reads the next entries while
// the last ones are compressed. `out` must allow seeking (a file or a buffer): each part's
// header is completed once the part is written. finish() writes the archive's directory.
//
// Throws FileError naming `fileName` when `out` takes no more bytes (with the device's
// reason), when there are more entries than a sheet has rows (1,048,575 below the header),
// when a text is longer than a cell holds (32,767 characters) or when the sheet would pass
// the 4 GB an ordinary zip entry holds. What was written before stays in `out`: the caller
// drops it (SafeFile does).
class XlsxWriter : public EntrySink
{
public:
    XlsxWriter(QIODevice& out, QString fileName);
    ~XlsxWriter() override;

    using EntrySink::write;
    void write(QByteArrayView program, std::span<const QByteArrayView> fields) override;
    // Ends the sheet and writes the archive's directory; once only, later calls do nothing.
    void finish() override;

    // The device and its last failure, for the archive's file functions.
    struct Output
    {
        QIODevice& device;
        QString failure; // why the device took no more bytes; empty while it does
    };

private:
    // Writes the parts before the sheet and opens the sheet with its header row.
    void begin();
    void part(const char* name, QByteArrayView content);
    void cell(int column, QByteArrayView listText, bool lines);
    // Hands the sheet's filled block to the compressing thread, waiting while two wait.
    void handOver();
    void compressBlocks(); // the compressing thread
    // Throws FileError naming the file, with the device's reason if it failed, else the
    // archive's error code.
    [[noreturn]] void fail(int error) const;

    QString fileName_;
    Output output_;
    void* zip_ = nullptr; // minizip's zipFile
    quint32 row_ = 0;
    qint64 sheetBytes_ = 0;
    QByteArray utf8_;
    QByteArray extra_;

    QByteArray filling_;
    BatchQueue<QByteArray> queue_{2};
    std::atomic<int> error_ = 0; // the archive's first error on the compressing thread
    std::thread compressor_;
};

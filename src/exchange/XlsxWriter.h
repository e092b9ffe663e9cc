#pragma once

#include "exchange/BatchQueue.h"
#include "exchange/EntryWriter.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A workbook of one sheet: the header row Program, Serial, Company, OS, Version, Extra in
// bold and frozen, then one row per entry. Every cell is a text cell, so a spreadsheet
// turns no version or serial into a number, a date or a formula. A serial of several
// lines and the fields after the fourth (one a line) are each one cell with line breaks,
// wrapped. Rows go to a temporary file as they come (libxlsxwriter's constant-memory
// mode), so a list of any size takes little memory; finish() builds the workbook at
// `path`. The library's writing of the rows runs on a thread of its own, a few thousand
// rows behind the caller, which meanwhile reads and converts the next ones. Throws FileError naming
// `fileName` when the file cannot be written, when there are more entries than a sheet has rows
// (1,048,575 below the header) or when a text is longer than a cell holds (32,767 characters).
class XlsxWriter : public EntrySink
{
public:
    XlsxWriter(const QString& path, QString fileName);
    ~XlsxWriter() override;

    using EntrySink::write;
    void write(QByteArrayView program, std::span<const QByteArrayView> fields) override;
    // Builds the workbook; once only, later calls do nothing.
    void finish() override;

    // Writes the workbook that `fill` makes to `path` through the one safe writer
    // (SafeFile::writeByName): owner-only while written, complete or not at all; a new
    // file is no more open than newFileLimit. `fill` writes the entries and may finish the
    // writer itself. Throws FileError naming `path` and the reason, or what `fill` throws;
    // `path` is then as it was and the temporary file gone.
    static void writeFile(const QString& path, QFileDevice::Permissions newFileLimit,
                          const std::function<void(XlsxWriter&)>& fill);

private:
    // Cells converted and waiting for the library: each text ends with a NUL byte.
    struct Cell
    {
        quint32 row;
        int column;
        bool wrapped;
        qsizetype at; // in texts
    };
    struct Batch
    {
        QByteArray texts;
        std::vector<Cell> cells;
    };

    void cell(int column, QByteArrayView listText, bool lines);
    // Hands the filled batch to the library's thread, waiting while two are queued.
    void handOver();
    void writeBatches(); // the library's thread
    [[noreturn]] void fail(int error) const;

    QString fileName_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
    lxw_format* wrapped_ = nullptr;
    quint32 row_ = 0;
    QByteArray utf8_;
    QByteArray extra_;

    Batch filling_;
    BatchQueue<Batch> queue_{2};
    std::atomic<int> error_ = 0; // the library's first error on its thread
    std::thread writer_;
};

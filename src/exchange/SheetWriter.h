#pragma once

#include "exchange/EntryWriter.h"
#include "exchange/ZipWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

// What the spreadsheet writers (XlsxWriter, OdsWriter) share: a workbook of one sheet, a
// zip archive (ZipWriter) written into `out` as the entries come, whose one streamed part
// is the sheet, a row of XML for each entry, compressed on a thread of its own. `out` must
// allow seeking (a file or a buffer).
//
// A writer's constructor writes the parts before the sheet into zip_, opens the sheet
// (ZipWriter::beginStream) and fills its header row into filling_; should it throw, the
// archive is freed with this base. Each entry's row is the writer's writeRow().
//
// Throws FileError naming `fileName` when `out` takes no more bytes (with the device's
// reason), when there are more entries than a sheet has rows (1,048,575 below the header)
// or when the sheet would pass the 4 GB an ordinary zip entry holds. What was written
// before stays in `out`: the caller drops it (SafeFile does).
class SheetWriter : public EntrySink
{
public:
    ~SheetWriter() override;

    using EntrySink::write;
    // Counts the entry's row against the sheet's and has writeRow() make it.
    void write(QByteArrayView program, std::span<const QByteArrayView> fields) final;
    // Ends the sheet with its closing XML and writes the archive's directory; once only,
    // later calls do nothing.
    void finish() final;

protected:
    // sheetTail: the XML that closes the sheet's part; it must outlive the writer.
    SheetWriter(QIODevice& out, QString fileName, QByteArrayView sheetTail);

    static void appendNumber(QByteArray& out, qint64 n);

    QString fileName_;
    ZipWriter zip_;
    quint32 row_ = 1;     // the rows written, the header's included
    QByteArray utf8_;     // a cell's text as UTF-8, kept for its room
    QByteArray extra_;    // the fields after the fourth as one text, likewise
    QByteArray& filling_; // the sheet's block being filled

private:
    // Appends an entry's row to filling_; row_ counts the rows before it.
    virtual void writeRow(QByteArrayView program, std::span<const QByteArrayView> fields) = 0;

    QByteArrayView sheetTail_;
    bool finished_ = false;
};

#pragma once

#include "exchange/RowSource.h"

#include <QFile>
#include <QString>

#include <memory>

// The first sheet of an OpenDocument spreadsheet (ODS), row by row. The sheet (content.xml)
// is read as a stream and never held whole. A cell gives its text as the sheet shows it:
// the paragraphs it displays (a number, date or boolean as formatted there), or its value
// when it has no paragraph. Paragraphs are joined by CR LF and a line break inside one is
// LF, so a cell of several paragraphs reads as several lines and a paragraph's own line
// breaks stay inside its line. Runs of spaces, tabs and line breaks are taken as the format
// says (collapsed, unless marked as such). A merged cell's covered cells read as empty.
// Repeated cells and rows are expanded only where they hold text: the empty columns and
// rows a spreadsheet writes to the sheet's end cost nothing.
// Refused with ExchangeError, saying why: a file that is no zip archive or no spreadsheet,
// one without a sheet, a content.xml larger than a sheet may be or a zip bomb (see
// ZipArchive), XML that is not well formed, text in a row past the sheet's last
// (1,048,576) or a column past its last (XFD), a row whose repeated cells hold more than
// MaxRowTextBytes of text. A read that fails throws FileError.
class OdsRowSource : public RowSource
{
public:
    // file is open for reading; it must stay open while the source lives.
    // `sheet` names the sheet to read; empty: the first. The sheets after it are known
    // once it is read to its end.
    OdsRowSource(QFile& file, const QString& fileName, const QString& sheet = {});
    ~OdsRowSource() override;
    OdsRowSource(const OdsRowSource&) = delete;
    OdsRowSource& operator=(const OdsRowSource&) = delete;

    bool next(QStringList& cells) override;
    qint64 rowNumber() const override;
    qint64 bytesRead() const override;
    QStringList sheetNames() const override;
    QString sheetName() const override;

    // The text a row's cells give, repeated ones counted each time, in UTF-16 code units.
    static constexpr qint64 MaxRowTextBytes = qint64(32) << 20;

private:
    struct State;
    std::unique_ptr<State> d_;
};

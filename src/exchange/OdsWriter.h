#pragma once

#include "exchange/SheetWriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// An OpenDocument spreadsheet (ODS) of one sheet, "Entries": the header row Program,
// Serial, Company, OS, Version, Extra in bold, then one row per entry. Every cell is a
// text cell in the text format, so a spreadsheet turns no version or serial into a number,
// a date or a formula. A serial of several lines is one cell with line breaks; the fields
// after the fourth are one cell as ExchangeEntry::joinFurther makes it. Spaces, tabs and
// line breaks are written as the format keeps them. A text whose line breaks mix CR and
// LF, the line breaks of the name, company, OS and version and the fields after the
// fourth in their list form are written as they are, a CR as a character reference, and
// control characters as XmlControls says, so every byte comes back.
//
// The spreadsheet is a workbook of one sheet as SheetWriter writes it, whose first part is
// its type, stored uncompressed as the format asks. `out` must allow seeking (a file or a
// buffer). finish() writes the archive's directory.
//
// Throws FileError naming `fileName` when `out` takes no more bytes (with the device's
// reason), when there are more entries than a sheet has rows (1,048,575 below the header)
// or when the sheet would pass 4 GB. What was written before stays in `out`:
// the caller drops it (SafeFile does).
class OdsWriter : public SheetWriter
{
public:
    OdsWriter(QIODevice& out, QString fileName);

private:
    void writeRow(QByteArrayView program, std::span<const QByteArrayView> fields) override;
    void cell(bool settled, QByteArrayView listText);
    // One paragraph's content; `settled` says the reader settles the text's line breaks.
    void paragraph(QByteArrayView listText, bool settled);
};

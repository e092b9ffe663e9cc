#pragma once

#include "exchange/SheetWriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// A workbook of one sheet: the header row Program, Serial, Company, OS, Version, Extra in
// bold and frozen, then one row per entry. Every cell is a text cell, so a spreadsheet
// turns no version or serial into a number, a date or a formula. A serial whose lines
// are broken by CR LF, and the fields after the fourth one a line (as
// ExchangeEntry::joinFurther makes them), are each one cell with line breaks, wrapped;
// other line breaks are kept as they are, a CR as the sheet's escape. A control character
// or a text that looks like that escape ("_x0041_") is escaped so that it comes back as it
// was.
//
// The workbook is one sheet as SheetWriter writes it. `out` must allow seeking (a file or a
// buffer). finish() writes the archive's directory.
//
// Throws FileError naming `fileName` when `out` takes no more bytes (with the device's
// reason), when there are more entries than a sheet has rows (1,048,575 below the header),
// when a text is longer than a cell holds (32,767 characters) or when the sheet would pass
// the 4 GB an ordinary zip entry holds. What was written before stays in `out`: the caller
// drops it (SafeFile does).
class XlsxWriter : public SheetWriter
{
public:
    XlsxWriter(QIODevice& out, QString fileName);

private:
    void writeRow(QByteArrayView program, std::span<const QByteArrayView> fields) override;
    void cell(int column, QByteArrayView listText, bool lines);
};

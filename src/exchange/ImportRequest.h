#pragma once

#include "exchange/ColumnMap.h"
#include "exchange/CsvDialect.h"
#include "exchange/EntryWriter.h"

#include <QStringList>

#include <functional>

class CsvPreview;

// How a file in an open format is to be read into entries: the one request that the window
// (from its column dialog) and the command line (from its options) both build, and that
// EntryReader::read follows. Building it reads nothing; a map that cannot be read is
// refused when the file is read.
struct ImportRequest
{
    // How the columns of a table (CSV or a sheet) are taken.
    enum class Columns {
        // Told by the headings when the file is read: a file with our own export's
        // headings (for CSV in UTF-8 with commas) is read as OwnExport, any other through
        // the guesses, refused when no column is guessed as the program. A CSV file's
        // dialect is detected then too.
        Told,
        // Our own export's headings (ColumnMap::ownExport), in UTF-8 with commas for CSV:
        // unknown headings skipped, a heading twice or no Program refused.
        OwnExport,
        // `map`, with the heading row `headerRow`.
        Chosen,
    };
    // What to do with text that looks garbled (see GarbledText): refuse the file, or take it.
    enum class Garbled { Refuse, Accept };
    // What to do with a table's rows without a program name: refuse the file, naming them
    // all (RowFaults::Incomplete), or skip them, noted (ImportNotes::skipped).
    enum class Incomplete { Refuse, Skip };

    EntryWriter::Format format = EntryWriter::Format::Csv;
    // A CSV file's separator, encoding and heading row; of a sheet's, only the heading row.
    CsvDialect dialect;
    Columns columns = Columns::Told;
    ColumnMap map;
    // The row that names the columns, of our own export or a chosen map: a CSV line or a
    // sheet's row number, from 1 (the first row not blank at or after it); the rows above
    // it are not read. 0: none, every row an entry.
    qint64 headerRow = 1;
    // The sheet of a workbook to read; empty: the first.
    QString sheet;
    Garbled garbled = Garbled::Refuse;
    Incomplete incomplete = Incomplete::Refuse;
    // Called, when set, as a table's columns are taken, with its headings and the map
    // (on the reading thread): what a caller that saw no preview needs to name the columns
    // kept as extra fields and skipped.
    std::function<void(const QStringList& headings, const ColumnMap& map)> columnsTaken;

    // The request for a table as its start shows it: our own export as it stands, any
    // other table through the preview's dialect and guessed map.
    static ImportRequest of(const CsvPreview& preview);
    // A table read through a chosen dialect and map.
    static ImportRequest chosen(EntryWriter::Format format, const CsvDialect& dialect,
                                ColumnMap map);
    // Whether the user or the options have columns to choose: a table that is not our own
    // export.
    bool choosesColumns() const { return columns == Columns::Chosen; }
};

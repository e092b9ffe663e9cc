#pragma once

#include "exchange/EntryWriter.h"
#include "storage/ListDocument.h"

#include <QString>

class ColumnMap;
struct CsvDialect;

// The open list and the open formats: what Export and Import of the window do.
namespace DocumentExchange {

// Writes the entry list's rows in their shown order: applied fields where the entry
// panel stored them, every other entry with its fields from the working copy (an entry
// read without fields has empty ones). The file is written to a temporary file beside it
// and replaces `path` only when complete. progress gets the share of rows written now and
// then. The file is its owner's only while it is written; a replaced file keeps its
// permissions and a new one gets the usual ones, no wider than the open list's. Throws
// FileError naming the file and the reason; `path` is then as it was.
void exportRows(ListDocument& doc, const QString& path, EntryWriter::Format format,
                const ListDocument::Progress& progress = {});

struct ImportResult
{
    qint64 added = 0; // entries appended
    qint64 total = 0; // EntryCount afterwards
};

// Appends every entry of a CSV or JSON file to the working copy with its four fields and
// any further ones, numbers it like an imported list's entries and adds its row at the end
// of the entry list (unsorted); sets Edited. A CSV file that is not our own export is read
// through its guessed columns (EntryReader::readCsvAsGuessed). The file is read once, as
// a stream, after a look at its start. Throws
// ExchangeError for text a list cannot hold (with its place) and FileError when a file
// operation fails; the working copy, the numbering and the rows are then as they were.
ImportResult importEntries(ListDocument& doc, const QString& path, EntryWriter::Format format,
                           const ListDocument::Progress& progress = {});

// Appends the entries of a CSV file read in `dialect` through `map`, as importEntries
// does; for a file whose columns the user chose. Throws as importEntries does, and
// ExchangeError when the map has no Program column.
ImportResult importCsv(ListDocument& doc, const QString& path, const CsvDialect& dialect,
                       const ColumnMap& map, const ListDocument::Progress& progress = {});

// Counts the entries of a CSV or JSON file, checking all of its text as an import would.
// Throws as importEntries does.
qint64 countEntries(const QString& path, EntryWriter::Format format);

} // namespace DocumentExchange

#pragma once

#include "exchange/EntryWriter.h"
#include "exchange/ExchangeEntry.h"
#include "format/Progress.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>

class ColumnMap;
struct ImportNotes;
struct CsvDialect;
struct ImportRequest;

// Reads the entries of a file in an open format as a stream, block by block, handing each
// to `sink` as list text as soon as it is complete: a file of any size needs no more
// memory than its largest entry. Text the list format cannot hold (characters outside
// Windows-1252, the separators "^", "~" and "¨", bytes that are no UTF-8) and a file that
// breaks the format throw ExchangeError with the place; entries handed over before stay
// handed over, so a caller that must write all or nothing writes in a way it can undo.
// A read that fails throws FileError. `fileName` names the file in errors. Each entry
// carries its place (line, entry or row), and the line breaks of its serial and of its
// fields after the fourth are CR LF, as a list has them, whatever the file had.
namespace EntryReader {
using Sink = std::function<void(const ExchangeEntry& entry)>;

// Reads the file as the request says (see ImportRequest and TableEntries): the one place
// that tells how each format is read. A CSV file read with Columns::Told must be able to go
// back to its start. The request's `garbled` is the caller's to follow.
// A table's faults are gathered over all of its rows (RowFaults). `notes`, when given, gets
// what the import's summary says beside the entries.
void read(QFile& in, const QString& fileName, const ImportRequest& request, const Sink& sink,
          const Progress& progress = {}, ImportNotes* notes = nullptr);

// Whether reading the file as the request says could turn text into what looks garbled
// (GarbledText): only a CSV file read as Windows-1252 could, its UTF-8 bytes taken for
// Windows-1252 characters. The text of every other file is Unicode by its format (XLSX,
// ODS, JSON, KeePass XML, a CSV file with a byte-order mark or in UTF-8), so garbled text
// there was garbled before it reached the file. Leaves `in` where it was; throws FileError
// when its start cannot be read.
bool mayMisread(QIODevice& in, const QString& fileName, const ImportRequest& request);

// The same for a CSV file on any device.
void readCsv(QIODevice& in, const QString& fileName, const ImportRequest& request, const Sink& sink,
             const Progress& progress = {});

// Our own export: RFC 4180 with a header line (an optional UTF-8 byte-order mark before it).
// Columns are found by their heading (Program, Serial, Company, OS, Version, Extra; letter
// case and surrounding spaces aside) in any order; a missing one reads as empty, an
// unknown one is skipped, a missing Program column is refused. Extra gives the
// fields after the fourth (ExchangeEntry::splitFurther). Blank lines are skipped; a line with more
// fields than the header is refused, one with fewer has the rest empty.
void readCsv(QIODevice& in, const QString& fileName, const Sink& sink,
             const Progress& progress = {});

// A CSV file in any dialect, read through a column map, the first line taken as the
// headings when the dialect has a header. A map without a Program column is refused,
// naming the headings.
void readCsv(QIODevice& in, const QString& fileName, const CsvDialect& dialect,
             const ColumnMap& map, const Sink& sink, const Progress& progress = {});

// A CSV file whose dialect and columns are told from its start (ImportRequest's Told).
void readCsvAsGuessed(QIODevice& in, const QString& fileName, const Sink& sink,
                      const Progress& progress = {});

// An array of objects with the keys "program", "serial", "company", "os", "version" (texts;
// numbers and true/false are taken as written, null as empty) and "extra" (an array of
// texts); a missing key reads as empty, an unknown one is skipped.
void readJson(QIODevice& in, const QString& fileName, const Sink& sink,
              const Progress& progress = {});

// KeePass 2 XML as a password manager exports it without encryption (see KeePassXml.h for
// how its strings and groups become fields). Refused: a document type (DTD), a root other
// than KeePassFile, an encrypted value (Protected="True"), XML that is not well formed.
// Places are entries and the string's key.
void readKeePassXml(QIODevice& in, const QString& fileName, const Sink& sink,
                    const Progress& progress = {});

// The first sheet of an XLSX workbook (see XlsxRowSource) with our own export's headings
// in its first row that is not empty. Empty rows are skipped; a text in a column without a
// heading is refused. Places are sheet rows and columns.
void readXlsx(QFile& in, const QString& fileName, const Sink& sink, const Progress& progress = {});

} // namespace EntryReader

#pragma once

#include "exchange/EntryWriter.h"
#include "exchange/ExchangeEntry.h"

#include <QFile>
#include <QIODevice>
#include <QString>

#include <functional>

class ColumnMap;
struct CsvDialect;

// Reads the entries of a file in an open format as a stream, block by block, handing each
// to `sink` as list text as soon as it is complete: a file of any size needs no more
// memory than its largest entry. Text the list format cannot hold (characters outside
// Windows-1252, the separators "^", "~" and "¨", bytes that are no UTF-8) and a file that
// breaks the format throw ExchangeError with the place; entries handed over before stay
// handed over, so a caller that must write all or nothing writes in a way it can undo.
// A read that fails throws FileError. `fileName` names the file in errors. Each entry
// carries its place (line, entry or row), and the line breaks of its serial and of its
// fields after the fourth are CR LF, as a list has them, whatever the file had.
class RowSource;

namespace EntryReader {
using Sink = std::function<void(const ExchangeEntry& entry)>;
// Called after each block with the bytes read so far.
using Progress = std::function<void(qint64 bytesRead)>;

// RFC 4180 with a header line (an optional UTF-8 byte-order mark before it). Columns are
// found by their heading (Program, Serial, Company, OS, Version, Extra; letter case and
// surrounding spaces aside) in any order; a missing one reads as empty, an unknown one is
// skipped, a missing Program column is refused. Extra splits into the fields after the
// fourth at its line breaks. Blank lines are skipped; a line with more fields than the
// header is refused, one with fewer has the rest empty.
void readCsv(QIODevice& in, const QString& fileName, const Sink& sink,
             const Progress& progress = {});

// A CSV file in any dialect, read through a column map (CsvRowSource's rows, the first
// taken as the headings when the dialect has a header, entries as ColumnMap::read gives
// them). A map without a Program column is refused, naming the headings.
void readCsv(QIODevice& in, const QString& fileName, const CsvDialect& dialect,
             const ColumnMap& map, const Sink& sink, const Progress& progress = {});

// A CSV file whose dialect and columns are told from its start: our own export (UTF-8,
// commas, our headings) as the first readCsv reads it, any other file through the guessed
// columns. `in` must be able to go back to its start.
void readCsvAsGuessed(QIODevice& in, const QString& fileName, const Sink& sink,
                      const Progress& progress = {});

// An array of objects with the keys "program", "serial", "company", "os", "version" (texts;
// numbers and true/false are taken as written, null as empty) and "extra" (an array of
// texts); a missing key reads as empty, an unknown one is skipped.
void readJson(QIODevice& in, const QString& fileName, const Sink& sink,
              const Progress& progress = {});

// Rows of text cells whose first row that is not empty names the columns as a CSV header
// does (Program, Serial, Company, OS, Version, Extra; letter case and surrounding spaces
// aside; an unknown one is skipped, a missing Program refused). Empty rows are skipped; a
// text in a column without a heading is refused. Extra splits into the fields after the
// fourth at its line breaks. Places are sheet rows and columns.
void readRows(RowSource& rows, const QString& fileName, const Sink& sink,
              const Progress& progress = {});

// The first sheet of an XLSX workbook (see XlsxRowSource), read as readRows does.
void readXlsx(QFile& in, const QString& fileName, const Sink& sink, const Progress& progress = {});

// The first sheet of an XLSX workbook read through a column map, as the mapped readCsv
// reads a CSV file: with `header`, the first row that is not empty gives the headings.
void readXlsx(QFile& in, const QString& fileName, bool header, const ColumnMap& map,
              const Sink& sink, const Progress& progress = {});

// The first sheet of an XLSX workbook whose columns are told from its first row that is
// not empty: our own export's headings as readXlsx reads them, any others through the
// guessed columns (refused, naming the headings, when none is taken as the program).
void readXlsxAsGuessed(QFile& in, const QString& fileName, const Sink& sink,
                       const Progress& progress = {});

// The reader of the format; `in` is open for reading.
void read(QFile& in, EntryWriter::Format format, const QString& fileName, const Sink& sink,
          const Progress& progress = {});
} // namespace EntryReader

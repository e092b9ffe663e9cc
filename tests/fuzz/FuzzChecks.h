#pragma once

#include <QByteArrayView>
#include <QString>

// Checks that take any bytes, run them through the real code and say what did not hold:
// an empty text when all held. The fuzzers call them with generated input, and the test
// suite replays the stored corpus through them, so a finding stays fixed.
namespace FuzzChecks {
// The bytes as a list file: opened, every row shown, sorted, saved and opened again.
// Names and fields must come back as a plain reading of the bytes gives them.
QString openList(QByteArrayView bytes);
// The bytes as a list file imported into an open list, which is then added to, saved and
// opened again.
QString importList(QByteArrayView bytes);
// The bytes as a CSV file and as a JSON file, each imported into an open list: refused
// as a whole, the list left as it was, or taken; then the list is exported, the export
// imported into a new list and that exported again, giving the same bytes.
QString importExchange(QByteArrayView bytes);
// The bytes as the first sheet of an XLSX workbook: up to a first NUL byte the sheet's
// XML, after it the shared strings' XML (none without a NUL). Imported into an open list:
// refused as a whole, the list left as it was, or taken; then exported as XLSX, imported
// into a new list, exported and imported again, the two imports holding the same entries.
QString importXlsx(QByteArrayView bytes);
// The bytes as the content.xml of an ODS spreadsheet, checked as importXlsx checks a sheet.
QString importOds(QByteArrayView bytes);
// The bytes as a KeePass 2 XML file, checked as importXlsx checks a sheet.
QString importKeePassXml(QByteArrayView bytes);
// The bytes as the settings file: read, written back and read again; every key the
// program reads (recent paths, clipboard, versions, column maps, list columns) in range,
// kept by the writes of the others and read back as it was written.
QString settingsFile(QByteArrayView bytes);
// The bytes as the journal beside the working copy that a killed session on a small list
// left: found, restored and saved. The restored list is always whole (every row an entry,
// saved and read again as shown). While every whole record in the bytes is one the session
// wrote (damage cut, flipped or mixed them, made none up): every row is an entry the session
// had, in one row only, with a name and fields it had at some moment; and when the records
// are the session's first ones in order after a header, the rows are exactly those the
// session showed after them, with their changes counted. A resynchronising reader promises
// no more: damage in the middle costs the records it touches, and the changes after it,
// kept, make a list the session never showed.
QString restoreJournal(QByteArrayView bytes);
// Writes the stored inputs of the journal fuzzer into folder: the session's journal whole,
// cut, flipped, with a record twice or cut out.
void writeJournalSeeds(const QString& folder);
// The bytes as the sealed journal that the same session left on a locked list, opened with
// its key (no GnuPG) and restored. Checked as restoreJournal checks, and more: every record
// the reader takes after opening is a whole record of the bytes that opens to just what was
// taken (none that fails to open is replayed), and a journal whose header opens and that
// holds the session's list it began on is restored.
QString restoreSealedJournal(QByteArrayView bytes);
// The same as writeJournalSeeds for the sealed journal fuzzer, with records whole but
// altered so that they do not open.
void writeSealedJournalSeeds(const QString& folder);
} // namespace FuzzChecks

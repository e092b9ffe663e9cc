/*
 * Adds the entries of a CSV file, workbook, other exchange file or another list to a list.
 * `import` settles the format first, from --format, the extension or the first bytes, and refuses
 * options that do not suit it. For a table in a regular file `requestOf` turns a preview, its
 * guesses and the options into an ImportRequest; a pipe gets a fixed request instead. The entries
 * then gather in a ListFileAppender, and the list is replaced in one step at the end. What the
 * reading leaves in `left`, `notes` and the garbled count is shared state that only the closing
 * messages print.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "exchange/ColumnMap.h"
#include "exchange/CsvPreview.h"
#include "exchange/EntryReader.h"
#include "exchange/ExchangeError.h"
#include "exchange/GarbledText.h"
#include "exchange/ImportNotes.h"
#include "exchange/ImportRequest.h"
#include "exchange/ReadAhead.h"
#include "exchange/RowFaults.h"
#include "exchange/SheetSource.h"
#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/LockedFile.h"
#include "format/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace NumiraCli::Commands {
namespace {

// The options that say how a table is read. Setting one of them is refused for a format without a
// table and for a pipe. --sheet is checked by itself in `import`, and --skip-incomplete and
// --accept-garbled are not refused by format, so they stay out of this array.
const std::array<const char*, 6> TableOptions{"map",       "delimiter", "encoding",
                                              "no-header", "no-serial", "header-row"};

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& n : names)
        quoted << QStringLiteral("\"%1\"").arg(n);
    return quoted.join(QStringLiteral(", "));
}

// The column of a --map item: a heading (letter case and surrounding spaces aside), or a
// column number from 1.
qsizetype columnNamed(const CsvPreview& preview, const QString& name, const QString& source)
{
    const QStringList& headings = preview.headings();
    // Headings are tried before numbers, so in a table with a column headed "2" the name 2 means
    // that column, not the second one. With duplicate headings the first from the left is taken.
    for (qsizetype i = 0; i < headings.size(); ++i)
        if (headings[i].trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    bool number = false;
    const qsizetype column = name.trimmed().toLongLong(&number);
    // The name counts from 1 and the result from 0: "3" gives index 2. The upper bound is checked
    // only when the preview holds rows; with none, a number from 1 up is let through, as there is
    // nothing to measure it against. Zero, a negative number or plain text falls through to the
    // error.
    if (number && column >= 1 && (column <= preview.columnCount() || preview.rows().isEmpty()))
        return column - 1;
    QStringList quoted;
    for (const QString& h : headings)
        quoted << QStringLiteral("\"%1\"").arg(h.trimmed());
    throw FileError(source,
                    headings.isEmpty()
                        ? QStringLiteral("--map: no column %1: without a header, columns are "
                                         "named by their number, from 1 to %2")
                              .arg(name)
                              .arg(preview.columnCount())
                        : QStringLiteral("--map: no column is headed \"%1\"; the headings are %2")
                              .arg(name, quoted.join(QStringLiteral(", "))));
}

// How a CSV file or a workbook's sheet is read, as the window's column dialog would start
// it (ImportRequest::of), changed as the options say (of the dialect, only the header is a
// sheet's to say; --map changes the columns it names). Throws FileError naming the file
// when the options or the guesses take no column as the program, or none as the serial
// without --no-serial. `left` receives the columns kept as extra fields and skipped.
ImportRequest requestOf(Context& c, const QString& source, EntryWriter::Format format,
                        ColumnMap::Leftovers& left)
{
    CsvPreview preview(source, format, c.parser.value(QStringLiteral("sheet")));
    // A copy of the dialect the preview guessed. The options change the copy only, so comparing it
    // with preview.dialect() further down tells whether the file has to be read again.
    CsvDialect d = preview.dialect();
    if (c.parser.isSet(QStringLiteral("delimiter"))) {
        const auto separator =
            CsvDialect::separatorNamed(c.parser.value(QStringLiteral("delimiter")));
        if (!separator)
            throw FileError(source, QStringLiteral("--delimiter: one character, or \"tab\""));
        d.separator = *separator;
    }
    if (c.parser.isSet(QStringLiteral("encoding"))) {
        const auto encoding = CsvDialect::encodingNamed(c.parser.value(QStringLiteral("encoding")));
        if (!encoding)
            throw FileError(source, QStringLiteral("--encoding: utf-8, utf-16 or cp1252"));
        d.encoding = *encoding;
    }
    // --map may be given more than once, and each value may hold several items; joining and
    // splitting again makes one flat list of both. Empty items are dropped, so
    // "A=program,,B=serial," gives two. As the comma always splits, a column whose heading holds
    // one has to be named by its number.
    const QStringList items = c.parser.values(QStringLiteral("map"))
                                  .join(QLatin1Char(','))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A map that names headings says the file has them; one of column numbers says nothing.
    const bool namesHeadings = std::any_of(items.begin(), items.end(), [](const QString& item) {
        bool number = false;
        // The part before the last "=" is tested: "3=program" names a number, "Key=serial" a
        // heading. One heading among the items is enough to make the whole map one that names
        // headings. An item without "=" is tested whole, and is refused later when its field is
        // looked up.
        item.left(item.lastIndexOf(QLatin1Char('='))).trimmed().toUInt(&number);
        return !number;
    });
    // The heading row said: a number from 1, or none.
    const bool rowSaid =
        c.parser.isSet(QStringLiteral("header-row")) || c.parser.isSet(QStringLiteral("no-header"));
    qint64 row = 0;
    if (c.parser.isSet(QStringLiteral("header-row"))) {
        bool number = false;
        row = c.parser.value(QStringLiteral("header-row")).toLongLong(&number);
        if (!number || row < 0)
            throw FileError(source, QStringLiteral("--header-row: a row number from 1, or 0 "
                                                   "for none"));
    }
    // --no-header wins when both options are given, but a --header-row value that is no row number
    // has been refused by then all the same.
    if (c.parser.isSet(QStringLiteral("no-header")))
        row = 0;
    if (rowSaid || namesHeadings) {
        // The row options outweigh the map: --header-row 3 gives a header, while --header-row 0 or
        // --no-header gives none even if --map names headings. When neither is set, this branch
        // was entered because of the map, and the header is taken as present. The row itself is
        // set after any rereading, so that it applies to the preview as it was last read.
        d.header = !rowSaid || row > 0;
        if (!(d == preview.dialect()))
            preview.reread(d);
        if (rowSaid)
            preview.setHeaderRow(row);
    } else if (!(d == preview.dialect())) {
        // Another separator or encoding: read again as the window's column dialog reads it,
        // the heading row told again the same way.
        preview.reread(d);
    }
    ImportRequest request = ImportRequest::of(preview);
    // With no --map and a request that chooses no columns, the request stands as it is. The checks
    // for a program and a serial column below are not reached, and `left` stays as the caller
    // passed it.
    if (items.isEmpty() && !request.choosesColumns())
        return request;
    if (!items.isEmpty()) {
        // The columns named are as the map says; the others keep their guesses.
        ColumnMap m = request.choosesColumns() ? request.map : preview.guessedMap();
        std::vector<qsizetype> named;
        for (const QString& item : items) {
            // The last "=" divides the item, so a heading may hold one itself: "A=B=serial" is the
            // heading "A=B" and the field "serial". Without any "=", `at` is -1 and the item is
            // refused rather than guessed at.
            const qsizetype at = item.lastIndexOf(QLatin1Char('='));
            const auto field = at < 0 ? std::nullopt : ColumnMap::fieldNamed(item.mid(at + 1));
            if (!field)
                throw FileError(source,
                                QStringLiteral("--map: \"%1\" is no HEADING=FIELD, FIELD one of "
                                               "program, serial, company, os, version, extra, "
                                               "skip")
                                    .arg(item));
            const qsizetype column = columnNamed(preview, item.left(at), source);
            m.set(column, *field);
            // Remembered so that the loop below can tell a column the user named from one that
            // only has its guess.
            named.push_back(column);
        }
        // A field with one place that the map gives a column is no guessed column's.
        const auto isNamed = [&](qsizetype col) {
            return std::find(named.begin(), named.end(), col) != named.end();
        };
        // Serial, Extra and Skip may be given to several columns; the other fields have one place
        // each. Suppose column 1 was guessed as the program and the map says 3=program: index 2 is
        // in `named`, so index 0, which still holds Program, becomes Extra. Its text is then kept
        // as a further field instead of competing for the same place. Columns the map names are
        // never changed here.
        for (qsizetype col = 0; col < qsizetype(m.fields().size()); ++col) {
            const ColumnMap::Field f = m.field(col);
            const bool single = f != ColumnMap::Field::Serial && f != ColumnMap::Field::Extra &&
                                f != ColumnMap::Field::Skip;
            if (single && !isNamed(col) &&
                std::any_of(named.begin(), named.end(),
                            [&](qsizetype n) { return m.field(n) == f; }))
                m.set(col, ColumnMap::Field::Extra);
        }
        request = ImportRequest::chosen(request.format, preview.dialect(), std::move(m));
    }
    // Reached with the guessed map or the user's. The message lists what --map could name: the
    // headings, or the first row's cells when there are no headings but there are rows.
    if (!request.map.hasProgram()) {
        QStringList first;
        for (const QString& h : preview.headings().isEmpty() && !preview.rows().isEmpty()
                                    ? preview.rows().first()
                                    : preview.headings())
            first << QStringLiteral("\"%1\"").arg(h.trimmed());
        throw FileError(source,
                        QStringLiteral("no column is taken as the program name (%1 %2); say "
                                       "which with --map HEADING=program,...")
                            .arg(preview.headings().isEmpty() ? QStringLiteral("the first line:")
                                                              : QStringLiteral("the headings:"),
                                 first.join(QStringLiteral(", "))));
    }
    const qsizetype columns = preview.columnCount();
    QStringList names;
    for (qsizetype col = 0; col < columns; ++col)
        names << preview.columnName(col);
    const bool noSerial = c.parser.isSet(QStringLiteral("no-serial"));
    // A missing serial column has to be confirmed with --no-serial, so that a wrong guess does not
    // quietly import entries without their serials. The message lists the columns by the preview's
    // names for them.
    if (!request.map.hasSerial() && !noSerial)
        throw FileError(source, QStringLiteral("no column is taken as the serial (the columns: "
                                               "%1); say which with --map HEADING=serial, or "
                                               "--no-serial to import the entries without one")
                                    .arg(quotedList(names)));
    // The opposite contradiction: --no-serial although a column is taken as the serial, by guess
    // or by --map. It is refused instead of dropping that column, and the user says whether it is
    // extra or skipped.
    if (request.map.hasSerial() && noSerial) {
        QStringList serials;
        for (qsizetype col = 0; col < columns; ++col)
            if (request.map.field(col) == ColumnMap::Field::Serial)
                serials << names[col];
        // The verb follows the number of columns: one gives "Key" is, two give "Key", "Code" are.
        throw FileError(
            source, QStringLiteral("--no-serial, but %1 taken as the serial; say "
                                   "--map HEADING=extra (or skip) for it")
                        .arg(quotedList(serials) + (serials.size() == 1 ? QStringLiteral(" is")
                                                                        : QStringLiteral(" are"))));
    }
    // Worked out last, from the final map, because `import` prints these names as what was kept
    // and what was skipped.
    left = request.map.leftovers(preview.headings(), columns);
    return request;
}

// A file to import: a regular file, or a named pipe that the user feeds.
void openToImport(QFile& file)
{
    // Checked before opening so that a missing file gets this message, with the system's own text
    // for ENOENT in the local encoding.
    if (!RegularFile::exists(file.fileName()))
        throw FileError(file.fileName(), QStringLiteral("Cannot open the file to import (%1)")
                                             .arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    RegularFile::openForReading(file, RegularFile::Pipes::Allowed);
}
} // namespace

// `requestOf` and `import` look these options up by the same literal names, and TableOptions
// repeats six of them, so a renamed option has to change in each place. Those with a third string
// take a value; the others are plain switches.
void importOptions(QCommandLineParser& p)
{
    p.addOption(
        formatOptionFor(QStringLiteral("csv, json, xlsx, ods, xml (KeePass) or list (by default "
                                       "the file's extension, or its first bytes)")));
    p.addOption({QStringLiteral("accept-garbled"),
                 QStringLiteral("Import text that looks garbled as it is.")});
    p.addOption({QStringLiteral("map"),
                 QStringLiteral("The CSV columns to take: HEADING=FIELD, comma-separated. "
                                "HEADING is a heading, or a column number from 1; FIELD "
                                "is program, serial, company, os, version, extra or "
                                "skip. Columns not named keep their guess, and a "
                                "column guessed as nothing is kept as extra: only skip "
                                "leaves one out. Several serial columns become the "
                                "serial's lines, \"Heading: value\"; each extra column "
                                "a further field, \"Heading: value\"."),
                 QStringLiteral("map")});
    p.addOption({QStringLiteral("no-serial"),
                 QStringLiteral("The table has no serial: import its entries without one "
                                "(without it, a table with no column taken as the serial "
                                "is refused).")});
    p.addOption({QStringLiteral("delimiter"),
                 QStringLiteral("The CSV separator: a character (, ; |) or \"tab\"."),
                 QStringLiteral("C")});
    p.addOption({QStringLiteral("encoding"),
                 QStringLiteral("The CSV text encoding: utf-8, utf-16 (the byte-order "
                                "mark tells the order) or cp1252."),
                 QStringLiteral("encoding")});
    p.addOption({QStringLiteral("no-header"),
                 QStringLiteral("The CSV file's first line is an entry, not headings.")});
    p.addOption({QStringLiteral("header-row"),
                 QStringLiteral("The row (a CSV line or a sheet's row number, from 1) that "
                                "names the columns; the rows above it are not read; 0 for "
                                "none. Without it, the first row that looks like headings, "
                                "a title above them left out."),
                 QStringLiteral("N")});
    p.addOption({QStringLiteral("sheet"),
                 QStringLiteral("The sheet of an XLSX or ODS workbook to read, by its name (by "
                                "default the first)."),
                 QStringLiteral("NAME")});
    p.addOption({QStringLiteral("skip-incomplete"),
                 QStringLiteral("Skip the rows of a CSV file or sheet that have no program name "
                                "(without it, they are refused, all of them named).")});
    addBackupOptions(p);
}

// args[0] is the list added to, args[1] the file read. Options that do not fit the format are
// reported here and return Failed; trouble with the file's columns or contents is thrown as an
// exception and not caught here. Either way the function is left before the commit, which is the
// only step that puts the new entries into the list.
int import(Context& c)
{
    const QString& target = c.args[0];
    const QString& source = c.args[1];
    std::optional<EntryWriter::Format> format;
    bool listFile = false;
    if (c.parser.value(QStringLiteral("format"))
            .compare(QLatin1String("list"), Qt::CaseInsensitive) == 0) {
        listFile = true;
    } else {
        format = formatOption(c, source);
        if (!format) {
            // No telling extension: a list file shows itself by its identifier.
            QFile probe(source);
            openToImport(probe);
            const QByteArray head = probe.read(8192);
            listFile = head.startsWith(ListFormat::Identifier) || LockedFile::looksLocked(head);
            if (!listFile) {
                c.err << QStringLiteral("numira-cli import: cannot tell the format of %1: name it "
                                        "*.csv, *.json, *.xlsx, *.ods or *.xml, or say --format\n")
                             .arg(source);
                return Failed;
            }
        }
    }
    // `format` has no value when --format list was given or the first bytes showed a list, so
    // !listFile has to be tested before it is dereferenced. The same holds for the next line.
    const bool csv = !listFile && *format == EntryWriter::Format::Csv;
    const bool sheet = !listFile && SheetSource::isSheet(*format);
    const bool tableOptions = std::any_of(TableOptions.begin(), TableOptions.end(),
                                          [&](const char* o) { return c.parser.isSet(o); });
    const bool textOptions =
        c.parser.isSet(QStringLiteral("delimiter")) || c.parser.isSet(QStringLiteral("encoding"));
    if (c.parser.isSet(QStringLiteral("sheet")) && !sheet) {
        c.err << QStringLiteral("numira-cli import: --sheet is for XLSX and ODS workbooks\n");
        return Failed;
    }
    // Two cases are refused: a table option with a format that is no table, such as --map with
    // JSON, and a text option with a workbook. --map with XLSX passes, as `sheet` is true and
    // `textOptions` false; --delimiter with XLSX fails on the second half.
    if ((tableOptions && !csv && !sheet) || (textOptions && sheet)) {
        c.err << QStringLiteral("numira-cli import: --map, --delimiter, --encoding, "
                                "--no-header, --header-row and --no-serial are for CSV files "
                                "(--map, --no-header, --header-row and --no-serial for "
                                "spreadsheets too)\n");
        return Failed;
    }
    // A named pipe can be read only once: its CSV is read as our own export's, without a
    // look at its start, and options that need that look are refused.
    const bool pipe = QFileInfo(source).exists() && !QFileInfo(source).isFile();
    // `pipe` is true for a source that exists but is no regular file. A missing file is not taken
    // for a pipe, so it goes on to `requestOf` or `openToImport`, which report it.
    if ((csv || sheet) && pipe && tableOptions) {
        c.err << QStringLiteral("numira-cli import: --map, --delimiter, --encoding, "
                                "--no-header, --header-row and --no-serial need a regular "
                                "file, not a pipe\n");
        return Failed;
    }
    // How the file is read, told before the list is touched: a wrong map writes nothing.
    ImportRequest request;
    ColumnMap::Leftovers left;
    // A list has no EntryWriter format, and its `format` may be empty here, so the request is left
    // without one; the list branch below does not read entries through the request.
    if (!listFile)
        request.format = *format;
    // Only a table in a regular file can be previewed, since the preview reads the source once
    // before the import does. Formats without columns, and tables from a pipe, take the fixed
    // OwnExport columns.
    if ((csv || sheet) && !pipe)
        request = requestOf(c, source, *format, left);
    else
        request.columns = ImportRequest::Columns::OwnExport;
    // A pipe shows its headings only as it is read.
    if ((csv || sheet) && pipe)
        request.columnsTaken = [&left](const QStringList& headings, const ColumnMap& map) {
            left = map.leftovers(headings, headings.size());
        };
    // These two are set after `requestOf`, whose result replaces the whole request; set any
    // earlier, they would be lost for tables.
    if (c.parser.isSet(QStringLiteral("accept-garbled")))
        request.garbled = ImportRequest::Garbled::Accept;
    if (c.parser.isSet(QStringLiteral("skip-incomplete")))
        request.incomplete = ImportRequest::Incomplete::Skip;
    ImportNotes notes;

    // Collects the entries for the target; they reach it only through commit() below. An exception
    // before that leaves the list without any of them.
    ListFileAppender appender(target, SafeFile::anyPermissions(), &c.unlock);
    qint64 garbled = 0;
    std::optional<GarbledText::Finding> firstGarbled;
    if (listFile) {
        std::optional<ListFileReader> other;
        appender.addList(openList(c, other, source));
    } else {
        // The one open file serves both mayMisread and the reading proper. A pipe could not give
        // its start twice, so the test for a pipe stands before the call to mayMisread and keeps
        // it from running.
        QFile in(source);
        openToImport(in);
        // A pipe is read once, as our own export, which cannot misread its text.
        const bool refuseGarbled = request.garbled == ImportRequest::Garbled::Refuse && !pipe &&
                                   EntryReader::mayMisread(in, source, request);
        // Nothing is written before the whole file is read, so a refusal leaves LIST as it
        // was. The file is read on a second thread while what it read is checked and added.
        const auto readAll = [&](const EntryReader::Sink& add, const Progress&) {
            try {
                // `notes` is filled as the file is read and looked at only after ReadAhead::read
                // has returned, so the messages below see it complete.
                EntryReader::read(in, source, request, add, {}, &notes);
            } catch (const RowFaults::Incomplete& rows) {
                // The same problem and place are thrown again with the option that gets past it,
                // because the reader does not know the command line's option names.
                throw ExchangeError(source, rows.place(),
                                    rows.problem() +
                                        QStringLiteral(" (--skip-incomplete skips them)"));
            }
        };
        ReadAhead::read(readAll, [&](const ReadAhead::Batch& batch) {
            // When garbled text is not to be refused, each batch adds to the count and the entries
            // go in as they are. That is so with --accept-garbled, but also for a pipe or where
            // mayMisread says no. Otherwise the first finding throws before its batch is added,
            // and with it the whole import ends uncommitted.
            if (!refuseGarbled)
                garbled += batch.countGarbled(firstGarbled);
            else if (const auto found = batch.garbled())
                throw ExchangeError(source, found->place,
                                    found->problem() +
                                        QStringLiteral(" (--accept-garbled imports it as it is)"));
            appender.addEntries(batch.bytes, qint64(batch.entries.size()));
        });
    }
    qint64 added = 0;
    // The commit runs inside replaceKeepingVersion, which is given the command's context and the
    // target. `added` is filled by that callback, so the count can be printed only afterwards.
    replaceKeepingVersion(c, target, [&] { added = appender.commit(); });
    c.out << QStringLiteral("%1 added to %2\n").arg(counted(added, "entry", "entries"), target);
    // What stands above the headings is not read, and said so.
    if ((csv || sheet) && request.headerRow > 1)
        c.out << (csv ? QStringLiteral("Headings in line %1; the lines above it not read\n")
                      : QStringLiteral("Headings in row %1; the rows above it not read\n"))
                     .arg(request.headerRow);
    // Every column that fills no field of an entry's own is named.
    if (!left.extra.isEmpty())
        c.out << QStringLiteral("Kept as extra fields (\"Heading: value\"): %1\n")
                     .arg(quotedList(left.extra));
    if (!left.skipped.isEmpty())
        c.out << QStringLiteral("Skipped: %1\n").arg(quotedList(left.skipped));
    if (!notes.otherSheets.isEmpty())
        c.out << QStringLiteral("%1 not read: %2\n")
                     .arg(counted(notes.otherSheets.size(), "more sheet", "more sheets"),
                          notes.otherSheets.join(QStringLiteral(", ")));
    // The rows left out under --skip-incomplete, counted as lines or as rows according to the unit
    // the reader noted, and then listed by number.
    if (!notes.skipped.empty())
        c.out << QStringLiteral("%1 without a program name skipped: %2\n")
                     .arg(notes.unit == ExchangeError::Place::Unit::Line
                              ? counted(qint64(notes.skipped.size()), "line", "lines")
                              : counted(qint64(notes.skipped.size()), "row", "rows"),
                          RowFaults::numbers(notes.skipped));
    // This can appear without --accept-garbled too, since garbled text is also counted whenever it
    // is not refused. The place and sample are those of the first finding across all batches.
    if (garbled > 0 && firstGarbled)
        c.out << QStringLiteral("%1 text that looks garbled, kept as it was in the file (first "
                                "at %2: %3)\n")
                     .arg(counted(garbled, "entry holds", "entries hold"),
                          firstGarbled->place.text(), firstGarbled->sample);
    c.out.flush();
    return Done;
}

} // namespace NumiraCli::Commands

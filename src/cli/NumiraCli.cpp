/*
 * Runs one command of a command-line tool over list files and returns its exit status. run()
 * answers the general help and the version itself; for the rest it finds the command in the table
 * of commands(), gives a parser that command's options and calls its function with a Context. The
 * functions read lists through ListFileReader, add to them through ListFileAppender and print
 * through a Printer, which gathers its output in blocks. Failures travel up to run() as FileError,
 * so a function that prints flushes before it returns its status, while a failed write can still
 * change it.
 */
#include "cli/NumiraCli.h"

#include "NumiraVersion.h"
#include "entries/EditOverlay.h"
#include "entries/EntrySearch.h"
#include "entries/EntryTable.h"
#include "entries/NameOrder.h"
#include "exchange/ColumnMap.h"
#include "exchange/CsvPreview.h"
#include "exchange/EntryReader.h"
#include "exchange/EntryWriter.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/GarbledText.h"
#include "exchange/ListFile.h"
#include "exchange/ReadAhead.h"
#include "exchange/Utf8Text.h"
#include "format/Cp1252.h"
#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"
#include "format/TypedEntry.h"
#include "format/WriteAll.h"
#include "storage/ListBackups.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace NumiraCli {
namespace {

// The size at which a block is written, 1,048,576 bytes. It is no upper limit: text is appended
// before the size is tested, so a block may be larger.
constexpr qsizetype BlockBytes = 1 << 20;
// Stands where a path would in a FileError, so a failed write reads "numira-cli list: standard
// output: Cannot write (...)".
const QString StandardOutput = QStringLiteral("standard output");

// Output in blocks; a failed write is a FileError like any other.
class Printer
{
public:
    explicit Printer(QIODevice& device) : device_(device) {}
    // An exception that leaves a destructor ends the program, so it stops here. This flush matters
    // for the error printer: the commands put their messages into it without flushing, and they
    // come out when run() returns.
    ~Printer()
    {
        try {
            flush();
        } catch (const FileError&) {
            // Reported by the flush that the command itself makes at its end.
        }
    }
    // The bytes are copied into the block, so a view of a temporary, as the two overloads below
    // pass, need only last for the call.
    Printer& operator<<(QByteArrayView bytes)
    {
        block_.append(bytes);
        if (block_.size() >= BlockBytes)
            flush();
        return *this;
    }
    Printer& operator<<(const QString& text) { return *this << QByteArrayView(text.toUtf8()); }
    Printer& operator<<(char c) { return *this << QByteArrayView(&c, 1); }
    // List text as UTF-8.
    void listText(QByteArrayView text) { Utf8Text::appendFromList(text, block_); }
    void flush()
    {
        if (!writeAll(device_, block_)) {
            // Emptied before the throw, or the destructor's flush would try the same bytes again
            // while the exception unwinds.
            block_.clear();
            throw FileError(StandardOutput,
                            QStringLiteral("Cannot write (%1)").arg(writeFailureReason(device_)));
        }
        // Keeps the memory for the next block, where clear() would give it back.
        block_.resize(0);
    }

private:
    // Must outlive the printer, whose destructor may still write to it.
    QIODevice& device_;
    QByteArray block_;
};

// A device whose writes go to a printer, for the writers of the open formats.
class PrinterDevice : public QIODevice
{
public:
    // QIODevice refuses write() on a device that is not open, so it is opened for as long as it
    // lives.
    explicit PrinterDevice(Printer& printer) : printer_(printer) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports the full length because the printer takes every byte into its block. A failure of
    // the real device does not show as a short count but as the FileError that the printer throws
    // through the writer.
    qint64 writeData(const char* data, qint64 length) override
    {
        printer_ << QByteArrayView(data, length);
        return length;
    }

private:
    Printer& printer_;
};

// What a command's function gets to work with. The references point at locals of run() and hold
// for that one call. run() has already checked that args has as many items as the command's
// positional list, so the functions index args without a test of their own.
struct Context
{
    QCommandLineParser& parser;
    QStringList args; // the positional arguments
    Printer& out;
    Printer& err;
    QString command;
};

// One row of the command table: the texts for the help, the options to declare and the function to
// run, which returns the exit status. The length of positional is also the number of arguments
// that run() insists on.
struct Command
{
    const char* name;
    const char* synopsis;    // the arguments, after the command's name
    const char* description; // one line
    // Called for every command, and calling an empty std::function throws, so a command without
    // options has a lambda that does nothing.
    std::function<void(QCommandLineParser&)> options;
    QStringList positional;
    int (*run)(Context&);
};

// A list that the window would open; a file without the identifier is refused here,
// since the window would show nothing of it.
ListFileReader& openList(std::optional<ListFileReader>& reader, const QString& path)
{
    // Built in the caller's optional so that the reader outlives this call: the caller gets a
    // reference to it and may keep views of its entries.
    reader.emplace(path);
    if (!reader->identifierRight())
        throw FileError(path, QStringLiteral("Not a list: the file does not begin with \"NRQ\""));
    return *reader;
}

// Turns the three-way comparison into the strict "less than" that sorting needs; equal names give
// false both ways round.
bool nameOrder(QByteArrayView a, QByteArrayView b)
{
    return NameOrder::compare(a, b) < 0;
}

// Text of the command line as list text; nothing when the code page cannot hold it.
std::optional<QByteArray> listTextOf(const QString& text)
{
    return Cp1252::encode(text);
}

// "1 entry", "2 entries": a count as English reads it.
QString counted(qint64 count, const char* one, const char* many)
{
    // Only 1 takes the singular, so 0 gives "0 entries".
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// The names in the window's order, one a line: a line break in a name is printed as "\n"
// (and a CR as "\r"), so that each name keeps to its line.
void printNames(Printer& out, std::vector<QByteArrayView>& names)
{
    // Sorts the caller's vector in place; names that compare equal keep the order they came in.
    std::stable_sort(names.begin(), names.end(), nameOrder);
    for (const QByteArrayView name : names) {
        // The text between breaks is printed in runs, with from at the start of the run not yet
        // printed. For A, CR, LF, B: at the CR "A" and the mark \r go out and from is 2; at the LF
        // an empty run and \n go out and from is 3; the line after the loop prints "B".
        qsizetype from = 0;
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (name[i] != '\n' && name[i] != '\r')
                continue;
            out.listText(name.sliced(from, i - from));
            out << QByteArrayView(name[i] == '\n' ? "\\n" : "\\r");
            from = i + 1;
        }
        out.listText(name.sliced(from));
        out << '\n';
    }
    out.flush();
}

int runList(Context& c)
{
    // Stays alive to the end of the function because names holds views, not copies, and
    // printNames() reads them after the walk.
    std::optional<ListFileReader> reader;
    std::vector<QByteArrayView> names;
    openList(reader, c.args[0]).forEach([&](const ListFileReader::Entry& e) {
        names.push_back(e.name);
    });
    printNames(c.out, names);
    return Done;
}

void printField(Printer& out, const QString& label, QByteArrayView text)
{
    static constexpr int Width = 9; // "Version: "
    // Pads but never cuts: "Serial:" gets two spaces and "Program:" one, while "Field 10:" fills
    // all nine places and has none after it.
    out << label.leftJustified(Width);
    // Each line of a serial on a line of its own, under the first.
    qsizetype from = 0;
    // One line of the text per round. For K1, CR, LF, K2 the first round finds the LF at 3, prints
    // "K1" and sets from to 4; the second finds no further break, prints "K2" and ends. An empty
    // text prints the label alone, and a text that ends in a line break gives one last line of
    // nothing but the indent.
    for (;;) {
        qsizetype at = text.indexOf('\n', from);
        const qsizetype end = at < 0 ? text.size() : at;
        // Drops the CR of a CR LF pair. The test end > from comes first because on an empty line
        // text[end - 1] would lie before the line, or before the text itself.
        const qsizetype lineEnd = end > from && text[end - 1] == '\r' ? end - 1 : end;
        out.listText(text.sliced(from, lineEnd - from));
        out << '\n';
        if (at < 0)
            break;
        from = at + 1;
        out << QByteArrayView(QByteArray(Width, ' '));
    }
}

int runShow(Context& c)
{
    std::optional<ListFileReader> reader;
    ListFileReader& list = openList(reader, c.args[0]);
    // A name that the code page cannot hold cannot be in a list either, so it is no error here:
    // nothing matches and the command ends as not found.
    const std::optional<QByteArray> wanted = listTextOf(c.args[1]);
    const QByteArray upper = wanted ? Cp1252::toUpper(*wanted) : QByteArray();
    const bool json = c.parser.isSet(QStringLiteral("json"));
    std::vector<ListFileReader::Entry> found;
    list.forEach([&](const ListFileReader::Entry& e) {
        // wanted is tested again because upper is empty without it and would match an entry whose
        // name is empty. The lengths are compared first to spare most names the conversion to
        // capitals, which relies on toUpper() keeping the length.
        if (wanted && e.name.size() == upper.size() && Cp1252::toUpper(e.name) == upper)
            found.push_back(e);
    });
    if (json) {
        // Declared before the writer, which writes into it and so has to be destroyed first. The
        // writer is finished even when nothing was found, so the output is then its form for no
        // entries.
        PrinterDevice device(c.out);
        const auto writer = EntryWriter::create(EntryWriter::Format::Json, device, StandardOutput);
        for (const auto& e : found)
            writer->write(e.name, e.fields);
        writer->finish();
    } else {
        static const QStringList labels{QStringLiteral("Serial:"), QStringLiteral("Company:"),
                                        QStringLiteral("OS:"), QStringLiteral("Version:")};
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i > 0)
                c.out << '\n';
            printField(c.out, QStringLiteral("Program:"), found[i].name);
            const auto& fields = found[i].fields;
            // At least the four labelled fields are printed, blank where the entry has fewer: one
            // with 2 fields still gets "OS:" and "Version:" lines. One with 6 fields goes on with
            // "Field 5:" and "Field 6:", as f counts from 0.
            for (std::size_t f = 0; f < std::max<std::size_t>(4, fields.size()); ++f)
                printField(c.out,
                           f < 4 ? labels[qsizetype(f)] : QStringLiteral("Field %1:").arg(f + 1),
                           f < fields.size() ? fields[f] : QByteArrayView());
        }
    }
    // Flushed before the result is looked at, so a failed write is reported as an error and not
    // hidden behind "not found".
    c.out.flush();
    if (found.empty()) {
        c.err << QStringLiteral("numira-cli show: no entry named \"%1\" in %2\n")
                     .arg(c.args[1], c.args[0]);
        return NotFound;
    }
    return Done;
}

int runFind(Context& c)
{
    std::optional<ListFileReader> reader;
    ListFileReader& list = openList(reader, c.args[0]);
    const std::optional<QByteArray> text = listTextOf(c.args[1]);
    // The window's own search, over the entries as the list holds them: each entry's
    // fields are found from its tag, every field after the fourth too.
    EntryTable table;
    std::vector<EntryId> rows;
    list.forEach([&](const ListFileReader::Entry& e) {
        // The offset of the first field's tag: past the name and the one byte that follows it. A
        // name of 5 bytes at offset 100 gives 106. An entry without fields gets 0.
        const qint64 firstField = e.fields.empty() ? 0 : e.nameOffset + e.name.size() + 1;
        rows.push_back(table.add(e.name, firstField));
    });
    // Stays empty when the text does not fit the code page, since neither branch below runs then;
    // the command ends as not found.
    std::vector<EntryId> found;
    if (text && c.parser.isSet(QStringLiteral("all-fields")))
        found = EntrySearch::findInAllFields(table, rows, EditOverlay(), list.bytes(), *text);
    else if (text)
        found = EntrySearch::find(table, rows, *text);
    // Views into the table's names, so table must live until they are printed.
    std::vector<QByteArrayView> names;
    names.reserve(found.size());
    for (const EntryId id : found)
        names.push_back(table.name(id));
    printNames(c.out, names);
    // Unlike show, this prints no message when nothing matches; the status alone tells.
    return names.empty() ? NotFound : Done;
}

int runCheck(Context& c)
{
    // The reader is made directly and not by openList(), which would refuse a file without the
    // identifier; here such a file goes on to the report.
    ListFileReader list(c.args[0]);
    qint64 entries = 0;
    list.forEach([&](const ListFileReader::Entry&) { ++entries; });
    qint64 problems = 0;
    qint64 notes = 0;
    for (const auto& d : list.damage()) {
        // The conditional yields the counter itself, not its value, so the ++ raises whichever was
        // chosen. Notes are counted apart because they must not turn the verdict or the exit
        // status to damaged.
        ++(d.note ? notes : problems);
        c.out << QStringLiteral("%1: %2%3\n")
                     .arg(d.offset)
                     .arg(d.note ? QStringLiteral("note: ") : QString(), d.text);
    }
    // Gives for instance "keys.nrq: damaged, 12 entries, 1 problem, 2 notes"; the last two parts
    // appear only when their count is above 0. The three values go into one arg() call, so a "%2"
    // inside the path is not taken for a place marker.
    QString summary =
        QStringLiteral("%1: %2, %3")
            .arg(c.args[0], problems == 0 ? QStringLiteral("sound") : QStringLiteral("damaged"),
                 counted(entries, "entry", "entries"));
    if (problems > 0)
        summary += QStringLiteral(", ") + counted(problems, "problem", "problems");
    if (notes > 0)
        summary += QStringLiteral(", ") + counted(notes, "note", "notes");
    c.out << summary + QLatin1Char('\n');
    c.out.flush();
    return problems == 0 ? Done : Damaged;
}

// How open a new file made from a list may be: no more than the list.
QFileDevice::Permissions newFileLimitFrom(const ListFileReader& list)
{
    // An empty set is taken as "not known" and sets no limit; used as a limit it would leave the
    // new file closed to everyone.
    const QFileDevice::Permissions listPermissions = QFileInfo(list.path()).permissions();
    return listPermissions == QFileDevice::Permissions() ? SafeFile::anyPermissions()
                                                         : listPermissions;
}

// --format wins over the path's extension. A format name that is not known throws, while a path
// that tells nothing returns an empty result, so that export and import can each answer that in
// their own way.
std::optional<EntryWriter::Format> formatOption(Context& c, const QString& fallbackPath)
{
    if (c.parser.isSet(QStringLiteral("format"))) {
        const QString name = c.parser.value(QStringLiteral("format"));
        const auto format = ExchangeFormat::named(name);
        if (!format)
            throw FileError(name, QStringLiteral("Unknown format: use csv, json or xlsx"));
        return format;
    }
    return ExchangeFormat::ofPath(fallbackPath);
}

int runExport(Context& c)
{
    // Both a missing -o and "-" mean standard output. There is no extension to go by then, so
    // --format has to name the format.
    const QString outPath = c.parser.value(QStringLiteral("output"));
    const bool toFile = !outPath.isEmpty() && outPath != QLatin1String("-");
    const auto format = formatOption(c, toFile ? outPath : QString());
    if (!format) {
        c.err << QStringLiteral("numira-cli export: say --format csv, json or xlsx\n");
        return Failed;
    }
    // Refused before the list is opened, so nothing has been read or written yet.
    if (*format == EntryWriter::Format::Xlsx && !toFile) {
        c.err << QStringLiteral(
            "numira-cli export: an XLSX workbook goes to a file: say -o FILE\n");
        return Failed;
    }
    std::optional<ListFileReader> reader;
    // Opened before the output file is set up, so a list that cannot be read never gets as far as
    // touching OUT.
    ListFileReader& list = openList(reader, c.args[0]);
    // finish() belongs after the last entry: an exception from the walk skips it, and with it the
    // commit below.
    const auto writeEntries = [&](EntrySink& writer) {
        list.forEach([&](const ListFileReader::Entry& e) { writer.write(e.name, e.fields); });
        writer.finish();
    };
    const bool byteOrderMark = !c.parser.isSet(QStringLiteral("no-bom"));
    // Inside this function the name hides the free writeAll() that Printer::flush() calls. Both
    // outputs go through it, so they differ only in the device and the name that errors give.
    const auto writeAll = [&](QIODevice& device, const QString& name) {
        writeEntries(*EntryWriter::create(*format, device, name, byteOrderMark));
    };
    if (!toFile) {
        PrinterDevice device(c.out);
        writeAll(device, StandardOutput);
        c.out.flush();
        return Done;
    }
    // A new file is no more open than the list its serials come from.
    SafeFile file(outPath, newFileLimitFrom(list));
    writeAll(file.device(), outPath);
    // Reached only once the writer has finished, so an export broken off by an exception is never
    // committed.
    file.commit();
    return Done;
}

// The options that say how a table is read. runImport() tests them as a group to refuse them for
// JSON, lists and pipes; delimiter and encoding are tested once more by themselves, as they mean
// nothing for a sheet.
const std::array<const char*, 4> TableOptions{"map", "delimiter", "encoding", "no-header"};

// The column of a --map item: a heading (letter case and surrounding spaces aside), or a
// column number from 1.
qsizetype columnNamed(const CsvPreview& preview, const QString& name, const QString& source)
{
    const QStringList& headings = preview.headings();
    // Headings are tried before numbers, so a column headed "2" is found by that heading even if
    // it is not the second. Of several equal headings the first is taken.
    for (qsizetype i = 0; i < headings.size(); ++i)
        if (headings[i].trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    bool number = false;
    const qsizetype column = name.trimmed().toLongLong(&number);
    // Numbers count from 1 and the result from 0, so "3" gives 2. Without any rows there is no
    // column count to hold a number against, so every number from 1 up passes.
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

// The dialect and column map a CSV file or a workbook's sheet is read with: detected and
// guessed, or as the options say (of the dialect, only the header is a sheet's to say).
// Leaves `map` empty for our own export read as it stands. Throws FileError naming the
// file when the options or the guesses name no program column.
void readingOf(Context& c, const QString& source, CsvPreview::Kind kind,
               std::optional<CsvDialect>& dialect, std::optional<ColumnMap>& map)
{
    CsvPreview preview(source, kind);
    // A copy to change: comparing it with preview.dialect() below tells whether the file has to be
    // looked at again.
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
    // --map may be given more than once: "A=program" and "B=serial,C=os" become three items. Since
    // every comma separates, a heading that contains one can only be named by its column number.
    const QStringList items = c.parser.values(QStringLiteral("map"))
                                  .join(QLatin1Char(','))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A map that names headings says the file has them; one of column numbers says nothing.
    const bool namesHeadings = std::any_of(items.begin(), items.end(), [](const QString& item) {
        bool number = false;
        // Looks at the part before the last "=": "1=program" is a number, "Title=program" a
        // heading. An item without "=" is looked at whole and refused further down.
        item.left(item.lastIndexOf(QLatin1Char('='))).trimmed().toUInt(&number);
        return !number;
    });
    if (c.parser.isSet(QStringLiteral("no-header")) || namesHeadings) {
        // --no-header wins over a map that names headings. The preview then has no headings, so
        // columnNamed() finds none and throws its message about column numbers.
        d.header = !c.parser.isSet(QStringLiteral("no-header"));
        if (!(d == preview.dialect()))
            preview.reread(d);
    } else if (!(d == preview.dialect())) {
        // Another separator or encoding: the headings are told again from the first line.
        d.header = true;
        // The first line is read as headings on trial. If at least one of them is guessed to be a
        // field, as with "Title;Key", it stays the header; if none is, the line counts as an entry
        // and the file is read once more without a header.
        preview.reread(d);
        const QStringList first = preview.headings();
        if (std::none_of(first.begin(), first.end(), [](const QString& h) {
                return ColumnMap::guess(h) != ColumnMap::Field::Skip;
            })) {
            d.header = false;
            preview.reread(d);
        }
    }
    // Set before map and before the early return, so whenever the caller finds a map there is a
    // dialect too.
    dialect = d;

    // With map left empty, runImport() picks a reader that takes no map. Any --map item rules this
    // out, so an own export can still be read by other columns.
    if (items.isEmpty() && preview.isOwnExport())
        return;
    ColumnMap m;
    if (items.isEmpty()) {
        m = preview.guessedMap();
    } else {
        for (const QString& item : items) {
            // The last "=" divides the item, so a heading may hold one itself: "a=b=serial" maps
            // the heading "a=b".
            const qsizetype at = item.lastIndexOf(QLatin1Char('='));
            const auto field = at < 0 ? std::nullopt : ColumnMap::fieldNamed(item.mid(at + 1));
            if (!field)
                throw FileError(source,
                                QStringLiteral("--map: \"%1\" is no HEADING=FIELD, FIELD one of "
                                               "program, serial, company, os, version, extra, "
                                               "skip")
                                    .arg(item));
            m.set(columnNamed(preview, item.left(at), source), *field);
        }
    }
    if (!m.hasProgram()) {
        // Lists what the user can choose from: the headings, or without them the cells of the
        // first row, whose places give the column numbers for --map.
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
    map = m;
}

// A file to import: a regular file, or a named pipe that the user feeds.
void openToImport(QFile& file)
{
    // The reason is made from ENOENT and not from errno, which the test for existence need not
    // have set.
    if (!RegularFile::exists(file.fileName()))
        throw FileError(file.fileName(), QStringLiteral("Cannot open the file to import (%1)")
                                             .arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    RegularFile::openForReading(file, RegularFile::Pipes::Allowed);
}

int runImport(Context& c)
{
    const QString& target = c.args[0];
    const QString& source = c.args[1];
    std::optional<EntryWriter::Format> format;
    bool listFile = false;
    // "list" is no EntryWriter::Format, so it is dealt with before formatOption() is asked.
    if (c.parser.value(QStringLiteral("format"))
            .compare(QLatin1String("list"), Qt::CaseInsensitive) == 0) {
        listFile = true;
    } else {
        format = formatOption(c, source);
        if (!format) {
            // No telling extension: a list file shows itself by its identifier.
            QFile probe(source);
            openToImport(probe);
            // The identifier is the same mark openList() asks for, so a file recognised here
            // passes that test later.
            listFile = probe.read(3) == ListFormat::Identifier;
            if (!listFile) {
                c.err << QStringLiteral("numira-cli import: cannot tell the format of %1: name it "
                                        "*.csv, *.json or *.xlsx, or say --format\n")
                             .arg(source);
                return Failed;
            }
        }
    }
    // format is empty when the source was recognised as a list by its name or its first bytes, so
    // listFile must be tested before *format is read, here and in the next line.
    const bool csv = !listFile && *format == EntryWriter::Format::Csv;
    const bool sheet = !listFile && *format == EntryWriter::Format::Xlsx;
    const bool tableOptions = std::any_of(TableOptions.begin(), TableOptions.end(),
                                          [&](const char* o) { return c.parser.isSet(o); });
    const bool textOptions =
        c.parser.isSet(QStringLiteral("delimiter")) || c.parser.isSet(QStringLiteral("encoding"));
    // JSON and list sources take none of these options. A workbook takes --map and --no-header but
    // has no separator or encoding to choose, so "--delimiter" with an *.xlsx is refused while
    // "--map" goes through.
    if ((tableOptions && !csv && !sheet) || (textOptions && sheet)) {
        c.err << QStringLiteral("numira-cli import: --map, --delimiter, --encoding and "
                                "--no-header are for CSV files (--map and --no-header for "
                                "XLSX workbooks too)\n");
        return Failed;
    }
    // How a table is read, before the list is touched: a wrong map writes nothing.
    std::optional<CsvDialect> dialect;
    std::optional<ColumnMap> map;
    // A named pipe can be read only once: its CSV is read as our own export's, without a
    // look at its start, and options that need that look are refused.
    const bool pipe = QFileInfo(source).exists() && !QFileInfo(source).isFile();
    if ((csv || sheet) && pipe && tableOptions) {
        c.err << QStringLiteral("numira-cli import: --map, --delimiter, --encoding and "
                                "--no-header need a regular file, not a pipe\n");
        return Failed;
    }
    // For JSON, lists and pipes this is passed over and both dialect and map stay empty, which
    // decides the reader chosen below.
    if ((csv || sheet) && !pipe)
        readingOf(c, source, sheet ? CsvPreview::Kind::Sheet : CsvPreview::Kind::Csv, dialect, map);

    // Made only after the options, the dialect and the map have passed, so a refusal up to here
    // has not involved LIST at all.
    ListFileAppender appender(target);
    if (listFile) {
        std::optional<ListFileReader> other;
        // The source goes through openList() as well, so without the identifier it is refused
        // before anything is added.
        appender.addList(openList(other, source));
    } else {
        QFile in(source);
        openToImport(in);
        const bool acceptGarbled = c.parser.isSet(QStringLiteral("accept-garbled"));
        // Nothing is written before the whole file is read, so a refusal leaves LIST as it
        // was. The file is read on a second thread while what it read is checked and added.
        ReadAhead::read(
            [&](const EntryReader::Sink& add, const EntryReader::Progress&) {
                // A map implies a dialect, as readingOf() sets both, so *dialect can be read in
                // the first two branches. Without a map, a CSV is our own export or comes from a
                // pipe, and the last branch is left with JSON and a workbook that is our own
                // export.
                if (map && sheet)
                    EntryReader::readXlsx(in, source, dialect->header, *map, add);
                else if (map)
                    EntryReader::readCsv(in, source, *dialect, *map, add);
                else if (csv)
                    EntryReader::readCsv(in, source, add);
                else
                    EntryReader::read(in, *format, source, add);
            },
            [&](const ReadAhead::Batch& batch) {
                // Each batch is checked before it is added. The first garbled text ends the import
                // by an exception, so commit() is not reached, even when earlier batches have been
                // added to the appender.
                if (!acceptGarbled)
                    if (const auto found = batch.garbled())
                        throw ExchangeError(
                            source, found->place,
                            found->problem() +
                                QStringLiteral(" (--accept-garbled imports it as it is)"));
                appender.addEntries(batch.bytes, qint64(batch.entries.size()));
            });
    }
    // One commit for the whole source; its result is the number of entries for the message.
    const qint64 added = appender.commit();
    c.out << QStringLiteral("%1 added to %2\n").arg(counted(added, "entry", "entries"), target);
    c.out.flush();
    return Done;
}

int runAdd(Context& c)
{
    const auto value = [&](const char* option) { return c.parser.value(QLatin1String(option)); };
    if (!c.parser.isSet(QStringLiteral("program"))) {
        c.err << QStringLiteral("numira-cli add: --program is required\n");
        return Failed;
    }
    // The order of these values is that of the options array below, which refusal.field indexes.
    const TypedEntry typed{value("program"), value("serial"),  value("company"),
                           value("os"),      value("version"), {}};
    TypedEntry::Refusal refusal;
    const auto entry = typed.encode(&refusal);
    if (!entry) {
        // refusal.field counts from 0 in the order the entry was filled: 3 names --os, so the
        // message begins "numira-cli add: --os:".
        static const char* const options[] = {"program", "serial", "company", "os", "version"};
        c.err << QStringLiteral("numira-cli add: --%1: \"%2\" %3\n")
                     .arg(QLatin1String(options[refusal.field]), refusal.character,
                          refusal.separator ? QStringLiteral("separates names and fields in a "
                                                             "list and cannot be stored")
                                            : QStringLiteral("cannot be stored in a list "
                                                             "(Windows-1252 text)"));
        return Failed;
    }
    ListFileAppender appender(c.args[0]);
    // The appender takes views, so entry, which owns the bytes, has to live until the add() below
    // is done.
    const std::vector<QByteArrayView> fields(entry->record.fields().cbegin(),
                                             entry->record.fields().cend());
    appender.add(entry->name, fields);
    appender.commit();
    c.out << QStringLiteral("Added \"%1\" to %2\n").arg(typed.program, c.args[0]);
    c.out.flush();
    return Done;
}

// Where the list's versions are and how many are kept, from the options.
BackupSettings backupSettings(Context& c)
{
    // Without --keep the count stays at the default that BackupSettings brings along.
    BackupSettings settings;
    settings.folder = c.parser.value(QStringLiteral("backup-folder"));
    if (c.parser.isSet(QStringLiteral("keep"))) {
        bool ok = false;
        settings.count = c.parser.value(QStringLiteral("keep")).toInt(&ok);
        // toInt() gives 0 for text that is no number, and 0 is an allowed count, so without ok
        // "ten" would pass as "keep none".
        if (!ok || settings.count < 0)
            throw FileError(c.parser.value(QStringLiteral("keep")),
                            QStringLiteral("--keep takes a number of versions, 0 or more"));
    }
    return settings;
}

int runBackups(Context& c)
{
    const auto backups = ListBackups::list(c.args[0], backupSettings(c));
    // The path is filled in last: each arg() works on the text so far, so a "%4" in a path put in
    // earlier would be replaced by a later value. A negative entry count is printed as "?".
    for (const auto& b : backups)
        c.out << QStringLiteral("%1  %2 bytes  %3 entries  %4\n")
                     .arg(b.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     .arg(b.size)
                     .arg(b.entries < 0 ? QStringLiteral("?") : QString::number(b.entries))
                     .arg(b.path);
    c.out.flush();
    return backups.empty() ? NotFound : Done;
}

int runRestore(Context& c)
{
    // The same settings go to find() and putBack(), so both work with the same folder.
    const BackupSettings settings = backupSettings(c);
    const QString backup = ListBackups::find(c.args[0], c.args[1], settings);
    // A version that was asked for by name and is missing counts as an error, status 2, whereas an
    // empty listing in runBackups() gives status 1.
    if (backup.isEmpty()) {
        c.err << QStringLiteral("numira-cli restore: no backup \"%1\" of %2; see numira-cli "
                                "backups %2\n")
                     .arg(c.args[1], c.args[0]);
        return Failed;
    }
    ListBackups::putBack(c.args[0], backup, settings);
    c.out << QStringLiteral("Restored %1 from %2\n").arg(c.args[0], backup);
    c.out.flush();
    return Done;
}

// Shared by backups and restore because both call backupSettings(), which asks for the two
// options; QCommandLineParser prints a warning when asked about an option it was never given.
void addBackupOptions(QCommandLineParser& p)
{
    p.addOption({QStringLiteral("backup-folder"),
                 QStringLiteral("The folder of backups, when Numira.ini names one (BackupFolder); "
                                "by default .numira-backups beside the list."),
                 QStringLiteral("folder")});
    p.addOption({QStringLiteral("keep"),
                 QStringLiteral("Versions kept per list (BackupCount); by default 10."),
                 QStringLiteral("N")});
}

QCommandLineOption formatOptionFor(const QString& values)
{
    // The last argument, the value's name, is what makes the option take a value; without it
    // QCommandLineOption is a plain switch, as --json is.
    return QCommandLineOption({QStringLiteral("f"), QStringLiteral("format")},
                              QStringLiteral("The file's format: %1.").arg(values),
                              QStringLiteral("format"));
}

// Built at the first call and kept until the program ends, so references into it, such as the one
// run() holds, stay valid. A new command needs only a row here to be found by run() and listed in
// the general help. Its positional list must cover each args index its function uses.
const std::vector<Command>& commands()
{
    static const std::vector<Command> all{
        {"list",
         "LIST",
         "Print the names of a list in the window's order, one a line; a line break in a\n"
         "name is printed as \\n.",
         [](QCommandLineParser&) {},
         {QStringLiteral("LIST")},
         runList},
        {"show",
         "LIST NAME [--json]",
         "Print every entry named NAME (letter case aside) with its fields.",
         [](QCommandLineParser& p) {
             p.addOption({QStringLiteral("json"),
                          QStringLiteral("Print the entries as JSON, as export does.")});
         },
         {QStringLiteral("LIST"), QStringLiteral("NAME")},
         runShow},
        {"find",
         "LIST TEXT [--all-fields]",
         "Print the names that contain TEXT (letter case aside), in the window's order;\n"
         "a line break in a name is printed as \\n.",
         [](QCommandLineParser& p) {
             p.addOption(
                 {QStringLiteral("all-fields"),
                  QStringLiteral(
                      "Search every field too: serial, company, OS, version and any after them.")});
         },
         {QStringLiteral("LIST"), QStringLiteral("TEXT")},
         runFind},
        {"check",
         "LIST",
         "Report each kind of damage with its byte offset, and as a note what is no damage\n"
         "(fields after the fourth, which Numira keeps as further fields).\n"
         "Exit status 0 when sound, 1 when damaged, 2 when unreadable.",
         [](QCommandLineParser&) {},
         {QStringLiteral("LIST")},
         runCheck},
        {"export",
         "LIST --format csv|json|xlsx [-o OUT] [--no-bom]",
         "Write the entries as CSV or JSON (UTF-8), to standard output or a file, or as an\n"
         "XLSX workbook (every cell text) to a file. CSV starts with a byte-order mark and\n"
         "quotes every field, for spreadsheets.",
         [](QCommandLineParser& p) {
             p.addOption(formatOptionFor(QStringLiteral("csv, json or xlsx (by default the output "
                                                        "file's extension)")));
             p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                          QStringLiteral("Write to this file, replacing it when complete."),
                          QStringLiteral("file")});
             p.addOption({QStringLiteral("no-bom"),
                          QStringLiteral("Write CSV without the UTF-8 byte-order mark.")});
         },
         {QStringLiteral("LIST")},
         runExport},
        {"import",
         "LIST FILE [--format csv|json|xlsx|list] [--map HEADING=FIELD,...] [--delimiter C]\n"
         "       [--encoding utf-8|utf-16|cp1252] [--no-header] [--accept-garbled]",
         "Append the entries of a CSV, JSON, XLSX or list file to LIST (created when missing).\n"
         "Text a list cannot hold is refused, with its place, and nothing is written; so is\n"
         "garbled text (UTF-8 once read as Windows-1252, such as \"BÃ¼cher\") unless\n"
         "--accept-garbled is given.\n"
         "A CSV file's separator, encoding and header are told from its start, and its\n"
         "columns, as an XLSX sheet's, from their headings (Program, Name, Title, Serial,\n"
         "Key, Password, Company, Vendor, OS, Version, ... in English or German); --map\n"
         "names them:\n"
         "  numira-cli import keys.nrq vault.csv --map Title=program,Password=serial\n"
         "  numira-cli import keys.nrq plain.csv --no-header --map 1=program,2=serial",
         [](QCommandLineParser& p) {
             // The value "list" is import's alone: runImport() picks it out before the names
             // shared with export are looked up.
             p.addOption(formatOptionFor(QStringLiteral("csv, json, xlsx or list (by default "
                                                        "the file's extension, or its first "
                                                        "bytes)")));
             p.addOption({QStringLiteral("accept-garbled"),
                          QStringLiteral("Import text that looks garbled as it is.")});
             p.addOption({QStringLiteral("map"),
                          QStringLiteral("The CSV columns to take: HEADING=FIELD, comma-separated. "
                                         "HEADING is a heading, or a column number from 1; FIELD "
                                         "is program, serial, company, os, version, extra or "
                                         "skip. Columns not named are skipped. Several serial "
                                         "columns become the serial's lines, \"Heading: "
                                         "value\"; each extra column a further field, "
                                         "\"Heading: value\"."),
                          QStringLiteral("map")});
             p.addOption({QStringLiteral("delimiter"),
                          QStringLiteral("The CSV separator: a character (, ; |) or \"tab\"."),
                          QStringLiteral("C")});
             p.addOption({QStringLiteral("encoding"),
                          QStringLiteral("The CSV text encoding: utf-8, utf-16 (the byte-order "
                                         "mark tells the order) or cp1252."),
                          QStringLiteral("encoding")});
             p.addOption({QStringLiteral("no-header"),
                          QStringLiteral("The CSV file's first line is an entry, not headings.")});
         },
         {QStringLiteral("LIST"), QStringLiteral("FILE")},
         runImport},
        {"add",
         "LIST --program P [--serial S] [--company C] [--os O] [--version V]",
         "Append one entry to LIST (created when missing).",
         [](QCommandLineParser& p) {
             // QCommandLineParser knows no required options, so runAdd() itself refuses a call
             // without this one.
             p.addOption({QStringLiteral("program"), QStringLiteral("The program's name."),
                          QStringLiteral("P")});
             p.addOption({QStringLiteral("serial"),
                          QStringLiteral("The serial; line breaks separate its lines, each stored "
                                         "followed by CR LF."),
                          QStringLiteral("S")});
             p.addOption(
                 {QStringLiteral("company"), QStringLiteral("The company."), QStringLiteral("C")});
             p.addOption({QStringLiteral("os"), QStringLiteral("The operating system."),
                          QStringLiteral("O")});
             p.addOption({QStringLiteral("version"), QStringLiteral("The program's version."),
                          QStringLiteral("V")});
         },
         {QStringLiteral("LIST")},
         runAdd},
        {"backups",
         "LIST [--backup-folder FOLDER]",
         "Print the kept versions of LIST, newest first: date, size, entries and file.",
         [](QCommandLineParser& p) { addBackupOptions(p); },
         {QStringLiteral("LIST")},
         runBackups},
        {"restore",
         "LIST BACKUP [--backup-folder FOLDER] [--keep N]",
         "Put a kept version back as LIST; LIST as it was is kept as a version first.",
         [](QCommandLineParser& p) { addBackupOptions(p); },
         {QStringLiteral("LIST"), QStringLiteral("BACKUP")},
         runRestore},
    };
    return all;
}

// The last line answers for FILE, the one other name in the table. A new kind of argument needs a
// case of its own here, or its help will speak of a file to import.
QString positionalHelp(const QString& name)
{
    if (name == QLatin1String("LIST"))
        return QStringLiteral("A list file (.nrq).");
    if (name == QLatin1String("NAME"))
        return QStringLiteral("A program name.");
    if (name == QLatin1String("TEXT"))
        return QStringLiteral("The text to look for.");
    if (name == QLatin1String("BACKUP"))
        return QStringLiteral("A kept version: its file, or its name as backups prints it.");
    return QStringLiteral("A CSV, JSON, XLSX or list file.");
}

QString generalHelp()
{
    QString text = QStringLiteral(
        "Usage: numira-cli COMMAND [OPTIONS] ARGUMENTS\n"
        "Reads, checks, exports and extends Numira lists (.nrq files). Names and fields are\n"
        "printed as UTF-8; lists read exactly as the Numira window reads them. A list or a\n"
        "file to import may be a regular file or a named pipe.\n\nCommands:\n");
    // The commands come from the table, so their help cannot fall behind it. Line breaks inside a
    // description are indented by the same six spaces as its first line.
    for (const Command& c : commands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.synopsis),
                         QString::fromLatin1(c.description)
                             .replace(QLatin1Char('\n'), QLatin1String("\n      ")));
    // This part is fixed text: a command that gives status 1 a meaning has to be added to it by
    // hand.
    text += QStringLiteral(
        "\nOptions:\n  -h, --help     Print this help, or a command's with COMMAND --help.\n"
        "  -v, --version  Print the version.\n\n"
        "Exit status: 0 done; 1 nothing found (show, find, backups) or damage found (check); 2 an "
        "error.\n");
    return text;
}

} // namespace

int run(const QStringList& arguments, QIODevice& outDevice, QIODevice& errDevice)
{
    // Both printers are made first, so they outlast the parser and the context, and whatever they
    // still hold is written on every way out.
    Printer out(outDevice);
    Printer err(errDevice);
    // Prints a message and gives the error status. If the error output itself cannot be written
    // there is nowhere left to say so, and the status alone tells.
    const auto fail = [&](const QString& message) {
        err << message;
        try {
            err.flush();
        } catch (const FileError&) {
        }
        return int(Failed);
    };
    // The item at 0 is the program's name. value() gives an empty string when there is no item 1,
    // where an index would be out of range.
    const QString first = arguments.value(1);
    if (first.isEmpty())
        return fail(QStringLiteral("numira-cli: a command is missing\n") + generalHelp());
    if (first == QLatin1String("-h") || first == QLatin1String("--help") ||
        first == QLatin1String("help")) {
        out << generalHelp();
        out.flush();
        return Done;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        out << QStringLiteral("numira-cli %1\n").arg(QLatin1String(Numira::Version));
        out.flush();
        return Done;
    }
    const auto& all = commands();
    const auto found = std::find_if(
        all.begin(), all.end(), [&](const Command& c) { return first == QLatin1String(c.name); });
    if (found == all.end())
        return fail(QStringLiteral("numira-cli: unknown command \"%1\"; try numira-cli --help\n")
                        .arg(first));
    const Command& command = *found;
    const QString name = QLatin1String(command.name);

    // Made only once the command is known, since each command declares its own options and
    // arguments.
    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(command.description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help."));
    parser.addOption(help);
    command.options(parser);
    for (const QString& p : command.positional)
        parser.addPositionalArgument(p, positionalHelp(p), p);
    // The parser skips its first item as the program's name, so mid(1) puts the command's name
    // there: "show a.nrq X" leaves a.nrq and X as arguments. parse() only reports an error, where
    // process() would print it and end the program itself. A full stop at the end of the error
    // text is cut off because the sentence goes on.
    if (!parser.parse(arguments.mid(1)))
        return fail(QStringLiteral("numira-cli %1: %2; try numira-cli %1 --help\n")
                        .arg(name, parser.errorText().chopped(
                                       parser.errorText().endsWith(QLatin1Char('.')) ? 1 : 0)));
    // Answered before the arguments are counted, so "COMMAND --help" works without them.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // The parser names the running program; the command's own synopsis reads better.
        text.replace(
            QRegularExpression(QStringLiteral("^Usage: [^\n]*")),
            QStringLiteral("Usage: numira-cli %1 %2").arg(name, QLatin1String(command.synopsis)));
        out << text;
        out.flush();
        return Done;
    }
    const QStringList positional = parser.positionalArguments();
    // The count must match exactly; this is what lets the commands index args without a test.
    if (positional.size() != command.positional.size())
        return fail(QStringLiteral("numira-cli %1: expected %2, got %3 arguments; try numira-cli "
                                   "%1 --help\n")
                        .arg(name, command.positional.join(QLatin1Char(' ')))
                        .arg(positional.size()));

    Context context{parser, positional, out, err, name};
    try {
        return command.run(context);
    } catch (const FileError& e) {
        // Gives "numira-cli COMMAND: FILE: REASON", where FILE may also be "standard output" or
        // the value of an option that was refused.
        QString message = QStringLiteral("numira-cli %1: %2: %3").arg(name, e.file(), e.reason());
        if (name == QLatin1String("import") || name == QLatin1String("add") ||
            name == QLatin1String("restore"))
            message += QStringLiteral("; nothing was written");
        return fail(message + '\n');
    }
}

} // namespace NumiraCli

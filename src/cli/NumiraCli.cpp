#include "cli/NumiraCli.h"

#include "NumiraVersion.h"
#include "entries/EntrySearch.h"
#include "entries/NameOrder.h"
#include "exchange/EntryReader.h"
#include "exchange/EntryWriter.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/ListFile.h"
#include "exchange/Utf8Text.h"
#include "format/Cp1252.h"
#include "format/FileError.h"
#include "format/ListFormat.h"
#include "storage/ListBackups.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace NumiraCli {
namespace {

constexpr qsizetype BlockBytes = 1 << 20;
const QString StandardOutput = QStringLiteral("standard output");

// Output in blocks; a failed write is a FileError like any other.
class Printer
{
public:
    explicit Printer(QIODevice& device) : device_(device) {}
    ~Printer()
    {
        try {
            flush();
        } catch (const FileError&) {
            // Reported by the flush that the command itself makes at its end.
        }
    }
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
        qsizetype done = 0;
        while (done < block_.size()) {
            const qint64 n = device_.write(block_.constData() + done, block_.size() - done);
            if (n <= 0) {
                block_.clear();
                throw FileError(StandardOutput,
                                QStringLiteral("Cannot write (%1)").arg(device_.errorString()));
            }
            done += qsizetype(n);
        }
        block_.resize(0);
    }

private:
    QIODevice& device_;
    QByteArray block_;
};

// A device whose writes go to a printer, for the writers of the open formats.
class PrinterDevice : public QIODevice
{
public:
    explicit PrinterDevice(Printer& printer) : printer_(printer) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        printer_ << QByteArrayView(data, length);
        return length;
    }

private:
    Printer& printer_;
};

struct Context
{
    QCommandLineParser& parser;
    QStringList args; // the positional arguments
    Printer& out;
    Printer& err;
    QString command;
};

struct Command
{
    const char* name;
    const char* synopsis;    // the arguments, after the command's name
    const char* description; // one line
    std::function<void(QCommandLineParser&)> options;
    QStringList positional;
    int (*run)(Context&);
};

// A list that the window would open; a file without the identifier is refused here,
// since the window would show nothing of it.
ListFileReader& openList(std::optional<ListFileReader>& reader, const QString& path)
{
    reader.emplace(path);
    if (!reader->identifierRight())
        throw FileError(path, QStringLiteral("Not a list: the file does not begin with \"NRQ\""));
    return *reader;
}

bool nameOrder(QByteArrayView a, QByteArrayView b)
{
    return NameOrder::compare(a, b) < 0;
}

// Text of the command line as list text; nothing when the code page cannot hold it.
std::optional<QByteArray> listTextOf(const QString& text)
{
    return Cp1252::encode(text);
}

// The names in the window's order, one a line.
void printNames(Printer& out, std::vector<QByteArrayView>& names)
{
    std::stable_sort(names.begin(), names.end(), nameOrder);
    for (const QByteArrayView name : names) {
        out.listText(name);
        out << '\n';
    }
    out.flush();
}

int runList(Context& c)
{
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
    out << label.leftJustified(Width);
    // Each line of a serial on a line of its own, under the first.
    qsizetype from = 0;
    for (;;) {
        qsizetype at = text.indexOf('\n', from);
        const qsizetype end = at < 0 ? text.size() : at;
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
    const std::optional<QByteArray> wanted = listTextOf(c.args[1]);
    const QByteArray upper = wanted ? Cp1252::toUpper(*wanted) : QByteArray();
    const bool json = c.parser.isSet(QStringLiteral("json"));
    std::vector<ListFileReader::Entry> found;
    list.forEach([&](const ListFileReader::Entry& e) {
        if (wanted && e.name.size() == upper.size() && Cp1252::toUpper(e.name) == upper)
            found.push_back(e);
    });
    if (json) {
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
            for (std::size_t f = 0; f < std::max<std::size_t>(4, fields.size()); ++f)
                printField(c.out,
                           f < 4 ? labels[qsizetype(f)] : QStringLiteral("Field %1:").arg(f + 1),
                           f < fields.size() ? fields[f] : QByteArrayView());
        }
    }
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
    const QByteArray needle = text ? Cp1252::toUpper(*text) : QByteArray();
    const bool allFields = c.parser.isSet(QStringLiteral("all-fields"));
    std::vector<QByteArrayView> names;
    if (!needle.isEmpty()) {
        list.forEach([&](const ListFileReader::Entry& e) {
            bool match = EntrySearch::contains(e.name, needle);
            // Every field, those after the fourth too, as the window's "All fields" does.
            for (std::size_t f = 0; allFields && !match && f < e.fields.size(); ++f)
                match = EntrySearch::contains(e.fields[f], needle);
            if (match)
                names.push_back(e.name);
        });
    }
    printNames(c.out, names);
    return names.empty() ? NotFound : Done;
}

int runCheck(Context& c)
{
    ListFileReader list(c.args[0]);
    qint64 entries = 0;
    list.forEach([&](const ListFileReader::Entry&) { ++entries; });
    const auto damage = list.damage();
    for (const auto& d : damage)
        c.out << QStringLiteral("%1: %2\n").arg(d.offset).arg(d.text);
    if (damage.empty())
        c.out << QStringLiteral("%1: sound, %2 entries\n").arg(c.args[0]).arg(entries);
    else
        c.out << QStringLiteral("%1: damaged, %2 entries, %3 problems\n")
                     .arg(c.args[0])
                     .arg(entries)
                     .arg(damage.size());
    c.out.flush();
    return damage.empty() ? Done : Damaged;
}

std::optional<EntryWriter::Format> formatOption(Context& c, const QString& fallbackPath)
{
    if (c.parser.isSet(QStringLiteral("format"))) {
        const QString name = c.parser.value(QStringLiteral("format"));
        const auto format = ExchangeFormat::named(name);
        if (!format)
            throw FileError(name, QStringLiteral("Unknown format: use csv or json"));
        return format;
    }
    return ExchangeFormat::ofPath(fallbackPath);
}

int runExport(Context& c)
{
    const QString outPath = c.parser.value(QStringLiteral("output"));
    const bool toFile = !outPath.isEmpty() && outPath != QLatin1String("-");
    const auto format = formatOption(c, toFile ? outPath : QString());
    if (!format) {
        c.err << QStringLiteral("numira-cli export: say --format csv or --format json\n");
        return Failed;
    }
    std::optional<ListFileReader> reader;
    ListFileReader& list = openList(reader, c.args[0]);
    const auto writeAll = [&](QIODevice& device, const QString& name) {
        const auto writer = EntryWriter::create(*format, device, name);
        list.forEach([&](const ListFileReader::Entry& e) { writer->write(e.name, e.fields); });
        writer->finish();
    };
    if (!toFile) {
        PrinterDevice device(c.out);
        writeAll(device, StandardOutput);
        c.out.flush();
        return Done;
    }
    QSaveFile file(outPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw FileError(outPath,
                        QStringLiteral("Cannot create the file (%1)").arg(file.errorString()));
    try {
        writeAll(file, outPath);
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw FileError(outPath,
                        QStringLiteral("Cannot replace the file (%1)").arg(file.errorString()));
    return Done;
}

int runImport(Context& c)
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
            if (!probe.open(QIODevice::ReadOnly))
                throw FileError(
                    source,
                    QStringLiteral("Cannot open the file to import (%1)").arg(probe.errorString()));
            listFile = probe.read(3) == ListFormat::Identifier;
            if (!listFile) {
                c.err << QStringLiteral("numira-cli import: cannot tell the format of %1: name it "
                                        "*.csv or *.json, or say --format\n")
                             .arg(source);
                return Failed;
            }
        }
    }
    ListFileAppender appender(target);
    if (listFile) {
        std::optional<ListFileReader> other;
        appender.addList(openList(other, source));
    } else {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw FileError(
                source,
                QStringLiteral("Cannot open the file to import (%1)").arg(in.errorString()));
        const auto add = [&](const ExchangeEntry& e) { appender.add(e); };
        if (*format == EntryWriter::Format::Csv)
            EntryReader::readCsv(in, source, add);
        else
            EntryReader::readJson(in, source, add);
    }
    const qint64 added = appender.commit();
    c.out << QStringLiteral("%1 entries added to %2\n").arg(added).arg(target);
    c.out.flush();
    return Done;
}

int runAdd(Context& c)
{
    const QString optionNames[] = {QStringLiteral("program"), QStringLiteral("serial"),
                                   QStringLiteral("company"), QStringLiteral("os"),
                                   QStringLiteral("version")};
    if (!c.parser.isSet(optionNames[0])) {
        c.err << QStringLiteral("numira-cli add: --program is required\n");
        return Failed;
    }
    std::vector<QByteArray> texts;
    for (const QString& option : optionNames) {
        QString text = c.parser.value(option);
        // Lines of a serial end in CR LF in a list, as the window writes them.
        if (option == optionNames[1])
            text.replace(QRegularExpression(QStringLiteral("\r?\n")), QStringLiteral("\r\n"));
        QString refused;
        const auto bytes = Cp1252::encodeListText(text, &refused);
        if (!bytes) {
            const auto asBytes = Cp1252::encode(refused);
            const bool separator =
                asBytes && asBytes->size() == 1 && ListFormat::isSeparator(asBytes->at(0));
            c.err << QStringLiteral("numira-cli add: --%1: \"%2\" %3\n")
                         .arg(option, refused,
                              separator ? QStringLiteral("separates names and fields in a list "
                                                         "and cannot be stored")
                                        : QStringLiteral("cannot be stored in a list "
                                                         "(Windows-1252 text)"));
            return Failed;
        }
        texts.push_back(*bytes);
    }
    ListFileAppender appender(c.args[0]);
    const std::vector<QByteArrayView> fields(texts.begin() + 1, texts.end());
    appender.add(texts[0], fields);
    appender.commit();
    c.out << QStringLiteral("Added \"%1\" to %2\n").arg(c.parser.value(optionNames[0]), c.args[0]);
    c.out.flush();
    return Done;
}

// Where the list's versions are and how many are kept, from the options.
BackupSettings backupSettings(Context& c)
{
    BackupSettings settings;
    settings.folder = c.parser.value(QStringLiteral("backup-folder"));
    if (c.parser.isSet(QStringLiteral("keep"))) {
        bool ok = false;
        settings.count = c.parser.value(QStringLiteral("keep")).toInt(&ok);
        if (!ok || settings.count < 0)
            throw FileError(c.parser.value(QStringLiteral("keep")),
                            QStringLiteral("--keep takes a number of versions, 0 or more"));
    }
    return settings;
}

int runBackups(Context& c)
{
    const auto backups = ListBackups::list(c.args[0], backupSettings(c));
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
    const BackupSettings settings = backupSettings(c);
    const QString backup = ListBackups::find(c.args[0], c.args[1], settings);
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
    return QCommandLineOption({QStringLiteral("f"), QStringLiteral("format")},
                              QStringLiteral("The file's format: %1.").arg(values),
                              QStringLiteral("format"));
}

const std::vector<Command>& commands()
{
    static const std::vector<Command> all{
        {"list",
         "LIST",
         "Print the names of a list in the window's order, one a line.",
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
         "Print the names that contain TEXT (letter case aside), in the window's order.",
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
         "Report each kind of damage with its byte offset.\n"
         "Exit status 0 when sound, 1 when damaged, 2 when unreadable.",
         [](QCommandLineParser&) {},
         {QStringLiteral("LIST")},
         runCheck},
        {"export",
         "LIST --format csv|json [-o OUT]",
         "Write the entries as CSV or JSON (UTF-8), to standard output or a file.",
         [](QCommandLineParser& p) {
             p.addOption(formatOptionFor(QStringLiteral("csv or json (by default the output "
                                                        "file's extension)")));
             p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                          QStringLiteral("Write to this file, replacing it when complete."),
                          QStringLiteral("file")});
         },
         {QStringLiteral("LIST")},
         runExport},
        {"import",
         "LIST FILE [--format csv|json|list]",
         "Append the entries of a CSV, JSON or list file to LIST (created when missing).\n"
         "Text a list cannot hold is refused, with its place, and nothing is written.",
         [](QCommandLineParser& p) {
             p.addOption(formatOptionFor(QStringLiteral("csv, json or list (by default the "
                                                        "file's extension, or its first bytes)")));
         },
         {QStringLiteral("LIST"), QStringLiteral("FILE")},
         runImport},
        {"add",
         "LIST --program P [--serial S] [--company C] [--os O] [--version V]",
         "Append one entry to LIST (created when missing).",
         [](QCommandLineParser& p) {
             p.addOption({QStringLiteral("program"), QStringLiteral("The program's name."),
                          QStringLiteral("P")});
             p.addOption({QStringLiteral("serial"),
                          QStringLiteral("The serial; line breaks separate its lines."),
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
    return QStringLiteral("A CSV, JSON or list file.");
}

QString generalHelp()
{
    QString text = QStringLiteral(
        "Usage: numira-cli COMMAND [OPTIONS] ARGUMENTS\n"
        "Reads, checks, exports and extends Numira lists (.nrq files). Names and fields are\n"
        "printed as UTF-8; lists read exactly as the Numira window reads them.\n\nCommands:\n");
    for (const Command& c : commands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.synopsis),
                         QString::fromLatin1(c.description)
                             .replace(QLatin1Char('\n'), QLatin1String("\n      ")));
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
    Printer out(outDevice);
    Printer err(errDevice);
    const auto fail = [&](const QString& message) {
        err << message;
        try {
            err.flush();
        } catch (const FileError&) {
        }
        return int(Failed);
    };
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

    QCommandLineParser parser;
    parser.setApplicationDescription(QLatin1String(command.description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help."));
    parser.addOption(help);
    command.options(parser);
    for (const QString& p : command.positional)
        parser.addPositionalArgument(p, positionalHelp(p), p);
    if (!parser.parse(arguments.mid(1)))
        return fail(QStringLiteral("numira-cli %1: %2; try numira-cli %1 --help\n")
                        .arg(name, parser.errorText().chopped(
                                       parser.errorText().endsWith(QLatin1Char('.')) ? 1 : 0)));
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
    if (positional.size() != command.positional.size())
        return fail(QStringLiteral("numira-cli %1: expected %2, got %3 arguments; try numira-cli "
                                   "%1 --help\n")
                        .arg(name, command.positional.join(QLatin1Char(' ')))
                        .arg(positional.size()));

    Context context{parser, positional, out, err, name};
    try {
        return command.run(context);
    } catch (const FileError& e) {
        QString message = QStringLiteral("numira-cli %1: %2: %3").arg(name, e.file(), e.reason());
        if (name == QLatin1String("import") || name == QLatin1String("add") ||
            name == QLatin1String("restore"))
            message += QStringLiteral("; nothing was written");
        return fail(message + '\n');
    }
}

} // namespace NumiraCli

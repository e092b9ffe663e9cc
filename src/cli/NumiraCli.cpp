/*
 * Turns a command line into the run of one command and an exit status. A table holds each
 * command's help, options, arguments and function; run() finds the row by the first argument,
 * builds a parser from it, checks the line, chooses where a passphrase comes from and calls the
 * function with all of this in a Context. The general help is made from the same table, so a new
 * row shows up there by itself. Bad arguments, and a FileError thrown by a command, end as one
 * message on the error device and status 2.
 */
#include "cli/NumiraCli.h"

#include "NumiraVersion.h"
#include "cli/Command.h"
#include "cli/FdPassphrase.h"
#include "cli/commands/Commands.h"
#include "format/FileError.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>
#include <memory>
#include <vector>

namespace NumiraCli {
namespace {

// A row of the command table. The strings are bare pointers to literals, so nothing here owns or
// frees them. The description is read as UTF-8 and may run over several lines; name and synopsis
// are read as Latin-1 and so must stay ASCII.
struct Command
{
    const char* name;
    const char* synopsis;                 // the arguments, after the command's name
    const char* description;              // one line
    void (*options)(QCommandLineParser&); // null: none beyond --help
    // The required arguments in order; run() insists on exactly this many. With {"LIST", "TEXT"}
    // find gets its list as args[0] and its text as args[1].
    QStringList positional;
    int (*run)(Context&);
};

const std::vector<Command>& commands()
{
    // Built on the first call and kept until the program ends, so run() may hold a reference to a
    // row. The order of the rows is the order in the general help.
    static const std::vector<Command> all{
        {"list",
         "LIST",
         "Print the names of a list in the window's order, one a line; a line break in a\n"
         "name is printed as \\n.",
         nullptr,
         {QStringLiteral("LIST")},
         Commands::list},
        {"show",
         "LIST NAME [--json]",
         "Print every entry named NAME (letter case aside) with its fields.",
         Commands::showOptions,
         {QStringLiteral("LIST"), QStringLiteral("NAME")},
         Commands::show},
        {"find",
         "LIST TEXT [--all-fields]",
         "Print the names that contain TEXT (letter case aside), in the window's order;\n"
         "a line break in a name is printed as \\n.",
         Commands::findOptions,
         {QStringLiteral("LIST"), QStringLiteral("TEXT")},
         Commands::find},
        {"check",
         "LIST",
         "Report each kind of damage with its byte offset, and as a note what is no damage\n"
         "(fields after the fourth, which Numira keeps as further fields).\n"
         "Exit status 0 when sound, 1 when damaged, 2 when unreadable.",
         nullptr,
         {QStringLiteral("LIST")},
         Commands::check},
        {"export",
         "LIST --format csv|json|xlsx|ods|xml [-o OUT] [--no-bom]",
         "Write the entries as CSV or JSON (UTF-8), to standard output or a file, or as an\n"
         "XLSX or ODS spreadsheet (every cell text) to a file. CSV starts with a byte-order\n"
         "mark and quotes every field, for spreadsheets. xml is KeePass 2 XML, which a\n"
         "password manager imports: the name as Title, the serial as Password.",
         Commands::exportOptions,
         {QStringLiteral("LIST")},
         Commands::exportList},
        {"import",
         "LIST FILE [--format csv|json|xlsx|ods|xml|list] [--map HEADING=FIELD,...] [--delimiter "
         "C]\n"
         "       [--encoding utf-8|utf-16|cp1252] [--no-header] [--header-row N]\n"
         "       [--sheet NAME] [--skip-incomplete] [--accept-garbled] [--no-backup]",
         "Append the entries of a CSV, JSON, XLSX, ODS, KeePass XML or list file to LIST\n"
         "(created when missing); LIST as it was is kept as a version first, as the window's saves "
         "keep\n"
         "them.\n"
         "Text a list cannot hold is refused, with its place, and nothing is written; so is\n"
         "garbled text (UTF-8 taken for Windows-1252, such as \"BÃ¼cher\") in a CSV file read\n"
         "as Windows-1252, unless --accept-garbled is given. Any other file cannot misread\n"
         "its text: what looks garbled there is kept, and counted.\n"
         "A table's faulty rows are named all at once (up to 20, then their count); rows\n"
         "without a program name are refused so too, unless --skip-incomplete skips them.\n"
         "A CSV file's separator, encoding and header are told from its start, and its\n"
         "columns, as a spreadsheet's, from their headings (Program, Name, Title, Serial,\n"
         "Key, Password, Company, Vendor, OS, Version, ... in English or German); --map\n"
         "names them:\n"
         "  numira-cli import keys.nrq vault.csv --map Title=program,Password=serial\n"
         "  numira-cli import keys.nrq plain.csv --no-header --map 1=program,2=serial",
         Commands::importOptions,
         {QStringLiteral("LIST"), QStringLiteral("FILE")},
         Commands::import},
        {"add",
         "LIST --program P [--serial S] [--company C] [--os O] [--version V] [--no-backup]",
         "Append one entry to LIST (created when missing); LIST as it was is kept as a version\n"
         "first, as the window's saves keep them.",
         Commands::addOptions,
         {QStringLiteral("LIST")},
         Commands::add},
        {"backups",
         "LIST [--backup-folder FOLDER]",
         "Print the kept versions of LIST, newest first: date, size, entries (? when the\n"
         "version cannot be read) and file. Exit status 1 when there are none.",
         addBackupFolderOption,
         {QStringLiteral("LIST")},
         Commands::backups},
        {"lock",
         "LIST [--to KEY]... [--keep]",
         "Write LIST locked as LIST.gpg, an OpenPGP message that gpg -d opens anywhere:\n"
         "with a passphrase (asked by GnuPG's pinentry, or read from --passphrase-fd), or to\n"
         "the OpenPGP keys named by --to. LIST is removed unless --keep is given; versions\n"
         "kept before stay as they are. A locked LIST is locked anew in place.",
         Commands::lockOptions,
         {QStringLiteral("LIST")},
         Commands::lock},
        {"unlock",
         "LIST.gpg [--keep]",
         "Write a locked list as a plain one beside it (the name without .gpg), which anyone\n"
         "who can read the folder can read. LIST.gpg is removed unless --keep is given.",
         Commands::unlockOptions,
         {QStringLiteral("LIST")},
         Commands::unlock},
        {"restore",
         "LIST BACKUP [--backup-folder FOLDER] [--keep N] [--no-backup]",
         "Put a kept version back as LIST, or the file a killed save left beside it; LIST as\n"
         "it was is kept as a version first.",
         addBackupOptions,
         {QStringLiteral("LIST"), QStringLiteral("BACKUP")},
         Commands::restore},
    };
    return all;
}

// Keyed by the argument's name in the table, so commands that share a name share its text. FILE is
// the one name that reaches the last line; a new name needs a branch of its own, or it is
// described as a file to import.
QString positionalHelp(const QString& name)
{
    if (name == QLatin1String("LIST"))
        return QStringLiteral("A list file (.nrq), or a locked one (.nrq.gpg).");
    if (name == QLatin1String("NAME"))
        return QStringLiteral("A program name.");
    if (name == QLatin1String("TEXT"))
        return QStringLiteral("The text to look for.");
    if (name == QLatin1String("BACKUP"))
        return QStringLiteral("A kept version: its file, or its name as backups prints it.");
    return QStringLiteral("A CSV, JSON, XLSX, ODS, KeePass XML or list file.");
}

QString generalHelp()
{
    QString text = QStringLiteral(
        "Usage: numira-cli COMMAND [OPTIONS] ARGUMENTS\n"
        "Reads, checks, exports and extends Numira lists (.nrq files). Names and fields are\n"
        "printed as UTF-8; lists read exactly as the Numira window reads them. A list or a\n"
        "file to import may be a regular file or a named pipe. A locked list (.nrq.gpg) is\n"
        "read and written locked; GnuPG asks for its passphrase, or --passphrase-fd N reads\n"
        "it from descriptor N (never give it as an argument).\n\nCommands:\n");
    // Line breaks inside a description get six spaces after them, so that its further lines stand
    // under the first, which the pattern indents by the same six.
    for (const Command& c : commands())
        text += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.synopsis),
                         QString::fromUtf8(c.description)
                             .replace(QLatin1Char('\n'), QLatin1String("\n      ")));
    text += QStringLiteral(
        "\nOptions:\n  -h, --help     Print this help; a command's with help COMMAND or COMMAND "
        "--help.\n"
        "  -v, --version  Print the version.\n\n"
        "Exit status: 0 done; 1 nothing found (show, find, backups) or damage found (check); 2 an "
        "error.\n");
    return text;
}

} // namespace

// Checks go from the outside in: the general options, the command's name, its options, its help,
// the number of its arguments, the descriptor; only then does the command run. The rewriting below
// turns "numira-cli help add" into "numira-cli add --help", while "help" alone has too few words
// for it and reaches the general help. An unknown name after help thus fails like any unknown
// command.
int run(const QStringList& given, QIODevice& outDevice, QIODevice& errDevice)
{
    // "help COMMAND" is "COMMAND --help".
    const QStringList arguments = given.size() > 2 && given[1] == QLatin1String("help")
                                      ? QStringList{given[0], given[2], QStringLiteral("--help")}
                                      : given;
    // Both printers hold text back in blocks, and their destructors flush what is left on every
    // return. That flush drops a write error, so output whose failure matters is flushed by hand
    // before returning.
    Printer out(outDevice);
    Printer err(errDevice);
    // Ends a run that failed: the message goes out at once and the status is 2. When even the
    // error device cannot be written there is nowhere left to report it, so that error is dropped
    // and the status alone tells.
    const auto fail = [&](const QString& message) {
        err << message;
        try {
            err.flush();
        } catch (const FileError&) {
        }
        return int(Failed);
    };
    // value(1) gives an empty string when there is no such argument, so a bare "numira-cli" and an
    // empty first argument are both a missing command. The help then goes to the error device with
    // status 2, unlike help that was asked for.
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
    parser.setApplicationDescription(QString::fromUtf8(command.description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this help."));
    parser.addOption(help);
    if (command.options)
        command.options(parser);
    const QCommandLineOption passphraseFd(
        QStringLiteral("passphrase-fd"),
        QStringLiteral("Read a locked list's passphrase from descriptor N (one line), for "
                       "scripts; else GnuPG's pinentry asks."),
        QStringLiteral("N"));
    // Added for every command, so that a command may ask the parser about it, as backups does,
    // without declaring it itself.
    parser.addOption(passphraseFd);
    // This only feeds the help text: the parser does not enforce positional arguments, which is
    // why they are counted further down.
    for (const QString& p : command.positional)
        parser.addPositionalArgument(p, positionalHelp(p), p);
    // The parser skips the first string as the program's name. With mid(1) that is the command, so
    // "numira-cli find a.nrq x" leaves "a.nrq" and "x" as positional arguments. parse() returns
    // false on an error, where process() would end the program itself. The error's closing full
    // stop is cut off because the sentence goes on.
    if (!parser.parse(arguments.mid(1)))
        return fail(QStringLiteral("numira-cli %1: %2; try numira-cli %1 --help\n")
                        .arg(name, parser.errorText().chopped(
                                       parser.errorText().endsWith(QLatin1Char('.')) ? 1 : 0)));
    // Asked before the arguments are counted, so that "find --help" works without a list. An
    // unknown option beside it still fails above.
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
    // Too many are refused like too few: "find a.nrq" gives "expected LIST TEXT, got 1 arguments".
    if (positional.size() != command.positional.size())
        return fail(QStringLiteral("numira-cli %1: expected %2, got %3 arguments; try numira-cli "
                                   "%1 --help\n")
                        .arg(name, command.positional.join(QLatin1Char(' ')))
                        .arg(positional.size()));

    std::unique_ptr<PassphraseSource> unlock;
    if (parser.isSet(passphraseFd)) {
        bool ok = false;
        // Text that is no number and negative numbers are refused here. Whether the descriptor can
        // be read shows only when a passphrase is first asked for.
        const int fd = parser.value(passphraseFd).toInt(&ok);
        if (!ok || fd < 0)
            return fail(QStringLiteral("numira-cli %1: --passphrase-fd takes a descriptor "
                                       "number\n")
                            .arg(name));
        unlock = std::make_unique<FdPassphrase>(fd);
    } else {
        unlock = std::make_unique<AgentPinentry>();
    }
    // The command works on this function's own parser, printers and passphrase source, all
    // declared before the context and so alive until the command has returned.
    Context context{parser, positional, out, err, *unlock, name};
    // A command returns a status for what it reports itself and throws FileError for a file or
    // output that fails, so commands need no handler of their own for that.
    try {
        return command.run(context);
    } catch (const FileError& e) {
        // One arg() call fills all three places in a single pass, so a file name that contains
        // "%3" is printed as it is. Chained calls would fill it in.
        QString message = QStringLiteral("numira-cli %1: %2: %3").arg(name, e.file(), e.reason());
        if (name == QLatin1String("import") || name == QLatin1String("add") ||
            name == QLatin1String("restore") || name == QLatin1String("lock") ||
            name == QLatin1String("unlock"))
            message += QStringLiteral("; nothing was written");
        return fail(message + '\n');
    }
}

} // namespace NumiraCli

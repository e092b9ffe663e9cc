/*
 * Turns the command line into a Result and leaves printing and ending the program to the caller.
 * Help is looked at first, then the version, then errors, so a request for help is answered even
 * beside a mistake. report() writes what parse() prepared and passes the exit status on.
 */
#include "app/ProgramOptions.h"

#include "NumiraVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace ProgramOptions {

Result parse(const QStringList& arguments, Stage stage)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "ProgramOptions", "Keeps a register of software registration details."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("ProgramOptions",
                                                              "Print this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QCoreApplication::translate("ProgramOptions",
                                                                 "Print the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("list"),
        QCoreApplication::translate("ProgramOptions", "The list file (.nrq) to open."),
        QStringLiteral("[list]"));

    Result result;
    // A failure is only noted here, since help and version come first: `--bogus --help` prints the
    // help and ends with status 0.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help)) {
        result.exit = true;
        // Without the multiline option ^ matches just the start of the text and [^\n]* stops at
        // the line's end, so only the usage line is replaced.
        result.output = parser.helpText().replace(
            QRegularExpression(QStringLiteral("^Usage: [^\n]*")),
            QStringLiteral("Usage: numira [options] [list]"));
        return result;
    }
    if (parser.isSet(version)) {
        result.exit = true;
        result.output = QStringLiteral("Numira %1\n").arg(QLatin1String(Numira::Version));
        return result;
    }
    // Before the toolkit has taken its own options, an option unknown here may be one of them.
    if (!parsed && stage == Stage::AfterToolkit) {
        result.exit = true;
        result.status = 2;
        result.errors = QStringLiteral("numira: %1\nTry numira --help.\n").arg(parser.errorText());
        return result;
    }
    // Before the toolkit this can also hold the value of one of its options, such as "offscreen"
    // from `-platform offscreen`.
    result.lists = parser.positionalArguments();
    return result;
}

int report(const Result& result)
{
    std::fputs(result.output.toLocal8Bit().constData(), stdout);
    std::fputs(result.errors.toLocal8Bit().constData(), stderr);
    return result.status;
}

} // namespace ProgramOptions

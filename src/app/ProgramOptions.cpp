/*
 * Works out from the command line and environment whether the program goes on, ends at once, or
 * opens a list. parse() only fills in a Result and neither prints nor quits; report() does the
 * printing and hands back the status. The checks run in a fixed order, and the first that ends the
 * program decides: help, version, missing display, unknown option. What passes them all yields the
 * positional arguments.
 */
#include "app/ProgramOptions.h"

#include "NumiraVersion.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>

namespace {
// The platforms the toolkit will try, from -platform, else QT_QPA_PLATFORM ("a;b" tries
// a, then b); empty: the desktop's own.
QStringList platformsOf(const QStringList& arguments, const QProcessEnvironment& environment)
{
    // Starts after the program's path and stops one short of the end, so a last argument
    // "-platform" with no value is passed over. The part after a colon is dropped:
    // "offscreen:size=1" gives "offscreen".
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1String("-platform") ||
            arguments[i] == QLatin1String("--platform"))
            return {arguments[i + 1].section(QLatin1Char(':'), 0, 0)};
    QStringList platforms;
    // "wayland;xcb:opt" gives wayland, then xcb; an unset variable gives an empty list.
    for (const QString& p : environment.value(QStringLiteral("QT_QPA_PLATFORM"))
                                .split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms << p.section(QLatin1Char(':'), 0, 0);
    return platforms;
}

// Whether the toolkit can show a window on one of the platforms it will try.
bool hasDisplay(const QStringList& arguments, const QProcessEnvironment& environment)
{
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    const QStringList platforms = platformsOf(arguments, environment);
    if (platforms.isEmpty())
        return x11 || wayland;
    // One usable platform is enough. With "xcb;offscreen" and no DISPLAY, xcb is passed over and
    // offscreen gives true; with "xcb" alone the answer is false even if WAYLAND_DISPLAY is set.
    for (const QString& p : platforms) {
        if (p == QLatin1String("xcb")) {
            if (x11)
                return true;
        } else if (p.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return true;
        } else {
            return true; // offscreen, vnc, the frame buffer...: no session needed
        }
    }
    return false;
}
} // namespace

namespace ProgramOptions {

Result parse(const QStringList& arguments, Stage stage, const QProcessEnvironment& environment)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "ProgramOptions", "Keeps a register of software registration details."));
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("ProgramOptions", "Print this help and exit."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        QCoreApplication::translate("ProgramOptions", "Print the version and exit."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("list"),
        QCoreApplication::translate("ProgramOptions", "The list file (.nrq) to open."),
        QStringLiteral("[list]"));

    Result result;
    // A failed parse still records the options it knows, so the result is kept for later: "--help
    // --bogus" prints the help and ends with status 0.
    const bool parsed = parser.parse(arguments);
    if (parser.isSet(help)) {
        result.exit = true;
        // Without the multiline option, ^ matches only at the very start of the text, so just the
        // first line is replaced.
        result.output =
            parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: [^\n]*")),
                                      QStringLiteral("Usage: numira [options] [list]"));
        return result;
    }
    if (parser.isSet(version)) {
        result.exit = true;
        result.output = QStringLiteral("Numira %1\n").arg(QLatin1String(Numira::Version));
        return result;
    }
    // Comes after help and version, which must work without a display.
    if (stage == Stage::BeforeToolkit && !hasDisplay(arguments, environment)) {
        result.exit = true;
        result.status = 2;
        result.errors = QStringLiteral(
            "numira: needs a graphical session, and there is none here (no DISPLAY or "
            "WAYLAND_DISPLAY for it); without one, run it as: xvfb-run -a numira [list]\n");
        return result;
    }
    // Before the toolkit has taken its own options, an option unknown here may be one of them.
    if (!parsed && stage == Stage::AfterToolkit) {
        result.exit = true;
        result.status = 2;
        result.errors = QStringLiteral("numira: %1\nTry numira --help.\n").arg(parser.errorText());
        return result;
    }
    // Before the toolkit has taken its options, their values count as positional: "numira
    // -platform offscreen a.nrq" gives "offscreen" and "a.nrq" here. Only the later stage's list
    // is free of them.
    result.lists = parser.positionalArguments();
    return result;
}

int report(const Result& result)
{
    // An empty string writes nothing, so a Result that does not end the program can be reported
    // too.
    std::fputs(result.output.toLocal8Bit().constData(), stdout);
    std::fputs(result.errors.toLocal8Bit().constData(), stderr);
    return result.status;
}

} // namespace ProgramOptions

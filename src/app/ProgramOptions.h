#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program's own command line: --help and --version print and end the program, an
// unknown option ends it with a message and a non-zero status, and the one optional
// argument is the list to open. Parsed twice: before the toolkit exists, so that --help
// and --version need no display, and after it has taken its own options (-platform,
// -style...), when anything left that is unknown is an error. Before the toolkit, a
// start that no display can show ends too, with one line that says how to run it
// without a desktop and status 2, where the toolkit would abort.
namespace ProgramOptions {
enum class Stage { BeforeToolkit, AfterToolkit };

struct Result
{
    bool exit = false; // the program ends at once with `status`
    int status = 0;
    QString output;    // for standard output
    QString errors;    // for standard error
    QStringList lists; // the arguments after the options: the list to open first
};

// `arguments` as the program received them, the program's own path first; `environment`
// tells whether there is a display (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM).
Result parse(const QStringList& arguments, Stage stage,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
// Prints a result's output and errors and returns its status.
int report(const Result& result);
} // namespace ProgramOptions

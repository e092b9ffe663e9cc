/*
 * Starts the window program. The options are parsed twice: from argv before QApplication exists,
 * so that an early result exits without it, and again from QApplication's arguments once the
 * translation is installed.
 */
#include "app/AppEnvironment.h"
#include "app/AppTranslation.h"
#include "app/ProgramOptions.h"
#include "app/TForm1.h"
#include "dialogs/WindowPrompts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    using namespace ProgramOptions;
    if (const Result early = parse(QStringList(argv, argv + argc), Stage::BeforeToolkit); early.exit)
        return report(early);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numira"));
    AppTranslation::install(app);
    const Result options = parse(QApplication::arguments(), Stage::AfterToolkit);
    if (options.exit)
        return report(options);
    AppEnvironment env = AppEnvironment::fromApplication();
    env.arguments = options.lists;
    WindowPrompts prompts;
    // Declared after env and prompts, so it is destroyed before them.
    TForm1 Form1(env, prompts);
    prompts.setParentWidget(&Form1);
    Form1.show();
    return QApplication::exec();
}

// Opens a list and makes changes of every kind to it without end, the same ones every
// time, and says on standard output when it has opened the list, now and then while an
// import is recorded, and after each change, so that a test can kill it at many moments.
//   ChangeChild PROGRAM_DIR LIST IMPORTED_LIST
#include "KillChild.h"
#include "storage/ChangeSteps.h"

#include <QCoreApplication>

using KillChild::say;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    ListDocument doc(args[1]);
    if (!KillChild::open(doc, args[2]))
        return 1;
    ChangeSteps::Runner runner(doc, args[3], [](int) { say("progress\n"); });
    const auto steps = ChangeSteps::script();
    for (int n = 0;; ++n) {
        runner.run(steps[std::size_t(n) % steps.size()], n);
        say("changed\n");
    }
}

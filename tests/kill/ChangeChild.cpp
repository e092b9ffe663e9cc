// Opens a list and makes changes of every kind to it without end, the same ones every
// time, and says on standard output when it has opened the list, now and then while an
// import is recorded, and after each change, so that a test can kill it at many moments.
//   ChangeChild PROGRAM_DIR LIST IMPORTED_LIST
#include "storage/ChangeSteps.h"

#include <QCoreApplication>

#include <cstring>

#include <unistd.h>

namespace {
void say(const char* line)
{
    // Unbuffered: the test reads each line the moment it is said.
    if (::write(STDOUT_FILENO, line, std::strlen(line)) < 0)
        _exit(3);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    ListDocument doc(args[1]);
    if (!doc.OpenList(args[2]))
        return 1;
    doc.Scan();
    say("opened\n");
    ChangeSteps::Runner runner(doc, args[3], [](int) { say("progress\n"); });
    const auto steps = ChangeSteps::script();
    for (int n = 0;; ++n) {
        runner.run(steps[std::size_t(n) % steps.size()], n);
        say("changed\n");
    }
}

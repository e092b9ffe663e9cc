// Saves one list over and over, in name order ascending and descending by turns, and
// says on standard output when it has opened the list and when each save is done, so
// that a test can kill it at many moments of a save.
//   SaveChild PROGRAM_DIR LIST
#include "storage/ListDocument.h"
#include "storage/ListSaver.h"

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
    if (args.size() != 3)
        return 2;
    ListDocument doc(args[1]);
    if (!doc.OpenList(args[2]))
        return 1;
    doc.Scan();
    say("opened\n");
    for (bool ascending = false;; ascending = !ascending) {
        doc.entryList().sortByName(ascending);
        ListSaver(doc).Save(args[2], [](int) { say("progress\n"); });
        say("saved\n");
    }
}

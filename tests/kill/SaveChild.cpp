// Saves one list over and over, in name order ascending and descending by turns, and
// says on standard output when it has opened the list and when each save is done, so
// that a test can kill it at many moments of a save.
//   SaveChild PROGRAM_DIR LIST
#include "KillChild.h"
#include "storage/ListDocument.h"
#include "storage/ListSaver.h"

#include <QCoreApplication>

using KillChild::say;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    ListDocument doc(args[1]);
    if (!KillChild::open(doc, args[2]))
        return 1;
    for (bool ascending = false;; ascending = !ascending) {
        doc.entryList().sortByName(ascending);
        ListSaver(doc).Save(args[2], [](int) { say("progress\n"); });
        say("saved\n");
    }
}

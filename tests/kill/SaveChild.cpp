// Saves one list over and over, in name order ascending and descending by turns, and
// says on standard output when it has opened the list and when each save is done, so
// that a test can kill it at many moments of a save. Given a step (before-link,
// before-rename, after-rename), the first save kills the child itself at that moment of
// putting the new file in the list's place.
//   SaveChild PROGRAM_DIR LIST [STEP]
#include "KillChild.h"
#include "format/SafeFile.h"
#include "storage/ListDocument.h"
#include "storage/ListSaver.h"

#include <QCoreApplication>

#include <csignal>

using KillChild::say;

namespace {
SafeFile::CommitStep killAt;

void killHere(SafeFile::CommitStep step)
{
    if (step == killAt)
        ::raise(SIGKILL);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 4)
        return 2;
    if (args.size() == 4) {
        const std::pair<QString, SafeFile::CommitStep> steps[] = {
            {QStringLiteral("before-link"), SafeFile::CommitStep::BeforeLink},
            {QStringLiteral("before-rename"), SafeFile::CommitStep::BeforeRename},
            {QStringLiteral("after-rename"), SafeFile::CommitStep::AfterRename}};
        const auto step = std::find_if(std::begin(steps), std::end(steps),
                                       [&](const auto& s) { return s.first == args[3]; });
        if (step == std::end(steps))
            return 2;
        killAt = step->second;
        SafeFile::setCommitObserver(&killHere);
    }
    ListDocument doc(args[1]);
    if (!KillChild::open(doc, args[2]))
        return 1;
    for (bool ascending = false;; ascending = !ascending) {
        doc.entryList().sortByName(ascending);
        ListSaver(doc).Save(args[2], [](int) { say("progress\n"); });
        say("saved\n");
    }
}

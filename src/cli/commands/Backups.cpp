/*
 * Prints one line for each kept version of a list, then notes on what could not be counted. The
 * status is 1 when there are no versions. Locked versions are opened only if a passphrase source
 * is passed on.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"

namespace NumiraCli::Commands {

int backups(Context& c)
{
    // A locked version is opened only with --passphrase-fd: a list of versions asks no
    // pinentry for each of them.
    const bool unlock = c.parser.isSet(QStringLiteral("passphrase-fd"));
    const auto backups =
        ListBackups::list(c.args[0], backupSettings(c), unlock ? &c.unlock : nullptr);
    bool unopened = false;
    for (const auto& b : backups) {
        QString entries;
        // A negative count means that the entries were not counted; the locked flag then tells a
        // version that stayed closed from one that could not be read.
        if (b.entries >= 0)
            entries = QStringLiteral("%1 entries").arg(b.entries);
        else if (b.locked)
            entries = QStringLiteral("locked");
        else
            entries = QStringLiteral("? entries");
        // Remembered for a single note after the table, however many versions stayed locked.
        unopened = unopened || (b.locked && b.entries < 0);
        c.out << QStringLiteral("%1  %2 bytes  %3  %4\n")
                     .arg(b.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     .arg(b.size)
                     .arg(entries, b.path);
    }
    c.out.flush();
    noteNewerLeftover(c, c.args[0]);
    if (unopened)
        c.err << (unlock ? QStringLiteral("numira-cli backups: a version marked locked does not "
                                          "open with that passphrase\n")
                         : QStringLiteral("numira-cli backups: the versions are locked; "
                                          "--passphrase-fd N counts their entries\n"));
    return backups.empty() ? NotFound : Done;
}

} // namespace NumiraCli::Commands

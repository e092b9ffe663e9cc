#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"

namespace NumiraCli::Commands {

int restore(Context& c)
{
    const BackupSettings settings = backupSettings(c);
    const QString backup = ListBackups::find(c.args[0], c.args[1], settings);
    if (backup.isEmpty()) {
        c.err << QStringLiteral("numira-cli restore: no backup \"%1\" of %2; see numira-cli "
                                "backups %2\n")
                     .arg(c.args[1], c.args[0]);
        return Failed;
    }
    ListBackups::putBack(c.args[0], backup, settings);
    c.out << QStringLiteral("Restored %1 from %2\n").arg(c.args[0], backup);
    c.out.flush();
    return Done;
}

} // namespace NumiraCli::Commands

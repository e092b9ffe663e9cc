#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"

namespace NumiraCli::Commands {

int backups(Context& c)
{
    const auto backups = ListBackups::list(c.args[0], backupSettings(c));
    for (const auto& b : backups)
        c.out << QStringLiteral("%1  %2 bytes  %3 entries  %4\n")
                     .arg(b.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     .arg(b.size)
                     .arg(b.entries < 0 ? QStringLiteral("?") : QString::number(b.entries))
                     .arg(b.path);
    c.out.flush();
    return backups.empty() ? NotFound : Done;
}

} // namespace NumiraCli::Commands

/*
 * Looks for a leftover beside the list, asks one question about it and carries out the answer;
 * with no leftover it returns without asking.
 */
#include "app/LeftoverSave.h"

#include "storage/ListBackups.h"
#include "ui/UserPrompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

void LeftoverSave::offer(const QString& listPath, const BackupSettings& settings,
                         UserPrompts& prompts)
{
    const QString leftover = ListBackups::newerLeftover(listPath);
    if (leftover.isEmpty())
        return;
    // The leftover's own modification time, in the user's short date format, tells the user which
    // save is meant.
    const QString when =
        QLocale().toString(QFileInfo(leftover).lastModified(), QLocale::ShortFormat);
    const QString question =
        QCoreApplication::translate("LeftoverSave",
                                    "A save of %1 from %2 was cut off before it replaced the "
                                    "list. The file it wrote is complete: use it as the list "
                                    "(the list as it is now is kept as a version), or remove it?")
            .arg(listPath, when);
    const int answer =
        prompts.askChoice(question, {QCoreApplication::translate("LeftoverSave", "Use it"),
                                     QCoreApplication::translate("LeftoverSave", "Remove it")});
    // The answer is the position in the choices above: 0 uses the file, 1 removes it, and another
    // value leaves it on disk.
    if (answer == 0)
        ListBackups::putBack(listPath, leftover, settings);
    else if (answer == 1)
        QFile::remove(leftover);
}

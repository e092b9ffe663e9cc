/*
 * Walks a list to count its entries, prints each finding with its offset, and closes with a
 * summary line. Only problems make the list damaged; notes are counted apart and leave the status
 * at 0.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"

namespace NumiraCli::Commands {

int check(Context& c)
{
    ListFileReader list(c.args[0], RegularFile::Pipes::Allowed, &c.unlock);
    noteNewerLeftover(c, c.args[0]);
    qint64 entries = 0;
    list.forEach([&](const ListFileReader::Entry&) { ++entries; });
    qint64 problems = 0;
    qint64 notes = 0;
    for (const auto& d : list.damage()) {
        // The condition picks which counter goes up. Two problems and one note among five entries
        // end as "damaged, 5 entries, 2 problems, 1 note" with status 1.
        ++(d.note ? notes : problems);
        c.out << QStringLiteral("%1: %2%3\n")
                     .arg(d.offset)
                     .arg(d.note ? QStringLiteral("note: ") : QString(), d.text);
    }
    QString summary =
        QStringLiteral("%1: %2, %3")
            .arg(c.args[0], problems == 0 ? QStringLiteral("sound") : QStringLiteral("damaged"),
                 counted(entries, "entry", "entries"));
    if (problems > 0)
        summary += QStringLiteral(", ") + counted(problems, "problem", "problems");
    if (notes > 0)
        summary += QStringLiteral(", ") + counted(notes, "note", "notes");
    c.out << summary + QLatin1Char('\n');
    c.out.flush();
    return problems == 0 ? Done : Damaged;
}

} // namespace NumiraCli::Commands

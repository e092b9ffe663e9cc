#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "entries/EditOverlay.h"
#include "entries/EntrySearch.h"
#include "entries/EntryTable.h"

namespace NumiraCli::Commands {

void findOptions(QCommandLineParser& p)
{
    p.addOption({QStringLiteral("all-fields"),
                 QStringLiteral(
                     "Search every field too: serial, company, OS, version and any after them.")});
}

int find(Context& c)
{
    std::optional<ListFileReader> reader;
    ListFileReader& list = openList(c, reader, c.args[0]);
    const std::optional<QByteArray> text = listTextOf(c.args[1]);
    // The window's own search, over the entries as the list holds them: each entry's
    // fields are found from its tag, every field after the fourth too.
    EntryTable table;
    std::vector<EntryId> rows;
    list.forEach([&](const ListFileReader::Entry& e) {
        const qint64 firstField = e.fields.empty() ? 0 : e.nameOffset + e.name.size() + 1;
        rows.push_back(table.add(e.name, firstField));
    });
    std::vector<EntryId> found;
    if (text && c.parser.isSet(QStringLiteral("all-fields")))
        found = EntrySearch::findInAllFields(table, rows, EditOverlay(), list.bytes(), *text);
    else if (text)
        found = EntrySearch::find(table, rows, *text);
    LargeBlocks::Vector<QByteArrayView> names;
    names.reserve(found.size());
    for (const EntryId id : found)
        names.push_back(table.name(id));
    printNames(c.out, names);
    return names.empty() ? NotFound : Done;
}

} // namespace NumiraCli::Commands

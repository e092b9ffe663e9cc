/*
 * Prints the names of a list's entries, gathered first as views that own no text, so the reader is
 * declared outside the loop.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"

namespace NumiraCli::Commands {

int list(Context& c)
{
    std::optional<ListFileReader> reader;
    LargeBlocks::Vector<QByteArrayView> names;
    openList(c, reader, c.args[0]).forEach([&](const ListFileReader::Entry& e) {
        names.push_back(e.name);
    });
    printNames(c.out, names);
    return Done;
}

} // namespace NumiraCli::Commands

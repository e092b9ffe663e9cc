/*
 * Prints every entry whose name matches, letter case aside, as labelled text or as JSON. The
 * matches are gathered before anything is printed. With none, JSON output is still finished
 * properly, and the command then reports NotFound.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "format/Cp1252.h"

#include <algorithm>

namespace NumiraCli::Commands {
namespace {

void printField(Printer& out, const QString& label, QByteArrayView text)
{
    static constexpr int Width = 9; // "Version: "
    out << label.leftJustified(Width);
    // Each line of a serial on a line of its own, under the first.
    qsizetype from = 0;
    for (;;) {
        qsizetype at = text.indexOf('\n', from);
        const qsizetype end = at < 0 ? text.size() : at;
        // Drops the "\r" of a "\r\n" ending: for "A\r\nB" the first pass has end 2 and lineEnd 1
        // and prints "A", the second starts at 3 and prints "B". Testing end > from keeps an empty
        // line or empty text from being indexed.
        const qsizetype lineEnd = end > from && text[end - 1] == '\r' ? end - 1 : end;
        out.listText(text.sliced(from, lineEnd - from));
        out << '\n';
        if (at < 0)
            break;
        from = at + 1;
        out << QByteArrayView(QByteArray(Width, ' '));
    }
}

} // namespace

void showOptions(QCommandLineParser& p)
{
    p.addOption(
        {QStringLiteral("json"), QStringLiteral("Print the entries as JSON, as export does.")});
}

int show(Context& c)
{
    std::optional<ListFileReader> reader;
    ListFileReader& list = openList(c, reader, c.args[0]);
    const std::optional<QByteArray> wanted = listTextOf(c.args[1]);
    const QByteArray upper = wanted ? Cp1252::toUpper(*wanted) : QByteArray();
    const bool json = c.parser.isSet(QStringLiteral("json"));
    std::vector<ListFileReader::Entry> found;
    list.forEach([&](const ListFileReader::Entry& e) {
        // Without a `wanted` text nothing matches. Comparing sizes first spares upper-casing most
        // names, and relies on toUpper keeping the length.
        if (wanted && e.name.size() == upper.size() && Cp1252::toUpper(e.name) == upper)
            found.push_back(e);
    });
    if (json) {
        PrinterDevice device(c.out);
        const auto writer = EntryWriter::create(EntryWriter::Format::Json, device, StandardOutput);
        for (const auto& e : found)
            writer->write(e.name, e.fields);
        writer->finish();
    } else {
        static const QStringList labels{QStringLiteral("Serial:"), QStringLiteral("Company:"),
                                        QStringLiteral("OS:"), QStringLiteral("Version:")};
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i > 0)
                c.out << '\n';
            printField(c.out, QStringLiteral("Program:"), found[i].name);
            const auto& fields = found[i].fields;
            // At least the four labelled fields are printed, empty where the entry has fewer;
            // index 4 is then labelled "Field 5:".
            for (std::size_t f = 0; f < std::max<std::size_t>(4, fields.size()); ++f)
                printField(c.out,
                           f < 4 ? labels[qsizetype(f)] : QStringLiteral("Field %1:").arg(f + 1),
                           f < fields.size() ? fields[f] : QByteArrayView());
        }
    }
    c.out.flush();
    if (found.empty()) {
        c.err << QStringLiteral("numira-cli show: no entry named \"%1\" in %2\n")
                     .arg(c.args[1], c.args[0]);
        return NotFound;
    }
    return Done;
}

} // namespace NumiraCli::Commands

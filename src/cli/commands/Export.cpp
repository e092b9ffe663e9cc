#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "format/SafeFile.h"

#include <QFileInfo>

namespace NumiraCli::Commands {
namespace {

// How open a new file made from a list may be: no more than the list.
QFileDevice::Permissions newFileLimitFrom(const ListFileReader& list)
{
    const QFileDevice::Permissions listPermissions = QFileInfo(list.path()).permissions();
    return listPermissions == QFileDevice::Permissions() ? SafeFile::anyPermissions()
                                                         : listPermissions;
}

} // namespace

void exportOptions(QCommandLineParser& p)
{
    p.addOption(formatOptionFor(
        QStringLiteral("csv, json or xlsx (by default the output file's extension)")));
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("Write to this file, replacing it when complete."),
                 QStringLiteral("file")});
    p.addOption(
        {QStringLiteral("no-bom"), QStringLiteral("Write CSV without the UTF-8 byte-order mark.")});
}

int exportList(Context& c)
{
    const QString outPath = c.parser.value(QStringLiteral("output"));
    const bool toFile = !outPath.isEmpty() && outPath != QLatin1String("-");
    const auto format = formatOption(c, toFile ? outPath : QString());
    if (!format) {
        c.err << QStringLiteral("numira-cli export: say --format csv, json or xlsx\n");
        return Failed;
    }
    if (*format == EntryWriter::Format::Xlsx && !toFile) {
        c.err << QStringLiteral(
            "numira-cli export: an XLSX workbook goes to a file: say -o FILE\n");
        return Failed;
    }
    std::optional<ListFileReader> reader;
    ListFileReader& list = openList(reader, c.args[0]);
    const auto writeEntries = [&](EntrySink& writer) {
        list.forEach([&](const ListFileReader::Entry& e) { writer.write(e.name, e.fields); });
        writer.finish();
    };
    const bool byteOrderMark = !c.parser.isSet(QStringLiteral("no-bom"));
    const auto writeAll = [&](QIODevice& device, const QString& name) {
        writeEntries(*EntryWriter::create(*format, device, name, byteOrderMark));
    };
    if (!toFile) {
        PrinterDevice device(c.out);
        writeAll(device, StandardOutput);
        c.out.flush();
        return Done;
    }
    // A new file is no more open than the list its serials come from.
    SafeFile file(outPath, newFileLimitFrom(list));
    writeAll(file.device(), outPath);
    file.commit();
    return Done;
}

} // namespace NumiraCli::Commands

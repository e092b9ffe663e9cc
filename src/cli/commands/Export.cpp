/*
 * Writes a list's entries in another format to standard output, a plain file or a locked file. The
 * target is settled first, since the format may follow from its name and spreadsheets need a file.
 * One lambda then feeds the entries to a writer on whatever device the target offers, so the three
 * ways out differ only in how that device is opened and completed.
 */
#include "cli/commands/Commands.h"

#include "cli/NumiraCli.h"
#include "exchange/LockedExport.h"
#include "exchange/SheetSource.h"
#include "format/FileError.h"
#include "format/LockedFile.h"
#include "format/SafeFile.h"

#include <QFile>

namespace NumiraCli::Commands {
void exportOptions(QCommandLineParser& p)
{
    p.addOption(formatOptionFor(QStringLiteral(
        "csv, json, xlsx, ods or xml (KeePass XML; by default the output file's extension)")));
    p.addOption({{QStringLiteral("o"), QStringLiteral("output")},
                 QStringLiteral("Write to this file, replacing it when complete."),
                 QStringLiteral("file")});
    p.addOption(
        {QStringLiteral("no-bom"), QStringLiteral("Write CSV without the UTF-8 byte-order mark.")});
}

int exportList(Context& c)
{
    const QString outPath = c.parser.value(QStringLiteral("output"));
    // Without -o, and with "-o -", the entries go to standard output.
    const bool toFile = !outPath.isEmpty() && outPath != QLatin1String("-");
    // OUT.csv.gpg is OUT.csv locked.
    const bool lockedOut = toFile && LockedExport::wanted(outPath);
    // The format is told from the name without its lock ending, so "out.csv.gpg" counts as
    // "out.csv". Standard output has no name to tell it from, so an empty one is passed.
    const auto format = formatOption(c, toFile ? LockedFile::plainName(outPath) : QString());
    if (!format) {
        c.err << QStringLiteral("numira-cli export: say --format csv, json, xlsx, ods or xml\n");
        return Failed;
    }
    if (SheetSource::isSheet(*format) && !toFile) {
        c.err << QStringLiteral(
                     "numira-cli export: an %1 spreadsheet goes to a file: say -o FILE\n")
                     .arg(*format == EntryWriter::Format::Ods ? QStringLiteral("ODS")
                                                              : QStringLiteral("XLSX"));
        return Failed;
    }
    std::optional<ListFileReader> reader;
    ListFileReader& list = openList(c, reader, c.args[0]);
    const auto writeEntries = [&](EntrySink& writer) {
        list.forEach([&](const ListFileReader::Entry& e) { writer.write(e.name, e.fields); });
        writer.finish();
    };
    const bool byteOrderMark = !c.parser.isSet(QStringLiteral("no-bom"));
    const auto writeAll = [&](QIODevice& device, const QString& name) {
        writeEntries(*EntryWriter::create(*format, device, name, byteOrderMark));
    };
    if (list.lock().isLocked() && !lockedOut)
        c.err << QStringLiteral("numira-cli export: %1 (name it *.gpg to lock it too)\n")
                     .arg(LockedExport::warning(list.path(), toFile ? outPath : StandardOutput));
    if (!toFile) {
        // The warning would otherwise wait in its block until the run ends, after all the entries.
        c.err.flush();
        PrinterDevice device(c.out);
        writeAll(device, StandardOutput);
        // Flushed here because a failure still throws from this call; the printer's destructor
        // would swallow it.
        c.out.flush();
        return Done;
    }
    if (lockedOut) {
        // Locked as the list is (with a passphrase when it is not).
        const Lock lock = list.lock().isLocked() ? list.lock() : Lock{true, {}};
        LockedExport::write(outPath, lock, c.unlock, newFileLimitFrom(list.path()),
                            [&](QIODevice& device) { writeAll(device, outPath); });
        return Done;
    }
    // A new file is no more open than the list its serials come from.
    SafeFile file(outPath, newFileLimitFrom(list.path()));
    // If writing throws, commit() is never reached, so a half-written export does not take the
    // place of an existing file.
    writeAll(file.device(), outPath);
    file.commit();
    return Done;
}

} // namespace NumiraCli::Commands

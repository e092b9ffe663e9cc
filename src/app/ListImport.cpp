// Importing: the menu's choice of a file, a list's entries added, and an import of an open
// format with the steps that ask the user (the columns of a table, garbled text, a dropped
// file's number of entries).
#include "app/ListController.h"

#include "app/FileFilters.h"

#include "exchange/CsvPreview.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/ImportRequest.h"
#include "exchange/RowFaults.h"
#include "format/Cp1252.h"
#include "format/RegularFile.h"
#include "settings/SettingsFile.h"
#include "storage/ListImporter.h"
#include "ui/UserPrompts.h"

using DocumentExchange::Garbled;

void ListController::importEntries(const QString& path, EntryWriter::Format format, ImportFrom from)
{
    const QString nothing = tr("Nothing was imported.\n\n");
    // How the file is read: JSON names its fields; a table is read as it stands when it is
    // our own export, else as the user chooses.
    ImportRequest request;
    request.format = format;
    if (format != EntryWriter::Format::Json && format != EntryWriter::Format::KeePassXml) {
        bool chosen = true;
        const bool read = run(
            [&] {
                CsvPreview preview(path, format);
                request = ImportRequest::of(preview);
                // An empty file has nothing to choose from: the reader says why it refuses it.
                if (!request.choosesColumns() || preview.columnCount() == 0)
                    return;
                const SettingsFile settings(settingsPath());
                // The choice asked again starts from the one made, for the same headings.
                std::optional<std::pair<QStringList, ColumnMap>> before;
                for (;;) {
                    const auto answer = prompts_.chooseColumns(preview, [&](const CsvPreview& p) {
                        if (before && before->first == p.headings())
                            return before->second;
                        if (const auto words = settings.columnMapWords(p.headings()))
                            if (const auto map = ColumnMap::fromWords(*words))
                                return *map;
                        return p.guessedMap();
                    });
                    chosen = answer.has_value();
                    if (!chosen)
                        return;
                    request = *answer;
                    if (request.map.hasSerial())
                        break;
                    // No serial is no slip to pass in silence: asked, choosing again first.
                    const int choice = prompts_.askChoice(
                        tr("No column of %1 is taken as the serial: the entries will have "
                           "none.")
                            .arg(path),
                        {tr("Choose the columns again"), tr("Import without serials"),
                         tr("Cancel")});
                    if (choice == 1)
                        break;
                    chosen = choice == 0;
                    if (!chosen)
                        return;
                    before.emplace(preview.headings(), request.map);
                }
                // Remembered for the next file with these headings.
                if (!preview.headings().isEmpty())
                    SettingsFile(settingsPath())
                        .setColumnMapWords(preview.headings(), request.map.toWords());
            },
            tr("Error"), nothing);
        if (!read || !chosen)
            return;
    }

    const auto takeGarbled = [&](const GarbledText::Finding& found) {
        return prompts_.askYesNo(tr("%1 holds text that looks garbled (UTF-8 read as "
                                    "Windows-1252) at %2: %3\n\nImport it anyway?")
                                     .arg(path, found.place.text(), found.sample));
    };
    // Rows without a program name are skipped only when the user says so.
    const auto skipIncomplete = [&](const QString& summary) {
        return prompts_.askChoice(tr("%1\n\nImport the other rows of %2?").arg(summary, path),
                                  {tr("Skip them"), tr("Cancel")}) == 0;
    };

    if (from == ImportFrom::Menu) {
        // Garbled text and rows without a name stop the import before it has written
        // anything (it rolls back); only then is the file read again, as the user said.
        for (;;) {
            const ImportAsks asks = importChecked(path, [&](const Progress& progress) {
                return DocumentExchange::importTable(*document_, path, request, progress);
            });
            if (asks.garbled && takeGarbled(*asks.garbled))
                request.garbled = Garbled::Accept;
            else if (asks.incomplete && skipIncomplete(*asks.incomplete))
                request.incomplete = ImportRequest::Incomplete::Skip;
            else
                return;
        }
    }

    // A dropped file: its number of entries is asked about first, so it is read once
    // before anything is written, and garbled text and rows without a name are known then
    // too.
    DocumentExchange::Inspection found;
    for (;;) {
        std::optional<QString> incomplete;
        if (!run(
                [&] {
                    try {
                        found = DocumentExchange::inspect(path, request);
                    } catch (const RowFaults::Incomplete& rows) {
                        incomplete = rows.summary();
                    }
                },
                tr("Error"), nothing))
            return;
        if (!incomplete)
            break;
        if (!skipIncomplete(*incomplete))
            return;
        request.incomplete = ImportRequest::Incomplete::Skip;
    }
    if (found.garbled) {
        if (!takeGarbled(*found.garbled))
            return;
        request.garbled = Garbled::Accept;
    }
    if (!prompts_.askYesNo(
            tr("Import %n entries into the open list?", nullptr, int(found.entries))))
        return;
    importChecked(path, [&](const Progress& progress) {
        return DocumentExchange::importTable(*document_, path, request, progress);
    });
}

// What every import ends with: the last new name is handed to the add dialog, the
// status tells the counts and the rows are sorted again.
void ListController::importDone(qint64 added, const QString& from, qint64 total,
                                const QStringList& notes)
{
    const auto& rows = document_->entryList().rows();
    if (added > 0 && !rows.empty())
        handOver_.EntryProgram = document_->entries().name(rows.back()).toByteArray();
    emit progressChanged(100);
    QStringList status{
        tr("%1 program added from %2, now totally %3 entries").arg(added).arg(from).arg(total)};
    setStatus((status << notes).join(QStringLiteral("; ")));
    sortEntriesAscending();
}

ListController::ImportAsks ListController::importChecked(const QString& path,
                                                         const ImportStep& step)
{
    BusyScope busy(*this);
    emit rowsRebuilding(true);
    ImportAsks asks;
    run(
        [&] {
            setStatus(tr("Importing and adding entries from %1").arg(path));
            try {
                const auto result = step(progressWithEvents());
                QStringList notes;
                // Taken, since the file could not have misread it, but not without a word.
                if (result.garbled > 0 && result.firstGarbled)
                    notes << tr("text that looks garbled in %n of them, kept as it was in the "
                                "file (first at %1: %2)",
                                nullptr, int(result.garbled))
                                 .arg(result.firstGarbled->place.text(),
                                      result.firstGarbled->sample);
                if (!result.notes.otherSheets.isEmpty())
                    notes << tr("%n more sheets not read: %1", nullptr,
                                int(result.notes.otherSheets.size()))
                                 .arg(result.notes.otherSheets.join(QStringLiteral(", ")));
                const auto& skipped = result.notes.skipped;
                if (!skipped.empty())
                    notes << (result.notes.unit == ExchangeError::Place::Unit::Line
                                  ? tr("%n lines without a program name skipped: %1", nullptr,
                                       int(skipped.size()))
                                  : tr("%n rows without a program name skipped: %1", nullptr,
                                       int(skipped.size())))
                                 .arg(RowFaults::numbers(skipped));
                importDone(result.added, path, result.total, notes);
            } catch (const GarbledText::Refused& refused) {
                asks.garbled = refused.finding();
                setStatus(QString());
            } catch (const RowFaults::Incomplete& rows) {
                asks.incomplete = rows.summary();
                setStatus(QString());
            }
        },
        tr("Error"), tr("Nothing was imported.\n\n"));
    emit rowsRebuilding(false);
    return asks;
}

void ListController::import()
{
    if (!document_->FileOpen() || isBusy() || !askToApply())
        return;
    QString pickedFilter;
    const QString chosen = prompts_.chooseImportFile(FileFilters::importFile(), pickedFilter);
    if (!RegularFile::exists(chosen))
        return;
    auto format = FileFilters::formatOf(pickedFilter);
    if (!format)
        format = ExchangeFormat::ofPath(chosen);
    if (format) {
        importEntries(chosen, *format);
        return;
    }
    BusyScope busy(*this);
    emit rowsRebuilding(true);
    run(
        [&] {
            setStatus(tr("Importing and adding entries from list %1").arg(chosen));
            const ListImporter::Result result =
                ListImporter(*document_).Import(chosen, progressWithEvents());
            if (!result.identifierRight) {
                setStatus(tr("Error loading file - not NRQ file format"));
                // No space after the identifier: the import's message has always read so.
                prompts_.showInformation(
                    tr("Identifier %1is no NRQ file!").arg(Cp1252::decode(result.identifier)));
                return;
            }
            importDone(result.added, chosen, result.total);
        },
        tr("Error"));
    emit rowsRebuilding(false);
}

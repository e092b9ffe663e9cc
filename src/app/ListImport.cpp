// An import of an open format: the steps that ask the user (the columns of a table,
// garbled text, a dropped file's number of entries) and the import itself.
#include "app/ListController.h"

#include "dialogs/ColumnMapDialog.h"
#include "exchange/CsvPreview.h"
#include "settings/SettingsFile.h"
#include "ui/UserPrompts.h"

#include <optional>

using DocumentExchange::Garbled;
using DocumentExchange::TableReading;

void ListController::importEntries(const QString& path, EntryWriter::Format format, ImportFrom from)
{
    const QString nothing = tr("Nothing was imported.\n\n");
    // How a table is read: as it stands when it is our own export, else as the user
    // chooses. JSON names its fields.
    std::optional<TableReading> reading;
    if (format != EntryWriter::Format::Json) {
        bool chosen = true;
        const bool read = run(
            [&] {
                CsvPreview preview(path, format == EntryWriter::Format::Xlsx
                                             ? CsvPreview::Kind::Sheet
                                             : CsvPreview::Kind::Csv);
                // An empty file has nothing to choose from: the reader says why it refuses it.
                if (preview.isOwnExport() || preview.columnCount() == 0)
                    return;
                const SettingsFile settings(settingsPath());
                ColumnMapDialog dialog(preview, [&](const CsvPreview& p) {
                    if (const auto words = settings.columnMapWords(p.headings()))
                        if (const auto map = ColumnMap::fromWords(*words))
                            return *map;
                    return p.guessedMap();
                });
                chosen = prompts_.execDialog(dialog) == QDialog::Accepted;
                if (!chosen)
                    return;
                reading = TableReading{format, dialog.dialect(), dialog.map()};
                // Remembered for the next file with these headings.
                if (!preview.headings().isEmpty())
                    SettingsFile(settingsPath())
                        .setColumnMapWords(preview.headings(), reading->map.toWords());
            },
            tr("Error"), nothing);
        if (!read || !chosen)
            return;
    }

    const auto importWith = [&](Garbled garbled) {
        return importChecked(path, [&](const ListDocument::Progress& progress) {
            return reading ? DocumentExchange::importTable(*document_, path, *reading, progress,
                                                           garbled)
                           : DocumentExchange::importEntries(*document_, path, format, progress,
                                                             garbled);
        });
    };
    const auto takeGarbled = [&](const GarbledText::Finding& found) {
        return prompts_.askYesNo(tr("%1 holds text that looks garbled (UTF-8 read as "
                                    "Windows-1252) at %2: %3\n\nImport it anyway?")
                                     .arg(path, found.place.text(), found.sample));
    };

    if (from == ImportFrom::Menu) {
        // One reading: garbled text stops the import before it has written anything (it
        // rolls back), and only then is the file read again, taken as it is.
        if (const auto garbled = importWith(Garbled::Refuse))
            if (takeGarbled(*garbled))
                importWith(Garbled::Accept);
        return;
    }

    // A dropped file: its number of entries is asked about first, so it is read once
    // before anything is written, and garbled text is known then too.
    DocumentExchange::Inspection found;
    if (!run(
            [&] {
                found = reading ? DocumentExchange::inspect(path, *reading)
                                : DocumentExchange::inspect(path, format);
            },
            tr("Error"), nothing))
        return;
    Garbled garbled = Garbled::Refuse;
    if (found.garbled) {
        if (!takeGarbled(*found.garbled))
            return;
        garbled = Garbled::Accept;
    }
    if (!prompts_.askYesNo(tr("Import %n entries into the open list?", nullptr, int(found.entries))))
        return;
    importWith(garbled);
}

// What every import ends with: the last new name is handed to the add dialog, the
// status tells the counts and the rows are sorted again.
void ListController::importDone(qint64 added, const QString& from, qint64 total)
{
    const auto& rows = document_->entryList().rows();
    if (added > 0 && !rows.empty())
        handOver_.EntryProgram = document_->entries().name(rows.back()).toByteArray();
    emit progressChanged(100);
    setStatus(
        tr("%1 program added from %2, now totally %3 entries").arg(added).arg(from).arg(total));
    sortEntriesAscending();
}

std::optional<GarbledText::Finding> ListController::importChecked(const QString& path,
                                                                  const ImportStep& step)
{
    BusyScope busy(*this);
    emit rowsRebuilding(true);
    std::optional<GarbledText::Finding> garbled;
    run(
        [&] {
            setStatus(tr("Importing and adding entries from %1").arg(path));
            try {
                const auto result = step(progressWithEvents());
                importDone(result.added, path, result.total);
            } catch (const GarbledText::Refused& refused) {
                garbled = refused.finding();
                setStatus(QString());
            }
        },
        tr("Error"), tr("Nothing was imported.\n\n"));
    emit rowsRebuilding(false);
    return garbled;
}

/*
 * Runs the column dialog over a CSV preview and hands its request back to the caller.
 */
#include "dialogs/WindowPrompts.h"

#include "dialogs/ColumnMapDialog.h"

std::optional<ImportRequest> WindowPrompts::chooseColumns(CsvPreview& preview,
                                                          const StartMap& startMap)
{
    ColumnMapDialog dialog(preview, startMap, parentWidget());
    dialog.rememberSizeIn(settingsPath());
    // Any result but Accepted yields nullopt, and the dialog's request is not read.
    if (execDialog(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.request();
}

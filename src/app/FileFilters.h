#pragma once

#include "exchange/EntryWriter.h"

#include <QString>

#include <optional>

// The filters of the file dialogs the open list's operations ask with, and the format a
// picked filter stands for.
namespace FileFilters {

// Lists, plain and locked.
QString openList();
// Lists and the open formats; the filter picked decides the format, else the extension.
QString importFile();
// The export formats; for a locked list the locked forms (*.csv.gpg, ...) come first.
QString exportFile(bool lockedList = false);
// Whether a picked filter entry is one of the locked forms.
bool isLocked(const QString& filter);
QString saveList();
// The open format a picked filter entry stands for, from the extension it names.
std::optional<EntryWriter::Format> formatOf(const QString& filter);

} // namespace FileFilters

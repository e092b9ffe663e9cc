#pragma once

#include "exchange/EntryWriter.h"

#include <QString>

#include <optional>

// Which open format a file is in, by its name's extension (".csv", ".json", ".xlsx", ".ods",
// ".xml" for KeePass 2 XML; any letter case); nothing for any other name, which the windows
// treat as a list file.
namespace ExchangeFormat {
std::optional<EntryWriter::Format> ofPath(const QString& path);
// "csv", "json", "xlsx", "ods" or "xml", as given on a command line; nothing for any other
// word.
std::optional<EntryWriter::Format> named(const QString& name);
// ".csv", ".json", ".xlsx", ".ods" or ".xml": what a file of the format is named with.
QString suffix(EntryWriter::Format format);
} // namespace ExchangeFormat

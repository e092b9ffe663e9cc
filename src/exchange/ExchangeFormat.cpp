/*
 * Maps a format's name, in any letter case, to the format; a path is judged by its extension
 * alone, without opening the file.
 */
#include "exchange/ExchangeFormat.h"

#include <QFileInfo>

namespace ExchangeFormat {

std::optional<EntryWriter::Format> named(const QString& name)
{
    if (name.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return EntryWriter::Format::Csv;
    if (name.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return EntryWriter::Format::Json;
    if (name.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return EntryWriter::Format::Xlsx;
    return std::nullopt;
}

std::optional<EntryWriter::Format> ofPath(const QString& path)
{
    // Only what follows the last dot counts: "a.json.csv" is CSV, and no extension gives nothing.
    return named(QFileInfo(path).suffix());
}

} // namespace ExchangeFormat

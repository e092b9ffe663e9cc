/*
 * Maps formats to their words and back through one table, so a command-line word, a file's
 * extension and the suffix given to a new file agree.
 */
#include "exchange/ExchangeFormat.h"

#include <QFileInfo>

namespace ExchangeFormat {

namespace {
struct Named
{
    EntryWriter::Format format;
    const char* word;
};
constexpr Named Formats[] = {{EntryWriter::Format::Csv, "csv"},
                             {EntryWriter::Format::Json, "json"},
                             {EntryWriter::Format::Xlsx, "xlsx"},
                             {EntryWriter::Format::Ods, "ods"},
                             {EntryWriter::Format::KeePassXml, "xml"}};
} // namespace

std::optional<EntryWriter::Format> named(const QString& name)
{
    for (const Named& f : Formats)
        if (name.compare(QLatin1String(f.word), Qt::CaseInsensitive) == 0)
            return f.format;
    return std::nullopt;
}

std::optional<EntryWriter::Format> ofPath(const QString& path)
{
    // Only what follows the last dot counts: "list.old.CSV" is CSV, and a name without a dot
    // matches nothing.
    return named(QFileInfo(path).suffix());
}

QString suffix(EntryWriter::Format format)
{
    for (const Named& f : Formats)
        if (f.format == format)
            return QLatin1Char('.') + QLatin1String(f.word);
    // Reached only by a format that has no row in the table.
    return {};
}

} // namespace ExchangeFormat

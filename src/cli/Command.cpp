#include "cli/Command.h"

#include "exchange/ExchangeFormat.h"
#include "format/Cp1252.h"
#include "format/FileError.h"

namespace NumiraCli {

ListFileReader& openList(std::optional<ListFileReader>& reader, const QString& path)
{
    reader.emplace(path);
    if (!reader->identifierRight())
        throw FileError(path, QStringLiteral("Not a list: the file does not begin with \"NRQ\""));
    return *reader;
}

std::optional<QByteArray> listTextOf(const QString& text)
{
    return Cp1252::encode(text);
}

std::optional<EntryWriter::Format> formatOption(Context& c, const QString& fallbackPath)
{
    if (c.parser.isSet(QStringLiteral("format"))) {
        const QString name = c.parser.value(QStringLiteral("format"));
        const auto format = ExchangeFormat::named(name);
        if (!format)
            throw FileError(name, QStringLiteral("Unknown format: use csv, json or xlsx"));
        return format;
    }
    return ExchangeFormat::ofPath(fallbackPath);
}

QCommandLineOption formatOptionFor(const QString& values)
{
    return QCommandLineOption({QStringLiteral("f"), QStringLiteral("format")},
                              QStringLiteral("The file's format: %1.").arg(values),
                              QStringLiteral("format"));
}

BackupSettings backupSettings(Context& c)
{
    // backups takes no --keep: asked by the names given, not through isSet.
    BackupSettings settings;
    settings.folder = c.parser.value(QStringLiteral("backup-folder"));
    if (c.parser.optionNames().contains(QStringLiteral("keep"))) {
        bool ok = false;
        settings.count = c.parser.value(QStringLiteral("keep")).toInt(&ok);
        if (!ok || settings.count < 0)
            throw FileError(c.parser.value(QStringLiteral("keep")),
                            QStringLiteral("--keep takes a number of versions, 0 or more"));
    }
    return settings;
}

void addBackupFolderOption(QCommandLineParser& p)
{
    p.addOption({QStringLiteral("backup-folder"),
                 QStringLiteral("The folder of backups, when Numira.ini names one (BackupFolder); "
                                "by default .numira-backups beside the list."),
                 QStringLiteral("folder")});
}

void addBackupOptions(QCommandLineParser& p)
{
    addBackupFolderOption(p);
    p.addOption({QStringLiteral("keep"),
                 QStringLiteral("Versions kept per list (BackupCount); by default 10."),
                 QStringLiteral("N")});
}

} // namespace NumiraCli

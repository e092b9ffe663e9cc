#pragma once

#include "format/ListFormat.h"
#include "storage/ListDocument.h"

#include <QDir>
#include <QStringList>

// Every row of the entry list as its name followed by "~" and each of its fields, as the
// list would be saved: the applied record if there is one, else the fields read from the
// working copy at the row's tag (none for tag 0).
inline QStringList rowEntries(ListDocument& doc)
{
    QStringList out;
    // A reading of its own, so that the document's working copy is only read.
    WorkingCopy work;
    if (doc.FileOpen())
        work.Open(doc.WorkPath());
    for (EntryId id : doc.entryList().rows()) {
        QByteArray entry = doc.entries().name(id).toByteArray();
        if (const EntryRecord* record = doc.overlay().find(id)) {
            entry += '~' + record->joined();
        } else if (const qint64 tag = doc.entries().tag(id); tag != 0) {
            work.SeekWork(tag);
            for (;;) {
                entry += '~' + work.ReadField();
                const char last = work.LastChar();
                // A field that runs to the end of the file is the last one.
                if (last == '^' || last == '\xA8' || !ListFormat::isSeparator(last))
                    break;
            }
        }
        out << QString::fromLatin1(entry);
    }
    return out;
}

// Opens the list at path and reads its names, as opening does; false when its
// identifier is wrong (nothing is read then).
inline bool openScanned(ListDocument& doc, const QString& path)
{
    if (!doc.OpenList(path))
        return false;
    doc.Scan();
    return true;
}

// "name@tag" for each row from `first` on.
inline QStringList rowTags(ListDocument& doc, int first = 0)
{
    QStringList out;
    const auto& rows = doc.entryList().rows();
    for (std::size_t i = std::size_t(first); i < rows.size(); ++i)
        out << QString::fromLatin1(doc.entries().name(rows[i])) + '@' +
                   QString::number(doc.entries().tag(rows[i]));
    return out;
}

// The entries of a list file in file order, read back by opening it as the program does.
inline QStringList entriesInFile(const QString& path, const QString& programDir)
{
    QDir().mkpath(programDir);
    ListDocument doc(programDir);
    if (!openScanned(doc, path))
        return {QStringLiteral("<not a list>")};
    return rowEntries(doc);
}

// The names in a folder, sorted: shows files left behind.
inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

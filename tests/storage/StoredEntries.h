#pragma once

#include "storage/ListDocument.h"
#include "storage/ListFormat.h"

#include <QDir>
#include <QStringList>

// Every row of the entry list as its name followed by "~" and each of its fields, as the
// list would be saved: the applied record if there is one, else the fields read from the
// working copy at the row's tag (none for tag 0).
inline QStringList rowEntries(ListDocument& doc)
{
    QStringList out;
    WorkingCopy& work = doc.work();
    for (EntryId id : doc.entryList().rows()) {
        QByteArray entry = doc.entries().name(id).toByteArray();
        if (const QByteArray* record = doc.overlay().find(id)) {
            entry += '~' + *record;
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
    if (!doc.OpenList(path))
        return {QStringLiteral("<not a list>")};
    doc.Scan();
    return rowEntries(doc);
}

// The names in a folder, sorted: shows files left behind.
inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

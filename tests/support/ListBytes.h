#pragma once

#include "entries/EntryTable.h"
#include "format/ListFormat.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>

// A list's bytes as a working copy holds them, and its entries in a table with their
// tags, from entries given as {name, field, field, ...}; an entry given by its name
// alone has no fields (tag 0).
struct ListBytes
{
    QByteArray bytes;
    std::vector<EntryId> rows;

    explicit ListBytes(EntryTable& table, const QList<QByteArrayList>& entries)
    {
        bytes = ListFormat::Identifier.toByteArray();
        for (const QByteArrayList& entry : entries) {
            bytes += ListFormat::NameSeparator + entry.value(0);
            qint64 tag = 0;
            for (qsizetype i = 1; i < entry.size(); ++i) {
                bytes += ListFormat::FieldSeparator;
                if (i == 1)
                    tag = bytes.size();
                bytes += entry[i];
            }
            rows.push_back(table.add(entry.value(0), tag));
        }
        bytes += ListFormat::EndByte;
    }
};

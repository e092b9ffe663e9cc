#pragma once

#include <QByteArray>

#include <vector>

// One entry on its way into or out of an open format, as list text (Windows-1252 bytes):
// the name and the fields in list order (serial, company, OS, version, then any further).
struct ExchangeEntry
{
    QByteArray program;
    std::vector<QByteArray> fields;

    // The field at index, or an empty text when the entry has fewer.
    QByteArray field(std::size_t index) const
    {
        return index < fields.size() ? fields[index] : QByteArray();
    }
};

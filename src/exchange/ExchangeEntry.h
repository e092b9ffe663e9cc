#pragma once

#include "exchange/ExchangeError.h"

#include <QByteArray>

#include <vector>

// One entry on its way into or out of an open format, as list text (Windows-1252 bytes):
// the name and the fields in list order (serial, company, OS, version, then any further).
struct ExchangeEntry
{
    QByteArray program;
    std::vector<QByteArray> fields;
    // Where a reader found the entry: its line, sheet row or entry number (no column).
    ExchangeError::Place place;

    // The field at index, or an empty text when the entry has fewer.
    QByteArray field(std::size_t index) const
    {
        return index < fields.size() ? fields[index] : QByteArray();
    }

    // The line breaks of the serial and of the fields after the fourth as a list holds
    // them (see toCrLf). Readers call it before handing an entry on.
    void settleLineBreaks();
};

// Text whose line breaks are all LF, or all CR, gets CR LF instead, as a list holds line
// breaks: spreadsheets and editors leave LF. Text holding both CR and LF is left as it
// is: it has CR LF already, or holds those bytes on purpose, as a list may.
void toCrLf(QByteArray& text);

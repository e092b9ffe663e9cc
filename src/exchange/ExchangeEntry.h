#pragma once

#include "exchange/ExchangeError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>

#include <array>
#include <vector>

// One entry on its way into or out of an open format, as list text (Windows-1252 bytes):
// the name and the fields in list order (serial, company, OS, version, then any further).
struct ExchangeEntry
{
    // Our own export's headings, in its order: the name, the four fields, and Extra for
    // the fields after the fourth. The one list every writer and reader of our own files
    // uses.
    static constexpr std::array<QLatin1StringView, 6> Headings{
        QLatin1StringView("Program"), QLatin1StringView("Serial"),  QLatin1StringView("Company"),
        QLatin1StringView("OS"),      QLatin1StringView("Version"), QLatin1StringView("Extra")};
    // The number of fields every entry read has, the further ones aside.
    static constexpr std::size_t NamedFields = 4;

    QByteArray program;
    std::vector<QByteArray> fields;
    // Where a reader found the entry: its line, sheet row or entry number (no column).
    ExchangeError::Place place;

    // The field at index, or an empty text when the entry has fewer.
    QByteArray field(std::size_t index) const
    {
        return index < fields.size() ? fields[index] : QByteArray();
    }

    // An empty name and four empty fields, keeping the room of the texts for the next
    // entry: readers fill one entry again and again.
    void reset()
    {
        program.resize(0);
        fields.resize(NamedFields);
        for (QByteArray& f : fields)
            f.resize(0);
    }

    // Appends the lines of `text` as fields after the ones there: CR LF between them, or
    // LF in a text without CR, as an editor or a spreadsheet may have left it.
    void appendLines(QByteArrayView text);

    // The line breaks of the serial and of the fields after the fourth as a list holds
    // them (see toCrLf). Readers call it before handing an entry on.
    void settleLineBreaks();
};

// Text whose line breaks are all LF, or all CR, gets CR LF instead, as a list holds line
// breaks: spreadsheets and editors leave LF. Text holding both CR and LF is left as it
// is: it has CR LF already, or holds those bytes on purpose, as a list may.
void toCrLf(QByteArray& text);

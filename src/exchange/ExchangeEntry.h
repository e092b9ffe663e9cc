#pragma once

#include "exchange/ExchangeError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>

#include <array>
#include <span>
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

    // Our own export's Extra: the fields after the fourth as one text, appended to `out`.
    // One a line, CR LF between them, where that reads back the same: no field holds a line
    // break and they are not a single empty field. Else as a list holds them, each after
    // the field separator "~", which no field can hold ("~Notes: 2.10\r\nBought~Seats: 5").
    // Returns whether the text took that second form, whose bytes a writer must keep as
    // they are.
    static bool joinFurther(std::span<const QByteArrayView> further, QByteArray& out);
    // The fields of such a text, as views into it: the pieces between the field separators
    // after its first byte when it starts with one, else its lines (broken by CR LF, or by
    // LF in a text without CR, as a spreadsheet or an older export leaves them); none for
    // an empty text. List text and UTF-8 split alike, as the separators are ASCII.
    static void splitFurther(QByteArrayView text, std::vector<QByteArrayView>& fields);

    // The line breaks of the serial and of the fields after the fourth as a list holds
    // them (see toCrLf). Readers call it before handing an entry on.
    void settleLineBreaks();
};

// Text whose line breaks are all LF, or all CR, gets CR LF instead, as a list holds line
// breaks: spreadsheets and editors leave LF. Text holding both CR and LF is left as it
// is: it has CR LF already, or holds those bytes on purpose, as a list may.
void toCrLf(QByteArray& text);

// Whether every line break of the text is CR LF (or it has none): a reader that settles
// line breaks (toCrLf) gets such a text back from breaks of any kind.
bool onlyCrLf(QByteArrayView text);

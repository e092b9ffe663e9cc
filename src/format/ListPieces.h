#pragma once

#include "format/EntryRecord.h"
#include "format/ListFormat.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

// The pieces a list is written from, each appended to a block that goes to a file as it
// stands. The separator bytes are put between names and fields here and in EntryRecord
// only; every writer of a list (saving, adding, importing, the command line) builds its
// entries with these.
namespace ListPieces {
// The identifier that opens every list.
inline void appendStart(QByteArray& out)
{
    out.append(ListFormat::Identifier);
}

// The name separator and the name: where an entry begins.
inline void appendName(QByteArray& out, QByteArrayView name)
{
    const qsizetype start = out.size();
    out.resize(start + 1 + name.size());
    char* const to = out.data() + start;
    *to = ListFormat::NameSeparator;
    if (!name.isEmpty())
        std::memcpy(to + 1, name.data(), std::size_t(name.size()));
}

// A whole entry: its name, then each field after a field separator. Returns the offset
// in out of the entry's first field (its tag, counted in out), just past the name.
template <typename Fields>
qsizetype appendEntry(QByteArray& out, QByteArrayView name, const Fields& fields)
{
    appendName(out, name);
    const qsizetype firstField = out.size() + 1;
    EntryRecord::appendFields(fields, out);
    return firstField;
}

// The end byte that closes a list.
inline void appendEnd(QByteArray& out)
{
    out.append(ListFormat::EndByte);
}

// The end byte alone, for writers that hand it over by itself.
inline constexpr QByteArrayView End{"\xA8", 1};
} // namespace ListPieces

#pragma once

#include "storage/ChangeJournal.h"

#include <QByteArray>
#include <QByteArrayView>

// The bytes of a journal file as both its writer and its reader take them (see
// ChangeJournal.h for the layout).
namespace JournalBytes {

inline const QByteArray Magic = QByteArrayLiteral("NRQJ");
constexpr qint64 StartBytes = 6;     // magic and version
constexpr qint64 FrameBytes = 4 + 4; // first format: length before, checksum after
// Before each record of the current format, so that a reader finds the next one after
// damage; the checksum after the record covers its length too. The mark is this format's:
// a later one that gives a kind another meaning or lays a record out otherwise takes a
// mark of its own, as a reader whose start was damaged takes marked records for this
// format's (see ChangeJournal.h).
inline const QByteArray Mark = QByteArrayLiteral("\xC5\x9E\x4E\x72");
constexpr qint64 MarkedFrameBytes = 4 + 4 + 4;
constexpr qint64 RecordHeadBytes = 9; // kind and time
// A record longer than this is taken for damage rather than read into memory.
constexpr quint32 MostRecordBytes = 1u << 30;

inline void putU32(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

inline quint32 getU32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

// A save's record names the file, as the header does: it stays clear, so that a sealed
// journal is summed up without its key.
inline bool sealedKind(ChangeJournal::Kind kind)
{
    return kind != ChangeJournal::Kind::Saved && kind != ChangeJournal::Kind::SealedHeader;
}

// What the sealed part of a sealed header is bound to.
inline const QByteArray SealedHeaderBound = QByteArrayLiteral("NRQJ sealed header");

} // namespace JournalBytes

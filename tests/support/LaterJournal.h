#pragma once

#include "storage/ChangeJournal.h"
#include "storage/JournalBytes.h"

#include <QByteArray>

// Journals as a later version of the program could write them, made from one of this
// version's: the start names the next version, and then either the records stand under a
// mark of their own (a layout this version does not read) or one record of a kind this
// version does not know is added, whole with its checksum.
namespace LaterJournal {

inline QByteArray started(QByteArray journal)
{
    const quint16 later = ChangeJournal::FormatVersion + 1;
    journal[JournalBytes::Magic.size()] = char(later >> 8);
    journal[JournalBytes::Magic.size() + 1] = char(later & 0xFF);
    return journal;
}

inline QByteArray withMarkOfItsOwn(const QByteArray& journal)
{
    QByteArray otherMark = JournalBytes::Mark;
    otherMark[0] = char(otherMark[0] ^ 0x5A);
    return started(journal).replace(JournalBytes::Mark, otherMark);
}

inline QByteArray withKindOfItsOwn(const QByteArray& journal)
{
    QByteArray body;
    body.append(char(0xE7)); // a kind this version does not know
    JournalBytes::putU32(body, 0);
    JournalBytes::putU32(body, 1);
    body.append("a change of a later version");
    QByteArray summed;
    JournalBytes::putU32(summed, quint32(body.size()));
    summed.append(body);
    QByteArray record = JournalBytes::Mark + summed;
    JournalBytes::putU32(record, ChangeJournal::checksumOf(summed));
    return started(journal) + record;
}

} // namespace LaterJournal

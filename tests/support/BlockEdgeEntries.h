#pragma once

#include <QByteArray>
#include <QStringList>

// Entries whose names and fields have every length up to a few words, one name longer
// than a read block and some without fields, so that separators fall on every byte of
// a block's edge. `rows` gives "name@tag" for each, the tags counted as if the entries
// stood at offset `base` of the working copy.
struct BlockEdgeEntries
{
    QByteArray bytes; // from the first name separator on, without the end byte
    QStringList rows;

    explicit BlockEdgeEntries(qint64 base)
    {
        for (int i = 0; bytes.size() + 3 < 1200000; ++i) {
            QByteArray name(i % 37, char('a' + i % 26));
            if (i == 5000)
                name = QByteArray(300000, 'n');
            bytes += '^' + name;
            qint64 tag = 0;
            if (i % 11 != 0) {
                tag = base + bytes.size() + 1;
                bytes += '~' + QByteArray(i % 23, 's') + "~c";
            }
            rows << QString::fromLatin1(name) + '@' + QString::number(tag);
        }
    }
};

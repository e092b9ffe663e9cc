#pragma once

#include <QByteArray>

// A list of made-up entries for round trips through the open formats: names with accents
// and duplicates, serials of one to three lines, every storable byte somewhere, entries
// with more than four fields. Every entry has at least its four fields, so a list read
// back from CSV or JSON can match it byte for byte.
inline QByteArray sampleList(int entries)
{
    // Every byte a text can hold: all but "^", "~" and 0xA8.
    QByteArray storable;
    for (int b = 0; b < 256; ++b)
        if (b != 0x5E && b != 0x7E && b != 0xA8)
            storable += char(b);
    const QByteArray words[] = {"Zip", "caf\xE9", "\xC9" "diteur", "\x9Cuvre", "na\xEFve",
                                "\x80uro", "Stra\xDF" "e", "\x81\x8D\x8F\x90\x9D"};
    QByteArray list("NRQ");
    for (int i = 0; i < entries; ++i) {
        const QByteArray& w = words[i % 8];
        list += '^' + w + ' ' + QByteArray::number(i % 7);
        QByteArray serial = "K-" + QByteArray::number(i * 7919);
        for (int line = 0; line < i % 3; ++line)
            serial += "\r\n" + w + ",\"" + QByteArray::number(line);
        list += '~' + serial + '~' + w + " Ltd." + '~' + (i % 2 ? "Linux" : "") + '~' +
                QByteArray::number(i % 5) + '.' + QByteArray::number(i % 3);
        if (i % 10 == 3)
            list += "~extra one~extra\r\ntwo";
        if (i % 25 == 0)
            list += '~' + storable.mid(i % 200, 60);
    }
    list += '^' + storable + '~' + storable + '~' + storable + '~' + storable + '~' + storable +
            '~' + storable;
    return list + '\xA8';
}

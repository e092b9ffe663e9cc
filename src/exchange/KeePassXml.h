#pragma once

#include "exchange/EntryWriter.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// KeePass 2 XML, the plain export and import format of password managers, both ways, so
// that the entries keep every field through one:
// - out: the name is the entry's Title, the serial its Password (protected in memory),
//   company, OS and version strings named Company, OS and Version (left out when empty);
//   a field after the fourth that reads "Key: value" is a string of that key, and any other
//   (no key, a key of the above, one taken already, an empty UserName, URL or Notes) a
//   string named Extra, "Extra 2", ... holding the field whole.
// - in (EntryReader::readKeePassXml): the reverse, and for every other string (UserName,
//   URL, Notes and custom ones) a field "Key: value", an empty UserName, URL or Notes
//   left out; an entry in a group below the top one gets a field "Group: A/B" with the
//   groups' path. An entry's history and deleted objects are not entries.
// Every text goes as it is: CR as a character reference (XML turns a literal one into LF),
// control characters as XmlControls says, so every byte comes back.
class KeePassXmlWriter : public EntryWriter
{
public:
    KeePassXmlWriter(QIODevice& out, QString fileName);
    using EntryWriter::write;
    void write(QByteArrayView program, std::span<const QByteArrayView> fields) override;
    void finish() override;

    // The name the fields after the fourth take when they read as no string of their own:
    // "Extra", "Extra 2", ...
    static bool isExtraKey(QByteArrayView key);

private:
    void string(QByteArrayView key, QByteArrayView value, bool listText, bool protect = false);
    void text(QByteArrayView utf8);

    QByteArray uuidStem_;
    quint64 count_ = 0;
    QByteArray utf8_;
    bool finished_ = false;
};

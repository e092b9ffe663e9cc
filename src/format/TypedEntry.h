#pragma once

#include "format/EntryRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Fields of an entry as a user typed them: in the add dialog, on the command line or in
// the entry panel. encode turns them into the entry a list stores; everything that adds
// or changes an entry goes through it, so that they all store the same bytes.
struct TypedEntry
{
    QString program;
    // The serial's lines, broken by CR LF, LF, CR or a Unicode line or paragraph
    // separator, however they were typed.
    QString serial;
    QString company;
    QString os;
    QString version;
    // Fields after the version, each its own field (the panel shows them to be kept).
    QStringList beyondFourth;

    // How the serial's last line ends. A serial typed anew (the add dialog, the command
    // line) has every line ended by CR LF. Apply stores the entry panel's serial as it
    // stands, a final line break only where there is one, so that an entry applied with
    // its serial unchanged keeps its bytes, whichever program wrote them.
    enum class SerialEnd { EveryLine, AsTyped };
    SerialEnd serialEnd = SerialEnd::EveryLine;

    // The entry's name and record in the list's code page. The serial is stored as its
    // lines, each followed by CR LF, the last one too, as the add dialog has always written
    // serials: "A", "B" on two lines gives "A\r\nB\r\n" (with SerialEnd::AsTyped the last
    // line keeps its end as typed: "A\r\nB"). A line break at the very end adds
    // no further line ("A\nB\n" is stored like "A\nB"), an empty line between or after
    // lines counts ("A\n\n" gives "A\r\n\r\n"), and an empty serial stays empty. Lists
    // read keep their serials as they stand: this applies to what is typed.
    //
    // The entry panel shows a serial followed by one line break of its own; Apply takes
    // that one off before it hands the serial here, so that a serial the window stored
    // and that is applied unchanged keeps its bytes.
    //
    // A text that the code page cannot hold, or that holds one of the separators "^", "~"
    // and "\u00A8", is refused: nothing is returned, and `refusal` (when given) names the
    // first such field and character.
    struct Refusal
    {
        enum Field { Program, Serial, Company, OS, Version, BeyondFourth };
        Field field = Program;
        qsizetype beyondFourthIndex = 0; // for BeyondFourth: which of them, from 0
        QString character;
        bool separator = false; // the character separates names and fields in a list
    };
    struct Stored
    {
        QByteArray name;
        EntryRecord record;
    };
    std::optional<Stored> encode(Refusal* refusal = nullptr) const;

    // The serial alone, stored as encode stores it; nothing when refused, `refused` then
    // holding the character.
    static std::optional<QByteArray> encodeSerial(const QString& serial,
                                                  QString* refused = nullptr,
                                                  SerialEnd lastLine = SerialEnd::EveryLine);
};

/*
 * Turns the texts of a typed entry into the bytes and record a list stores. encode takes the
 * fields in a fixed order and stops at the first one refused; encodeSerial does the serial for it,
 * line by line. One string carries the refused character from the encoder into the refusal.
 */
#include "format/TypedEntry.h"

#include "format/Cp1252.h"
#include "format/ListFormat.h"

namespace {
constexpr QByteArrayView CrLf{"\r\n"};

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

bool isSeparatorCharacter(const QString& character)
{
    // Judged on the encoded form: a character that does not give exactly one byte is no separator.
    const auto bytes = Cp1252::encode(character);
    return bytes && bytes->size() == 1 && ListFormat::isSeparator(bytes->at(0));
}
} // namespace

std::optional<QByteArray> TypedEntry::encodeSerial(const QString& serial, QString* refused,
                                                   SerialEnd lastLine)
{
    QByteArray stored;
    qsizetype from = 0;
    // For "A\r\nB" the first pass stores "A\r\n" and moves from to 3, past both break characters;
    // the second stores "B\r\n" and leaves from at 5, one past the size.
    while (from < serial.size()) {
        qsizetype end = from;
        while (end < serial.size() && !isLineBreak(serial[end]))
            ++end;
        const auto line = Cp1252::encodeListText(serial.sliced(from, end - from), refused);
        if (!line)
            return std::nullopt;
        stored.append(*line);
        stored.append(CrLf);
        // CR LF is one line break.
        if (end + 1 < serial.size() && serial[end] == u'\r' && serial[end + 1] == u'\n')
            ++end;
        from = end + 1;
    }
    // Takes back the CR LF the loop added to a last line typed without a break. A non-empty stored
    // means serial is not empty either, which back() needs.
    if (lastLine == SerialEnd::AsTyped && !stored.isEmpty() && !isLineBreak(serial.back()))
        stored.chop(CrLf.size());
    return stored;
}

std::optional<TypedEntry::Stored> TypedEntry::encode(Refusal* refusal) const
{
    QString refused;
    const auto refuse = [&](Refusal::Field field, qsizetype index = 0) {
        if (refusal)
            *refusal = {field, index, refused, isSeparatorCharacter(refused)};
        return std::nullopt;
    };
    const auto name = Cp1252::encodeListText(program, &refused);
    if (!name)
        return refuse(Refusal::Program);
    const auto storedSerial = encodeSerial(serial, &refused, serialEnd);
    if (!storedSerial)
        return refuse(Refusal::Serial);
    // This order decides which field is reported first and the index in texts that the record
    // takes below.
    const std::pair<const QString*, Refusal::Field> named[] = {
        {&company, Refusal::Company}, {&os, Refusal::OS}, {&version, Refusal::Version}};
    QByteArray texts[3];
    for (int i = 0; i < 3; ++i) {
        const auto bytes = Cp1252::encodeListText(*named[i].first, &refused);
        if (!bytes)
            return refuse(named[i].second);
        texts[i] = *bytes;
    }
    QList<QByteArray> further;
    for (qsizetype i = 0; i < beyondFourth.size(); ++i) {
        const auto bytes = Cp1252::encodeListText(beyondFourth[i], &refused);
        if (!bytes)
            return refuse(Refusal::BeyondFourth, i);
        further.append(*bytes);
    }
    return Stored{*name, EntryRecord(*storedSerial, texts[0], texts[1], texts[2], further)};
}

/*
 * Walks the packet headers at the front of a message and notes which kinds of session-key packet
 * come before the encrypted data. readStart() has dearmored() turn armored text into binary first,
 * then hops from header to header by the lengths they state, without looking into the bodies. It
 * ends at the first packet that is neither a session key nor a marker, or where the bytes run out.
 */
#include "format/OpenPgpStart.h"

#include <QByteArray>

#include <optional>

namespace {
// No value means head is not armored and is read as binary; an empty array means armor whose
// header lines do not end within head, so no packet is found.
std::optional<QByteArray> dearmored(QByteArrayView head)
{
    static constexpr QByteArrayView Begin = "-----BEGIN PGP MESSAGE-----";
    qsizetype at = 0;
    while (at < head.size() &&
           (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    if (!head.sliced(at).startsWith(Begin))
        return std::nullopt;
    // The armor's header lines end at the first empty line; the base64 body follows.
    const qsizetype body = head.indexOf(QByteArrayView("\n\n"), at) >= 0
                               ? head.indexOf(QByteArrayView("\n\n"), at) + 2
                               : head.indexOf(QByteArrayView("\r\n\r\n"), at) + 4;
    if (body < 4)
        return QByteArray();
    QByteArray base64;
    for (qsizetype i = body; i < head.size() && head[i] != '-' && head[i] != '='; ++i)
        if (head[i] != '\r' && head[i] != '\n')
            base64 += head[i];
    // Four characters make three bytes; a group cut by the end of head is dropped, so 10
    // characters give 6 bytes.
    base64.truncate(base64.size() / 4 * 4);
    return QByteArray::fromBase64(base64);
}
} // namespace

namespace OpenPgpStart {

MessageStart readStart(QByteArrayView head)
{
    const std::optional<QByteArray> armored = dearmored(head);
    const QByteArrayView bytes = armored ? QByteArrayView(*armored) : head;
    MessageStart start;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto b = uchar(bytes[at]);
        if (!(b & 0x80))
            break;
        int tag;
        qint64 length = -1;
        qsizetype header;
        // A header cut off by the end of head reads as zeros instead of past the buffer.
        auto byteAt = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
        if (b & 0x40) { // the new format
            tag = b & 0x3f;
            const uchar l0 = byteAt(at + 1);
            if (l0 < 192) {
                length = l0;
                header = 2;
            } else if (l0 < 224) {
                // Two bytes cover 192 to 8383: 197 then 5 gives (5 << 8) + 5 + 192 = 1477.
                length = ((l0 - 192) << 8) + byteAt(at + 2) + 192;
                header = 3;
            } else if (l0 == 255) {
                length = (qint64(byteAt(at + 2)) << 24) | (byteAt(at + 3) << 16) |
                         (byteAt(at + 4) << 8) | byteAt(at + 5);
                header = 6;
            } else {
                header = 2; // a partial length: only data packets have one
            }
        } else {
            tag = (b >> 2) & 0x0f;
            switch (b & 3) {
            case 0:
                length = byteAt(at + 1);
                header = 2;
                break;
            case 1:
                length = (byteAt(at + 1) << 8) | byteAt(at + 2);
                header = 3;
                break;
            case 2:
                length = (qint64(byteAt(at + 1)) << 24) | (byteAt(at + 2) << 16) |
                         (byteAt(at + 3) << 8) | byteAt(at + 4);
                header = 5;
                break;
            default:
                header = 1; // indeterminate: the rest of the file
                break;
            }
        }
        if (tag == 1) // public-key encrypted session key
            start.keys = true;
        else if (tag == 3) // symmetric-key encrypted session key
            start.passphrase = true;
        else if (tag != 10) { // not a marker either: the encrypted data begins
            // Data with no session-key packet before it does not count as a message.
            start.isMessage =
                (start.keys || start.passphrase) && (tag == 9 || tag == 18 || tag == 20);
            return start;
        }
        // Without a length the next header cannot be found.
        if (length < 0)
            break;
        // This may land past the end when a body is longer than what was read; the loop then
        // stops.
        at += header + length;
    }
    // Session-key packets up to the end of what was read: the data comes after.
    start.isMessage = start.keys || start.passphrase;
    return start;
}

} // namespace OpenPgpStart

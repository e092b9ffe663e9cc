#pragma once

#include <QByteArrayView>

// How an OpenPGP message is locked, told from its first bytes.
namespace OpenPgpStart {

// What the first packets of a message say about how it is locked. Only the packets'
// framing is read (RFC 4880, section 4.2): the session-key packets come first.
struct MessageStart
{
    bool isMessage = false; // a packet GnuPG would decrypt starts it
    bool passphrase = false;
    bool keys = false;
};

// Reads the packets at the start of head, binary or armored.
MessageStart readStart(QByteArrayView head);

} // namespace OpenPgpStart

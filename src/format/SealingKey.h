#pragma once

#include "format/SecretText.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A random key that seals small pieces of a locked list's text before they go to the disk
// (a locked list's journal): each piece is encrypted and authenticated with libsodium's
// XChaCha20-Poly1305 under a fresh random nonce, so a sealed piece tells nothing of its
// text and cannot be altered unseen. The key itself lives in wiped memory (SecretText) and
// reaches the disk only locked as the list is (LockedFile::lockSecret).
class SealingKey
{
public:
    static constexpr qsizetype Bytes = 32;
    // What sealing adds to a piece: the nonce before it and the tag after it.
    static constexpr qsizetype Overhead = 24 + 16;

    // A new key from the system's randomness.
    static SealingKey random();
    // The key held in secret; none when it is not a key's length.
    static std::optional<SealingKey> of(SecretText secret);

    // The piece sealed: nonce, ciphertext, tag. bound is not sealed but must be given alike
    // to open it (what the piece belongs to).
    QByteArray seal(QByteArrayView plain, QByteArrayView bound = {}) const;
    // The piece's text; none when it was not sealed with this key and bound, or was altered.
    std::optional<QByteArray> open(QByteArrayView sealed, QByteArrayView bound = {}) const;

    const SecretText& secret() const { return key_; }

    // A hash of bytes (BLAKE2b, 32 bytes), that tells one text from another.
    static QByteArray hashOf(QByteArrayView bytes);
    // The same of the first `length` bytes of the file at descriptor fd (read where they
    // stand, the file position untouched) followed by `after`; empty when they cannot all
    // be read.
    static QByteArray hashOf(int fd, qint64 length, QByteArrayView after);

private:
    explicit SealingKey(SecretText key) : key_(std::move(key)) {}
    SecretText key_;
};

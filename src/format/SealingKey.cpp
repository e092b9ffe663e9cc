/*
 * Seals byte pieces with one 32-byte key and hashes bytes with BLAKE2b, all through libsodium. A
 * sealed piece is a 24-byte nonce, the ciphertext and a 16-byte tag; seal writes this layout and
 * open takes it apart, so the two must change together. A key is built only by random or of, which
 * see to its length, since the private constructor checks nothing.
 */
#include "format/SealingKey.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include <unistd.h>

// The header gives these sizes as plain numbers, so that its includers need no sodium.h; a
// mismatch stops the build here.
static_assert(SealingKey::Bytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(SealingKey::Overhead == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES +
                                          crypto_aead_xchacha20poly1305_ietf_ABYTES);

namespace {
constexpr qsizetype NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;

const unsigned char* bytesOf(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char*>(v.data());
}
} // namespace

SealingKey SealingKey::random()
{
    if (sodium_init() < 0)
        throw std::bad_alloc();
    // The zero bytes only give the memory its size; the key generator overwrites all 32.
    SecretText key(QByteArray(Bytes, '\0'));
    // SecretText hands out its memory read-only; the key is made in place once.
    crypto_aead_xchacha20poly1305_ietf_keygen(
        reinterpret_cast<unsigned char*>(const_cast<char*>(key.data())));
    return SealingKey(std::move(key));
}

std::optional<SealingKey> SealingKey::of(SecretText secret)
{
    if (qsizetype(secret.size()) != Bytes)
        return std::nullopt;
    return SealingKey(std::move(secret));
}

QByteArray SealingKey::seal(QByteArrayView plain, QByteArrayView bound) const
{
    // 100 bytes of text give 24 + 100 + 16 = 140.
    QByteArray out(NonceBytes + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES,
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under the same key; 24 random bytes make that practically
    // impossible, so no counter has to be kept.
    randombytes_buf(nonce, NonceBytes);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + NonceBytes, &written, bytesOf(plain), plain.size(), bytesOf(bound), bound.size(),
        nullptr, nonce, reinterpret_cast<const unsigned char*>(key_.data()));
    out.truncate(NonceBytes + qsizetype(written));
    return out;
}

std::optional<QByteArray> SealingKey::open(QByteArrayView sealed, QByteArrayView bound) const
{
    // Must come before the subtraction below, which would give a negative size. Exactly 40 bytes
    // is a sealed empty text and opens to an empty array, not to nothing.
    if (sealed.size() < Overhead)
        return std::nullopt;
    QByteArray plain(sealed.size() - Overhead, Qt::Uninitialized);
    unsigned long long read = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &read, nullptr,
            bytesOf(sealed) + NonceBytes, sealed.size() - NonceBytes, bytesOf(bound), bound.size(),
            bytesOf(sealed), reinterpret_cast<const unsigned char*>(key_.data())) != 0)
        return std::nullopt;
    plain.truncate(qsizetype(read));
    return plain;
}

QByteArray SealingKey::hashOf(QByteArrayView bytes)
{
    QByteArray hash(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), std::size_t(hash.size()),
                       bytesOf(bytes), std::size_t(bytes.size()), nullptr, 0);
    return hash;
}

QByteArray SealingKey::hashOf(int fd, qint64 length, QByteArrayView after)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    QByteArray block(1 << 20, Qt::Uninitialized);
    // pread may return less than asked, so `at` moves by what came. The request is cut to what is
    // left, which keeps bytes past `length` out of the hash.
    for (qint64 at = 0; at < length;) {
        const ssize_t n =
            ::pread(fd, block.data(), std::size_t(std::min<qint64>(block.size(), length - at)), at);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means that the file ended before `length`. The empty result cannot be mistaken for
        // a hash, which has 32 bytes.
        if (n <= 0)
            return {};
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.data()),
                                  std::size_t(n));
        at += n;
    }
    // The hash depends on the bytes and not on how they were cut into updates, so this equals
    // hashOf over both parts joined.
    crypto_generichash_update(&state, bytesOf(after), std::size_t(after.size()));
    QByteArray hash(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()),
                             std::size_t(hash.size()));
    return hash;
}

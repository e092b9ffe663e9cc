/*
 * Takes a secret from a file descriptor on the first question, keeps it, and answers later ones
 * with copies.
 */
#include "cli/FdPassphrase.h"

#include <array>
#include <cerrno>

#include <unistd.h>

SecretText FdPassphrase::passphrase(const QString&, Purpose, bool retry)
{
    if (retry)
        return {};
    if (!read_) {
        read_ = true;
        std::array<char, 1024> buffer;
        std::size_t n = 0;
        while (n < buffer.size()) {
            // One byte a call, so that whatever follows the line break stays unread in the
            // descriptor.
            const ssize_t got = ::read(fd_, buffer.data() + n, 1);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0 || buffer[n] == '\n')
                break;
            ++n;
        }
        if (n > 0 && buffer[n - 1] == '\r')
            --n;
        secret_ = SecretText(QByteArrayView(buffer.data(), qsizetype(n)));
        SecretText::wipe(buffer.data(), buffer.size());
    }
    return SecretText(secret_.view());
}

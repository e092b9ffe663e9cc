#include "format/SecretText.h"

#include <sodium.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {
void initialise()
{
    // Thread-safe and idempotent; fails only when no source of randomness exists.
    if (sodium_init() < 0)
        throw std::bad_alloc();
}
} // namespace

SecretText::SecretText(QByteArrayView text)
{
    initialise();
    // sodium_malloc: guard pages around it, locked in memory and left out of core dumps.
    data_ = static_cast<char*>(sodium_malloc(std::size_t(text.size()) + 1));
    if (!data_)
        throw std::bad_alloc();
    if (!text.isEmpty())
        std::copy(text.begin(), text.end(), data_);
    data_[text.size()] = '\0';
    size_ = std::size_t(text.size());
}

SecretText::~SecretText()
{
    release();
}

SecretText::SecretText(SecretText&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

SecretText& SecretText::operator=(SecretText&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecretText::wipe(void* data, std::size_t size) noexcept
{
    if (data && size)
        sodium_memzero(data, size);
}

void SecretText::release() noexcept
{
    // sodium_free wipes before it gives the pages back.
    if (data_)
        sodium_free(data_);
    data_ = nullptr;
    size_ = 0;
}

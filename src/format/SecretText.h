#pragma once

#include <QByteArrayView>

#include <cstddef>

// A passphrase (or another small secret) in memory of its own: allocated apart from the
// heap, kept out of swap and core dumps where the system allows, and wiped when it goes.
// Never converted to QString or QByteArray, whose copies nobody wipes. Move-only.
class SecretText
{
public:
    SecretText() = default;
    // A copy of text; the caller wipes its own.
    explicit SecretText(QByteArrayView text);
    ~SecretText();
    SecretText(SecretText&& other) noexcept;
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    bool isEmpty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const char* data() const { return data_; }
    QByteArrayView view() const { return {data_, qsizetype(size_)}; }

    // Wipes a buffer that held a secret.
    static void wipe(void* data, std::size_t size) noexcept;

private:
    void release() noexcept;

    char* data_ = nullptr; // NUL-terminated, for the C interfaces that want one
    std::size_t size_ = 0;
};

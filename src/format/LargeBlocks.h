#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Memory for the large tables that a list of a million entries needs: names, sort keys,
// row orders. The first touch of fresh memory costs a page fault per page, and with
// small pages a sort of a million rows can spend longer in those faults than in sorting.
// Blocks from here are asked to be backed by large pages where the system offers them;
// elsewhere they are plain heap memory.
namespace LargeBlocks {
// Blocks smaller than this come from the heap.
inline constexpr std::size_t LargeBytes = std::size_t(256) << 10;

void* allocate(std::size_t bytes);
void release(void* block, std::size_t bytes) noexcept;

template <typename T> struct Allocator
{
    using value_type = T;

    Allocator() = default;
    template <typename U> Allocator(const Allocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(LargeBlocks::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { LargeBlocks::release(p, n * sizeof(T)); }

    template <typename U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

template <typename T> using Vector = std::vector<T, Allocator<T>>;

// A block of bytes as the system hands it over, not filled first, for stores that write
// every byte before they read it (names, keys): a vector of chars would pass over all of its
// megabytes once to zero them and, in an instrumented build, once more to destroy them.
class Bytes
{
public:
    explicit Bytes(std::size_t size) : data_(static_cast<char*>(allocate(size))), size_(size) {}
    ~Bytes() { release(data_, size_); }
    Bytes(Bytes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    Bytes& operator=(Bytes&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_;
    std::size_t size_;
};
} // namespace LargeBlocks

#pragma once

#include <cstddef>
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
} // namespace LargeBlocks

#include "format/LargeBlocks.h"

#include <new>

#ifdef __linux__
#include <sys/mman.h>

#include <cstdint>
#endif

namespace {
#ifdef __linux__
constexpr std::size_t LargePage = std::size_t(2) << 20;

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + LargePage - 1) / LargePage * LargePage;
}
#endif
} // namespace

namespace LargeBlocks {

void* allocate(std::size_t bytes)
{
#ifdef __linux__
    if (bytes >= LargeBytes) {
        // Large pages must start on a large-page boundary: map one page more than needed
        // and give back what lies before and after the aligned part.
        const std::size_t size = mappedSize(bytes);
        void* mapped = mmap(nullptr, size + LargePage, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + LargePage - 1) / LargePage * LargePage;
        if (aligned > start)
            munmap(mapped, aligned - start);
        const std::uintptr_t end = start + size + LargePage;
        if (end > aligned + size)
            munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
        void* block = reinterpret_cast<void*>(aligned);
        madvise(block, size, MADV_HUGEPAGE); // only advice: without it, small pages serve
        return block;
    }
#endif
    return ::operator new(bytes);
}

void release(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
#ifdef __linux__
    if (bytes >= LargeBytes) {
        munmap(block, mappedSize(bytes));
        return;
    }
#endif
    ::operator delete(block);
}

} // namespace LargeBlocks

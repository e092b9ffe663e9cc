#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

// Sorting by an unsigned integer key a byte at a time, in place (no second table the size
// of the items): each pass puts the items into 256 buckets by one byte of the key, highest
// byte first, and the buckets are then sorted apart. For millions of items this is several
// times quicker than comparing, as each pass only reads and swaps; what stays in a small
// bucket, or agrees on every byte, is finished by comparing.
namespace ByteBuckets {

// Where each bucket starts after a partition; the last is the end of the range.
using Starts = std::array<std::size_t, 257>;

// Whether a partition left every item in one bucket.
inline bool inOneBucket(const Starts& start)
{
    for (std::size_t b = 0; b < 256; ++b)
        if (start[b + 1] - start[b] == start[256] - start[0])
            return true;
    return false;
}

// Puts items[begin, end) in order of the byte of key(item) at bit shift (its bits
// shift to shift + 7), each bucket in no particular order, and returns where each bucket
// starts. When every item has the same byte there, nothing moves.
template <typename Items, typename Key>
Starts partition(Items& items, std::size_t begin, std::size_t end, int shift, const Key& key)
{
    const auto bucketOf = [&](const auto& item) {
        return std::size_t(std::uint64_t(key(item)) >> shift) & 0xFF;
    };
    Starts start{};
    for (std::size_t i = begin; i < end; ++i)
        ++start[bucketOf(items[i]) + 1];
    start[0] = begin;
    for (std::size_t b = 1; b <= 256; ++b)
        start[b] += start[b - 1];
    if (inOneBucket(start))
        return start;
    // Each bucket's next free place takes the item that belongs there; the item found in
    // that place moves on to its own bucket.
    std::array<std::size_t, 256> next;
    std::copy(start.begin(), start.begin() + 256, next.begin());
    for (std::size_t b = 0; b < 256; ++b) {
        while (next[b] < start[b + 1]) {
            auto item = std::move(items[next[b]]);
            for (std::size_t home = bucketOf(item); home != b; home = bucketOf(item))
                std::swap(item, items[next[home]++]);
            items[next[b]++] = std::move(item);
        }
    }
    return start;
}

// Sorts items[begin, end) by key(item) from the byte at bit shift down (the bits above it
// must already agree, or not matter), finishing ranges of fewer than small items and
// items equal in every byte with less, which must agree with the key where keys differ.
template <typename Items, typename Key, typename Less>
void sort(Items& items, std::size_t begin, std::size_t end, int shift, const Key& key,
          const Less& less, std::size_t small)
{
    const auto at = [&items](std::size_t i) { return items.begin() + std::ptrdiff_t(i); };
    for (; shift >= 0 && end - begin >= small; shift -= 8) {
        const Starts start = partition(items, begin, end, shift, key);
        if (inOneBucket(start))
            continue;
        for (std::size_t b = 0; b < 256; ++b) {
            if (start[b + 1] - start[b] < 2)
                continue;
            if (shift > 0)
                ByteBuckets::sort(items, start[b], start[b + 1], shift - 8, key, less, small);
            else
                std::sort(at(start[b]), at(start[b + 1]), less); // equal keys
        }
        return;
    }
    std::sort(at(begin), at(end), less);
}

} // namespace ByteBuckets

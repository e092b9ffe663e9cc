#pragma once

#include "entries/EntryTable.h"

#include <QByteArrayView>

#include <array>
#include <vector>

// The names and stored entries of a batch of rows, looked up together. Sorted rows lie
// scattered over the entry table, the names and the working copy, so a row read on its
// own waits for memory three times in turn (its entry, its name, its fields). Here each
// stage asks for what the next one reads for the whole batch before reading any of it,
// so the waits of a batch overlap.
struct RowBatch
{
    static constexpr std::size_t Size = 64;

    std::size_t count = 0;
    std::array<QByteArrayView, Size> names; // empty for NoEntry
    std::array<qint64, Size> tags;          // 0 for NoEntry or an entry without fields
    // The byte before the entry's first field in work (a field separator in a sound
    // working copy); '\0' where the tag lies outside work.
    std::array<char, Size> heads;

    // Looks up rows[base, base + rowCount), rowCount at most Size.
    void load(const EntryTable& entries, const std::vector<EntryId>& rows, std::size_t base,
              std::size_t rowCount, QByteArrayView work)
    {
        count = rowCount;
        const qint64 size = work.size();
        for (std::size_t k = 0; k < count; ++k) {
            if (rows[base + k] != NoEntry)
                entries.prefetchEntry(rows[base + k]);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const EntryId id = rows[base + k];
            tags[k] = id == NoEntry ? 0 : entries.tag(id);
            if (id != NoEntry)
                entries.prefetchName(id);
            if (tags[k] > 0 && tags[k] <= size)
                __builtin_prefetch(work.data() + tags[k] - 1);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const EntryId id = rows[base + k];
            names[k] = id == NoEntry ? QByteArrayView() : entries.name(id);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const qint64 head = tags[k] - 1;
            if (head < 0 || head >= size) {
                heads[k] = '\0';
                continue;
            }
            heads[k] = work[head];
            // An entry mostly spans two cache lines.
            if (head + 64 < size)
                __builtin_prefetch(work.data() + head + 64);
        }
    }
};

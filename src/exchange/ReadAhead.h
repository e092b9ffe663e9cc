#pragma once

#include "exchange/EntryReader.h"
#include "exchange/ExchangeEntry.h"
#include "exchange/ExchangeError.h"
#include "exchange/GarbledText.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <vector>

// Entries read on a thread of their own while the caller writes the ones read before: the
// file's reading and the text's conversion on one core, the caller's checking and writing
// on the other.
namespace ReadAhead {

// Entries one after another as a list holds them (ListPieces::appendEntry), with where each
// one's name and tag (first field) are in `bytes` and where the reader found it.
struct Batch
{
    struct Entry
    {
        qsizetype name;
        qsizetype nameSize;
        qsizetype tag;
        ExchangeError::Place place;
    };
    QByteArray bytes;
    std::vector<Entry> entries;
    int percentRead = 0; // of the file, when the batch was full

    QByteArrayView name(const Entry& e) const
    {
        return QByteArrayView(bytes).sliced(e.name, e.nameSize);
    }
    // The index of the entry whose bytes hold the offset.
    std::size_t entryAt(qsizetype offset) const;
    // The entry at index as the reader gave it (its line breaks settled).
    ExchangeEntry entry(std::size_t index) const;
    // The first garbled text (GarbledText::inEntry) of the batch's entries, or nothing.
    std::optional<GarbledText::Finding> garbled() const;
    // How many of the batch's entries hold garbled text; `first` gets the first of them
    // unless it holds one already.
    qint64 countGarbled(std::optional<GarbledText::Finding>& first) const;
};

// A reader of EntryReader's kind, given the sink and the progress it is to call (on the
// reading thread: what it tells goes with the next batch).
using ReadAll = std::function<void(const EntryReader::Sink&, const Progress&)>;
// Takes each batch on the calling thread, in the reader's order.
using Take = std::function<void(const Batch&)>;

// Runs `readAll` on a second thread and hands its entries, packed, to `take` here. Returns
// once every entry is taken. What the reader or `take` throws stops both sides and is
// thrown here once the reading thread has ended (the taking side's error first); batches
// taken before stay taken, so a caller that must write all or nothing writes in a way it
// can undo.
void read(const ReadAll& readAll, const Take& take);

} // namespace ReadAhead

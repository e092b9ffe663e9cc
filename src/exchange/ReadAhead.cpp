#include "exchange/ReadAhead.h"

#include "exchange/BatchQueue.h"
#include "format/EntryRecord.h"
#include "format/ListPieces.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace {
// Big enough that handing over costs nothing beside the entries, small enough that the
// writing starts at once. Enough wait that the reading goes on while the writing side hands
// a few MB to the file; they stay a few MB.
constexpr std::size_t BatchEntries = 4096;
constexpr qsizetype BatchBytes = qsizetype(512) << 10;
constexpr std::size_t Waiting = 8;

// Thrown through the reader to end it once the taking side has stopped.
struct Stopped
{
};
} // namespace

namespace ReadAhead {

std::size_t Batch::entryAt(qsizetype offset) const
{
    // Each entry begins with its name separator, just before its name.
    const auto after =
        std::upper_bound(entries.begin(), entries.end(), offset,
                         [](qsizetype at, const Entry& e) { return at < e.name - 1; });
    return std::size_t(std::max<std::ptrdiff_t>(0, after - entries.begin() - 1));
}

ExchangeEntry Batch::entry(std::size_t index) const
{
    const Entry& e = entries[index];
    const qsizetype end = index + 1 < entries.size() ? entries[index + 1].name - 1 : bytes.size();
    ExchangeEntry out;
    out.program = name(e).toByteArray();
    out.place = e.place;
    // An entry without fields ends at its name; its tag stands one past.
    if (e.tag <= end) {
        std::vector<QByteArrayView> fields;
        EntryRecord::splitInto(QByteArrayView(bytes).sliced(e.tag, end - e.tag), fields);
        for (QByteArrayView f : fields)
            out.fields.push_back(f.toByteArray());
    }
    return out;
}

std::optional<GarbledText::Finding> Batch::garbled() const
{
    // The separators between names and fields are plain ASCII, which garbled text never
    // holds, so one look over all the bytes finds what a look at each field would; only
    // the entry found is looked at again, for the place.
    const qsizetype at = GarbledText::find(bytes);
    if (at < 0)
        return std::nullopt;
    return GarbledText::inEntry(entry(entryAt(at)));
}

qint64 Batch::countGarbled(std::optional<GarbledText::Finding>& first) const
{
    qint64 count = 0;
    for (qsizetype from = 0; from < bytes.size();) {
        const qsizetype at = GarbledText::find(QByteArrayView(bytes).sliced(from));
        if (at < 0)
            break;
        const std::size_t index = entryAt(from + at);
        ++count;
        if (!first)
            first = GarbledText::inEntry(entry(index));
        // On past the entry: it counts once, however much of it is garbled.
        from = index + 1 < entries.size() ? entries[index + 1].name - 1 : bytes.size();
    }
    return count;
}

void read(const ReadAll& readAll, const Take& take)
{
    BatchQueue<Batch> queue(Waiting);
    // Batches taken come back to be filled again: new ones each time would cost a page
    // fault for every page of every batch. There are never more than the queue holds, the
    // one being filled and the one being taken.
    BatchQueue<Batch> spare(Waiting + 2);
    std::exception_ptr readError;
    std::thread reader([&] {
        try {
            Batch filling;
            int percentRead = 0;
            const auto start = [&] {
                filling.bytes.reserve(BatchBytes + BatchBytes / 4);
                filling.entries.reserve(BatchEntries);
            };
            const auto handOver = [&] {
                filling.percentRead = percentRead;
                if (!queue.give(std::move(filling)))
                    throw Stopped{};
                filling = spare.tryTake().value_or(Batch{});
                filling.bytes.resize(0);
                filling.entries.clear();
                start();
            };
            start();
            readAll(
                [&](const ExchangeEntry& e) {
                    const qsizetype tag =
                        ListPieces::appendEntry(filling.bytes, e.program, e.fields);
                    filling.entries.push_back(
                        {tag - 1 - e.program.size(), e.program.size(), tag, e.place});
                    if (filling.entries.size() >= BatchEntries ||
                        filling.bytes.size() >= BatchBytes)
                        handOver();
                },
                Progress([&](int percent) { percentRead = percent; }));
            if (!filling.entries.empty())
                handOver();
            queue.close();
        } catch (...) {
            // Thrown again on the calling thread, unless that side stopped first.
            readError = std::current_exception();
            queue.stop();
        }
    });

    std::exception_ptr takeError;
    try {
        while (std::optional<Batch> batch = queue.take()) {
            take(*batch);
            spare.give(std::move(*batch));
        }
    } catch (...) {
        takeError = std::current_exception();
        queue.stop();
    }
    reader.join();
    if (takeError)
        std::rethrow_exception(takeError);
    if (readError)
        std::rethrow_exception(readError);
}

} // namespace ReadAhead

// The journal check: any bytes as the journal a killed session left beside its working copy,
// restored, and the restored list compared with what the session went through.
#include "FuzzChecks.h"
#include "JournalSession.h"

#include "format/FileError.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/ListRecovery.h"

#include <QDir>

#include <algorithm>

using namespace JournalSession;

namespace {
// Reads the same bytes twice: wholeRecords scans them here, and ListRecovery finds and restores
// them from a folder laid out as after a crash. Empty text also covers a journal that was not
// offered, or was refused after being called unreadable.
QString replay(const QByteArray& bytes)
{
    const Session& s = session();
    const QString folder = scratch() + QStringLiteral("crashed/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    writeAll(folder + s.workName, s.work);
    writeAll(ChangeJournal::pathFor(folder + s.workName), bytes);

    const std::vector<Frame> frames = wholeRecords(bytes, s.mark);
    // True as well when there is no whole record, but prefixOf then finds no header, so no exact
    // rows or count are demanded below.
    const bool sessions =
        std::all_of(frames.begin(), frames.end(), [&](const Frame& f) { return s.wrote(f); });
    // The records read, when the journal holds the session's: its first k records in order.
    std::optional<std::size_t> prefix;
    if (sessions) {
        std::vector<Seen> seen;
        for (const Frame& f : frames)
            seen.push_back({f.kind == Kind::Header ? Seen::What::Header : Seen::What::Record,
                            f.kind, f.payload});
        prefix = prefixOf(seen);
    }

    const std::vector<ListRecovery::Recoverable> found = ListRecovery::find(folder);
    if (found.empty()) {
        // Offering nothing fails only when changes are certain: a prefix that ends at a save
        // counts 0 and may go unoffered.
        if (prefix && s.changesAfterSave[*prefix] > 0)
            return QStringLiteral("%1 unsaved changes were not offered")
                .arg(s.changesAfterSave[*prefix]);
        return {};
    }
    if (found.size() != 1)
        return QStringLiteral("one working copy was offered %1 times").arg(found.size());
    ListDocument doc(folder);
    ListRecovery::Result result;
    try {
        result = ListRecovery::restore(doc, found[0]);
    } catch (const FileError& e) {
        if (found[0].readable)
            return QStringLiteral("a journal said readable was refused: ") + e.reason();
        return {};
    }
    if (!found[0].readable)
        return QStringLiteral("a journal said unreadable was restored");
    return checkRestored(doc, result, sessions, prefix, folder);
}
} // namespace

QString FuzzChecks::restoreJournal(QByteArrayView bytes)
{
    return guarded(&replay, bytes);
}

void FuzzChecks::writeJournalSeeds(const QString& folder)
{
    const Session& s = session();
    const QByteArray& j = s.journal;
    const auto at = [&](std::size_t record) { return s.records[record].at; };
    QByteArray flipped = j;
    // Offset 20 lies past the 17 bytes of mark, length, kind and time (4 + 4 + 1 + 8), so the
    // record keeps its head and its old checksum.
    flipped[at(3) + 20] = char(flipped[at(3) + 20] ^ 0x10);
    QByteArray sumWrong = j;
    sumWrong[at(5) - 1] = char(sumWrong[at(5) - 1] ^ 0x01);
    QByteArray headersGone = j;
    // Byte 10 is the top byte of the first header's length, after 6 leading bytes and the 4-byte
    // mark; its lowest bit changes the length by 16777216. The byte at(0) - 3 falls in the
    // checksum that ends the second header.
    headersGone[10] = char(headersGone[10] ^ 0x01);
    headersGone[at(0) - 3] = char(headersGone[at(0) - 3] ^ 0x01);
    // A whole record of the kind, as the journal holds it.
    const auto recordOf = [&](Kind kind) {
        for (const Frame& r : s.records)
            if (r.kind == kind)
                return j.mid(r.at, r.end - r.at);
        qFatal("journal check: the session wrote no record of a kind its seeds need");
    };
    // Bytes 1 and 4 stand before the first mark, so in these two seeds wholeRecords still finds
    // the records.
    QByteArray startGone = j;
    startGone[1] = 'X';
    QByteArray versionFlipped = j;
    versionFlipped[4] = char(versionFlipped[4] ^ 0x40);
    Seeds seeds = commonSeeds(j, at, recordOf(Kind::Append));
    // The added InsertRows record is the session's own but out of order: rows are still checked
    // entry by entry, without a prefix.
    seeds.insert(seeds.end(), {
                                  {"cut-in-the-header", j.left(20)},
                                  {"flipped-record", flipped},
                                  {"wrong-sum", sumWrong},
                                  {"both-headers-damaged", headersGone},
                                  {"start-damaged", startGone},
                                  {"version-flipped", versionFlipped},
                                  {"rows-put-back-twice", j + recordOf(Kind::InsertRows)},
                              });
    writeSeeds(folder, seeds);
}

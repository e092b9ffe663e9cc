// The sealed journal check: any bytes as the sealed journal a killed session on a locked
// list left, opened with its key and restored, and the restored list compared with what the
// session went through. GnuPG takes no part: the key is the session's own, given as the
// passphrase would have opened it.
#include "FuzzChecks.h"
#include "JournalSession.h"

#include "format/FileError.h"
#include "format/LockedFile.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/ListRecovery.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>

using namespace JournalSession;

namespace {
// Nothing is asked: the journal holds the list it began on.
class NoQuestions : public PassphraseSource
{
public:
    bool asked = false;
    SecretText passphrase(const QString&, Purpose, bool) override
    {
        asked = true;
        return {};
    }
};

// How the check sees a whole record of the bytes.
struct Found
{
    Frame frame;
    std::optional<Opened> opened;
    bool sessions = false; // opened, and one of the session's records (or its header)
};

std::vector<Found> found(const QByteArray& bytes, const SealingKey& key)
{
    const Session& s = session();
    std::vector<Found> all;
    for (Frame& f : wholeRecords(bytes, s.mark)) {
        Found one{std::move(f), std::nullopt, false};
        one.opened = openSealed(one.frame, key);
        if (!one.opened) {
            all.push_back(std::move(one));
            continue;
        }
        const Opened& o = *one.opened;
        if (o.kind == Kind::SealedHeader)
            one.sessions = o.payload.startsWith(s.headerStart);
        else if (o.kind == Kind::Saved)
            one.sessions = true; // its list's path tells nothing of the entries
        else if (o.kind == Kind::Base)
            one.sessions = o.extra == s.base;
        for (std::size_t k = 0; k < s.records.size() && !one.sessions; ++k)
            one.sessions = o.kind == s.records[k].kind && o.payload == s.records[k].payload &&
                           o.extra == s.extras[k];
        all.push_back(std::move(one));
    }
    return all;
}

// The records the reader takes after opening them with the key: each must be a whole record
// of the bytes that opens to just what the reader took. None that does not open is replayed.
// restorable: a header opened and the reader holds the session's list it began on.
QString checkOpened(const QString& path, const std::vector<Found>& records, const SealingKey& key,
                    bool& restorable)
{
    restorable = false;
    ChangeJournal::Contents contents = ChangeJournal::read(path);
    if (!contents.readable || !contents.sealed || !ChangeJournal::unseal(contents, key))
        return {};
    for (const ChangeJournal::Record& r : contents.records) {
        const auto whole = std::find_if(records.begin(), records.end(), [&](const Found& f) {
            return f.frame.end == r.end && f.frame.kind == r.kind;
        });
        if (whole == records.end())
            return QStringLiteral("a record that is no whole record was read, ending at %1")
                .arg(r.end);
        if (!whole->opened)
            return QStringLiteral("a record that does not open was taken, ending at %1").arg(r.end);
        if (whole->opened->payload != r.payload || whole->opened->extra != r.extra)
            return QStringLiteral("the record ending at %1 was opened to other bytes").arg(r.end);
        restorable = restorable || (r.kind == Kind::Base && whole->sessions);
    }
    restorable = restorable && contents.header.baseHash == SealingKey::hashOf(session().base);
    return {};
}

QString replay(const QByteArray& bytes)
{
    const Session& s = session();
    const SealingKey key = knownKey();
    const QString folder = scratch() + QStringLiteral("sealed/");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = folder + s.sealedName;
    writeAll(path, bytes);

    const std::vector<Found> records = found(bytes, key);
    bool restorable = false;
    if (QString failure = checkOpened(path, records, key, restorable); !failure.isEmpty())
        return failure;
    const bool sessions = std::all_of(records.begin(), records.end(),
                                      [](const Found& f) { return !f.opened || f.sessions; });
    std::optional<std::size_t> prefix;
    if (sessions) {
        std::vector<Seen> seen;
        for (const Found& f : records) {
            if (!f.opened || f.opened->kind == Kind::Base)
                seen.push_back({Seen::What::PassedOver, f.frame.kind, {}});
            else if (f.opened->kind == Kind::SealedHeader)
                seen.push_back({Seen::What::Header, f.frame.kind, {}});
            else
                seen.push_back({Seen::What::Record, f.opened->kind, f.opened->payload});
        }
        prefix = prefixOf(seen);
    }

    const std::vector<ListRecovery::Recoverable> offered = ListRecovery::find(folder);
    if (offered.empty()) {
        if (prefix && s.changesAfterSave[*prefix] > 0)
            return QStringLiteral("%1 unsaved changes were not offered")
                .arg(s.changesAfterSave[*prefix]);
        return {};
    }
    if (offered.size() != 1 || !offered[0].sealed)
        return QStringLiteral("one sealed journal was offered as %1").arg(offered.size());
    ListDocument doc(folder);
    NoQuestions passphrases;
    ListRecovery::Result result;
    try {
        result = ListRecovery::restore(doc, offered[0], knownKey(), Lock{true, {}}, passphrases);
    } catch (const FileError& e) {
        if (offered[0].readable && restorable && sessions)
            return QStringLiteral("a journal that holds its header and list was refused: ") +
                   e.reason();
        return {};
    }
    if (passphrases.asked)
        return QStringLiteral("a passphrase was asked for");
    if (!offered[0].readable)
        return QStringLiteral("a journal said unreadable was restored");
    if (!doc.locking().isLocked())
        return QStringLiteral("the restored list is not locked");
    // Saved again without its lock, which GnuPG would take.
    doc.setLocking({});
    return checkRestored(doc, result, sessions, prefix, folder);
}

// A whole record of bytes at `at` (see wholeRecords) with its checksum made right again after
// its kind, time or payload was changed.
void sumAgain(QByteArray& bytes, qsizetype at, qsizetype end)
{
    const qsizetype summedAt = at + session().mark.size();
    qToBigEndian<quint32>(
        ChangeJournal::checksumOf(QByteArrayView(bytes).sliced(summedAt, end - 4 - summedAt)),
        bytes.data() + end - 4);
}
} // namespace

QString FuzzChecks::restoreSealedJournal(QByteArrayView bytes)
{
    return guarded(&replay, bytes);
}

void FuzzChecks::writeSealedJournalSeeds(const QString& folder)
{
    const Session& s = session();
    const QByteArray& j = s.sealed;
    const std::vector<Frame> frames = wholeRecords(j, s.mark);
    // Two headers and the list it began on come first.
    const auto at = [&](std::size_t record) { return frames[record + 3].at; };
    const auto endOf = [&](std::size_t record) { return frames[record + 3].end; };
    const auto recordOf = [&](Kind kind) {
        for (std::size_t r = 0; r < s.records.size(); ++r)
            if (s.records[r].kind == kind)
                return j.mid(at(r), endOf(r) - at(r));
        qFatal("journal check: the session wrote no record of a kind its seeds need");
    };
    // The last record of the kind: after the save, so that what does not open is lost.
    const auto lastOf = [&](Kind kind) {
        for (std::size_t r = s.records.size(); r-- > 0;)
            if (s.records[r].kind == kind)
                return r;
        qFatal("journal check: the session wrote no record of a kind its seeds need");
    };
    // Whole again, but no longer what was sealed: it does not open.
    QByteArray sealFlipped = j;
    const std::size_t append = lastOf(Kind::Append);
    sealFlipped[endOf(append) - 10] = char(sealFlipped[endOf(append) - 10] ^ 0x04);
    sumAgain(sealFlipped, at(append), endOf(append));
    QByteArray timeChanged = j;
    const std::size_t overlay = lastOf(Kind::Overlay);
    timeChanged[at(overlay) + 8 + 8] = char(timeChanged[at(overlay) + 8 + 8] ^ 0x01);
    sumAgain(timeChanged, at(overlay), endOf(overlay));
    QByteArray kindChanged = j;
    const std::size_t rename = lastOf(Kind::Rename);
    kindChanged[at(rename) + 8] = char(Kind::Overlay);
    sumAgain(kindChanged, at(rename), endOf(rename));
    QByteArray headersAltered = j;
    for (std::size_t h = 0; h < 2; ++h) {
        headersAltered[frames[h].end - 6] = char(headersAltered[frames[h].end - 6] ^ 0x20);
        sumAgain(headersAltered, frames[h].at, frames[h].end);
    }
    QByteArray baseFlipped = j;
    baseFlipped[frames[2].end - 30] = char(baseFlipped[frames[2].end - 30] ^ 0x01);
    QByteArray versionFlipped = j;
    versionFlipped[5] = char(versionFlipped[5] ^ 0x01);
    Seeds seeds = commonSeeds(j, at, recordOf(Kind::Append));
    seeds.insert(seeds.end(), {
                                  {"cut-in-the-list-it-began-on", j.left(frames[2].at + 40)},
                                  {"sealed-append-altered", sealFlipped},
                                  {"time-changed", timeChanged},
                                  {"kind-changed", kindChanged},
                                  {"headers-sealed-part-altered", headersAltered},
                                  {"list-it-began-on-damaged", baseFlipped},
                                  {"version-flipped", versionFlipped},
                              });
    writeSeeds(folder, seeds);
}

#include "storage/SealedJournal.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListScanner.h"
#include "format/LockedFile.h"
#include "format/MemoryFile.h"
#include "format/SealingKey.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/WorkingCopyLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A passphrase already given, handed to GnuPG from another thread.
class GivenPassphrase : public PassphraseSource
{
public:
    explicit GivenPassphrase(const SecretText& given) : given_(given) {}
    SecretText passphrase(const QString&, Purpose, bool retry) override
    {
        // A second question means it did not do: nobody else is there to ask.
        return retry ? SecretText() : SecretText(given_.view());
    }

private:
    const SecretText& given_;
};

// The place of a new sealed journal for the list at listPath, with its lock.
ChangeLog::Sealing claim(const QString& folder, const QString& listPath)
{
    WorkingCopyLock::Place place = WorkingCopyLock::claimFree(
        folder + QFileInfo(listPath).fileName(), ChangeJournal::SealedSuffix,
        [](const QString& journal) {
            return QFileInfo::exists(journal) && ChangeJournal::holdsUnsavedWork(journal);
        });
    ChangeLog::Sealing sealing;
    sealing.path = std::move(place.path);
    sealing.lock = std::move(place.lock);
    return sealing;
}

// The names of a list's bytes, in file order.
void readNames(QByteArrayView list, EntryTable& names)
{
    struct Names : ListScanEvents
    {
        EntryTable& table;
        explicit Names(EntryTable& t) : table(t) {}
        void name(QByteArrayView name, qint64) { table.add(name); }
    } found(names);
    ListScanner scanner(found);
    scanner.feed(list);
    scanner.finish();
}

// What a restore needs to make the rows, names and fields as they stand of the journal's
// list, whose entries its scan gives in file order, their rows too.
void recordState(ListDocument& doc, ChangeLog& log)
{
    // Not read into rows yet (a version just restored): a restore's scan of the list gives
    // them as Scan will.
    if (doc.entries().size() == 0)
        return;
    EntryTable scanned;
    readNames(doc.work().bytes(), scanned);
    const EntryTable& entries = doc.entries();
    if (scanned.size() != entries.size())
        throw FileError(doc.CurrentPath(),
                        QCoreApplication::translate("ChangeJournal", "Cannot record the change"));
    const quint32 count = quint32(entries.size());
    ChangeRecord::RemoveRows all;
    all.entries.reserve(entries.size());
    for (EntryId id = 0; id < entries.size(); ++id)
        all.entries.push_back(id);
    if (!all.entries.empty())
        log.add(ChangeRecord::of(all), count);
    ChangeRecord::InsertRows rows;
    for (const EntryId id : doc.entryList().rows())
        if (id != NoEntry)
            rows.rows.emplace_back(int(rows.rows.size()), id);
    if (!rows.rows.empty())
        log.add(ChangeRecord::of(rows), count);
    for (EntryId id = 0; id < entries.size(); ++id)
        if (entries.name(id) != scanned.name(id))
            log.add(ChangeRecord::of(ChangeRecord::Rename{id, entries.name(id).toByteArray()}),
                    count);
    const auto& overlay = doc.overlay().records();
    for (auto it = overlay.cbegin(); it != overlay.cend(); ++it)
        log.add(ChangeRecord::of(ChangeRecord::Overlay{it.key(), it.value()}), count);
}
} // namespace

void SealedJournal::start(ListDocument& doc, PassphraseSource& ask, const QString& baseFile)
{
    ChangeLog& log = doc.log_;
    try {
        Lock lock = doc.locking().lock;
        // A list that opens with a passphrase or a key, opened with the key: the journal's
        // key is locked to the keys only, rather than asking for the passphrase again.
        if (const auto* held = dynamic_cast<const HeldPassphrase*>(&ask);
            held && !held->holds() && !lock.keys.isEmpty())
            lock.passphrase = false;
        const QByteArrayView bytes = doc.work().bytes();
        ChangeJournal::Header header;
        header.listPath = doc.CurrentPath();
        header.untitled = doc.Untitled();
        header.baseSize = bytes.size();
        header.baseLastByte = bytes.isEmpty() ? '\0' : bytes.back();
        header.baseFile = baseFile;
        ChangeLog::Sealing sealing = claim(doc.ProgramDir(), doc.CurrentPath());
        auto key = std::make_shared<const SealingKey>(SealingKey::random());
        sealing.key = key;
        sealing.baseFile = baseFile;
        if (lock.passphrase && !ask.answers()) {
            // The user's agent asks for it: only here, never from another thread.
            header.keyMessage = LockedFile::lockSecret(doc.CurrentPath(), key->secret(), lock, ask);
            header.baseHash = SealingKey::hashOf(bytes);
            log.startSealed(std::move(sealing), header);
        } else {
            // GnuPG's key derivation takes a good part of a second, and hashing a large list
            // a tenth: both are done on another thread while the window reads the rows, and
            // the journal starts when they are done, before anything is recorded.
            auto passphrase = std::make_shared<SecretText>();
            if (lock.passphrase) {
                *passphrase =
                    ask.passphrase(doc.CurrentPath(), PassphraseSource::Purpose::Lock, false);
                if (passphrase->isEmpty())
                    throw LockError(doc.CurrentPath(), LockError::Reason::Cancelled);
            }
            // A reading of its own of the list in memory, whose first bytes no append changes.
            const int fd =
                ::open(QFile::encodeName(doc.WorkPath()).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throw FileError(doc.CurrentPath(), QString::fromLocal8Bit(std::strerror(errno)));
            log.startSealedLater(
                std::move(sealing), header,
                std::async(std::launch::async, [header, key, lock, passphrase, fd] {
                    const struct Closer
                    {
                        int fd;
                        ~Closer() { ::close(fd); }
                    } closer{fd};
                    ChangeJournal::Header made = header;
                    GivenPassphrase given(*passphrase);
                    made.keyMessage =
                        LockedFile::lockSecret(header.listPath, key->secret(), lock, given);
                    made.baseHash = SealingKey::hashOf(fd, std::max<qint64>(0, header.baseSize - 1),
                                                       header.baseSize > 0
                                                           ? QByteArrayView(&made.baseLastByte, 1)
                                                           : QByteArrayView());
                    return made;
                }));
        }
        if (baseFile.isEmpty()) {
            log.keepBase(bytes);
            recordState(doc, log);
        }
    } catch (const FileError& e) {
        log.startFailed(e.file(), e.reason());
    }
}

void SealedJournal::beforeReplacing(ListDocument& doc, const QString& path) noexcept
{
    ChangeLog& log = doc.log_;
    log.settle();
    const QString& baseFile = log.sealing().baseFile;
    if (!log.isSealed() || baseFile.isEmpty() ||
        (baseFile != path && !FilePaths::sameFile(baseFile, path)))
        return;
    const ChangeJournal::Header& header = log.sealing().header;
    const QByteArrayView bytes = doc.work().bytes();
    if (header.baseSize > bytes.size() || header.baseSize == 0)
        return;
    // The first append wrote over the list's last byte.
    log.keepBase(bytes.first(header.baseSize - 1));
    log.keepBase(QByteArrayView(&header.baseLastByte, 1), header.baseSize - 1);
    log.baseKept();
}

std::unique_ptr<MemoryFile> SealedJournal::intoMemory(ListDocument& doc, const QString& path)
{
    if (doc.slot_.inMemory() ||
        (path != doc.CurrentPath() && !FilePaths::sameFile(path, doc.CurrentPath())))
        return nullptr;
    auto plain = std::make_unique<MemoryFile>(doc.CurrentPath());
    plain->append(doc.work().bytes());
    return plain;
}

void SealedJournal::afterSave(ListDocument& doc, const QString& path,
                              std::unique_ptr<MemoryFile> plain) noexcept
{
    if (path != doc.CurrentPath() && !FilePaths::sameFile(path, doc.CurrentPath()))
        return;
    ChangeLog& log = doc.log_;
    try {
        if (!doc.locking().isLocked()) {
            if (log.isSealed())
                log.remove();
            if (doc.slot_.inMemory()) {
                // Its lock removed, the list goes on as any plain list: its working copy on
                // the disk, and a plain journal beside it that starts with the list as it
                // stands.
                WorkingCopySlot::Claim claim =
                    doc.slot_.claimFor(QFileInfo(doc.CurrentPath()).fileName());
                doc.slot_.create(claim, doc.work().bytes());
                doc.slot_.adopt(std::move(claim));
                doc.startJournal();
                recordState(doc, log);
            }
            return;
        }
        if (plain) {
            // The plain journal goes before the working copy it refers to.
            log.remove();
            doc.slot_.adoptMemory(std::move(plain));
        }
        if (log.isSealed() && !log.sealing().stale)
            return;
        // A journal whose key is locked the old way holds nothing the file does not.
        if (log.isSealed())
            log.remove();
        start(doc, *doc.locking().passphrases, QString());
    } catch (const FileError& e) {
        log.startFailed(e.file(), e.reason());
    } catch (const std::exception&) {
        log.startFailed(doc.CurrentPath(),
                        QCoreApplication::translate("ChangeJournal", "Cannot record the change"));
    }
}

void SealedJournal::lockChanged(ListDocument& doc) noexcept
{
    doc.log_.sealingStale();
}

ListRecovery::Recoverable SealedJournal::setAside(ListDocument& doc)
{
    ChangeLog& log = doc.log_;
    log.sync();
    if (!log.isSealed() || !log.isOpen() || log.hasFailed())
        throw FileError(doc.CurrentPath(),
                        QCoreApplication::translate("ChangeJournal", "Cannot record the change"));
    const QString path = log.path();
    std::shared_ptr<QLockFile> lock = log.takeLock();
    ListRecovery::Recoverable copy = ListRecovery::describe(path, ChangeJournal::summarize(path));
    copy.heldLock = std::move(lock);
    // The journal stays, also when the document goes before a restore (the window closes
    // locked); the plain text goes with the working copy.
    log.letGo();
    doc.CloseWorkingCopy();
    doc.slot_.release();
    doc.resetEntries();
    doc.edited_ = false;
    emit doc.stateChanged();
    return copy;
}

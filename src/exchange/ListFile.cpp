/*
 * Reads a list file as one span of bytes and builds a new one piece by piece. On reading,
 * ListScanner walks the bytes and the collectors turn its events into entries or into findings of
 * damage. On writing, the appender puts down a start, the old list's entries and the added ones,
 * and commit() adds the end and puts the result in place. A locked list passes through a
 * MemoryFile both ways: unlocked into one for reading, gathered in one and locked whole on commit.
 */
#include "exchange/ListFile.h"

#include "exchange/Utf8Text.h"
#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/ListPieces.h"
#include "format/ListScanner.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {
// The fill at which the appender's block is written out: 1,048,576 bytes.
constexpr qsizetype BlockBytes = 1 << 20;
constexpr qint64 NamedFields = 4;

// Where a name or field that begins at offset ends: at the next separator, or at the end.
qint64 textEnd(QByteArrayView bytes, qint64 offset)
{
    return ListFormat::findSeparator(bytes.data() + offset, bytes.data() + bytes.size()) -
           bytes.data();
}

// Gathers each entry's fields and hands the entry on when the next name or the end comes.
struct EntryCollector : ListScanEvents
{
    // Must be the same bytes that the scanner is fed, and in one piece, since the offsets in the
    // events are used to cut names and fields out of it.
    QByteArrayView bytes;
    const std::function<void(const ListFileReader::Entry&)>& visit;
    ListFileReader::Entry entry;
    // False before the first name and after each hand-over, so no entry is visited twice and none
    // is made up for a list without names.
    bool open = false;

    EntryCollector(QByteArrayView b, const std::function<void(const ListFileReader::Entry&)>& v)
        : bytes(b), visit(v)
    {
    }
    void flush()
    {
        if (open)
            visit(entry);
        open = false;
    }
    void name(QByteArrayView, qint64 offset)
    {
        flush();
        entry.nameOffset = offset;
        entry.name = bytes.sliced(offset, textEnd(bytes, offset) - offset);
        // One Entry is used for all, so what a visitor gets is overwritten by the next name; it
        // must copy what it wants to keep.
        entry.fields.clear();
        open = true;
    }
    void field(qint64 offset, qint64)
    {
        entry.fields.push_back(bytes.sliced(offset, textEnd(bytes, offset) - offset));
    }
    void endByte(qint64) { flush(); }
    // Without an end byte the last entry is still handed on.
    void missingEndByte(qint64) { flush(); }
};

// Counts the fields of the open entry and judges it when the next name or the end arrives, as only
// then is the count final.
struct DamageCollector : ListScanEvents
{
    QByteArrayView bytes;
    std::vector<ListFileReader::Damage> found;
    // Where the open entry's name begins; -1 while no entry is open.
    qint64 nameOffset = -1;
    qint64 fields = 0;

    void add(qint64 offset, QString text, bool note = false)
    {
        found.push_back({offset, std::move(text), note});
    }
    QString nameText() const
    {
        return QString::fromUtf8(
            Utf8Text::fromList(bytes.sliced(nameOffset, textEnd(bytes, nameOffset) - nameOffset)));
    }
    // No fields at all is damage, more than four only a note. Both are placed at the separator: a
    // name that begins at offset 4 is reported at 3.
    void entryDone()
    {
        if (nameOffset < 0)
            return;
        // The offset of the name separator, where the entry begins.
        if (fields == 0)
            add(nameOffset - 1,
                QCoreApplication::translate("ListFile", "entry \"%1\" has no fields")
                    .arg(nameText()));
        else if (fields > NamedFields)
            add(nameOffset - 1,
                QCoreApplication::translate("ListFile",
                                            "entry \"%1\" has %2 fields, more than four")
                    .arg(nameText())
                    .arg(fields),
                true);
        // Closes the entry, so that a further end event does not report it again.
        nameOffset = -1;
    }

    void identifier(QByteArrayView id)
    {
        // The length is checked first, so a file cut off within the identifier is told apart from
        // one with a wrong identifier.
        if (id.size() < 3)
            add(0, QCoreApplication::translate("ListFile",
                                               "identifier too short: the file has %1 bytes")
                       .arg(id.size()));
        else if (id != ListFormat::Identifier)
            add(0, QCoreApplication::translate("ListFile", "wrong identifier: not \"NRQ\""));
    }
    void bytesBeforeFirstName(qint64 offset, qint64 length)
    {
        add(offset,
            QCoreApplication::translate("ListFile", "%1 bytes before the first name").arg(length));
    }
    void fieldBeforeFirstName(qint64 offset)
    {
        add(offset - 1, QCoreApplication::translate("ListFile", "field before the first name"));
    }
    void name(QByteArrayView, qint64 offset)
    {
        entryDone();
        nameOffset = offset;
        fields = 0;
    }
    void field(qint64, qint64) { ++fields; }
    void endByte(qint64) { entryDone(); }
    void missingEndByte(qint64 size)
    {
        // The last entry is judged first, which keeps the findings in the order of the file. The
        // missing end byte is then placed at the file's size, just behind its last byte.
        entryDone();
        add(size, QCoreApplication::translate(
                      "ListFile", "no end byte: the list stops at the end of the file"));
    }
    void bytesAfterEnd(qint64 offset, qint64 length)
    {
        add(offset,
            QCoreApplication::translate("ListFile", "%1 bytes after the end byte").arg(length));
    }
};
} // namespace

ListFileReader::ListFileReader(const QString& path, RegularFile::Pipes pipes,
                               PassphraseSource* unlock)
    : path_(path)
{
    // Checked ahead of opening, so a missing list gets the system's plain "no such file" text.
    if (!RegularFile::exists(path))
        throw FileError(path, QCoreApplication::translate("ListFile", "Cannot open the list (%1)")
                                  .arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    map(path, pipes);
    // A locked list read from a pipe stays its bytes: GnuPG reads it again from its name.
    if (unlock && read_.isNull() && !identifierRight() &&
        LockedFile::looksLocked(bytes_.first(std::min<qsizetype>(bytes_.size(), 8192)))) {
        // Kept as a member because bytes_ will refer to its content from here on.
        plain_ = std::make_unique<MemoryFile>(path);
        lock_ = LockedFile::open(path, plain_->fd(), *unlock);
        // The same QFile is used again for the unlocked bytes, so the view of the locked ones is
        // dropped before mapping.
        file_.close();
        bytes_ = {};
        map(plain_->path(), RegularFile::Pipes::Refused);
    }
}

void ListFileReader::map(const QString& path, RegularFile::Pipes pipes)
{
    file_.setFileName(path);
    RegularFile::openForReading(file_, pipes);
    const qint64 size = file_.size();
    // A size of 0 cannot be mapped, and a pipe reports none, so both go on to the reading below.
    if (size > 0) {
        if (uchar* map = file_.map(0, size)) {
            bytes_ = QByteArrayView(reinterpret_cast<const char*>(map), size);
            return;
        }
    }
    // A pipe or a file that cannot be mapped is read whole.
    read_ = file_.readAll();
    // readAll() returns what it got even when it failed midway, so only error() tells a cut-off
    // list from a whole one. The message names path_, the list itself, even when the memory file
    // is being read.
    if (file_.error() != QFileDevice::NoError)
        throw FileError(path_, QCoreApplication::translate("ListFile", "Cannot read the list (%1)")
                                   .arg(file_.errorString()));
    // Only a view: read_ must stay unchanged for as long as bytes_ is used.
    bytes_ = read_;
}

ListFileReader::~ListFileReader() = default;

bool ListFileReader::identifierRight() const
{
    return identifier() == ListFormat::Identifier;
}

// Calls visit during the scan, in file order. The texts are views into this reader's bytes and
// must not outlive it.
void ListFileReader::forEach(const std::function<void(const Entry&)>& visit) const
{
    EntryCollector collector(bytes_, visit);
    ListScanner<EntryCollector> scanner(collector);
    scanner.feed(bytes_);
    scanner.finish();
}

std::vector<ListFileReader::Damage> ListFileReader::damage() const
{
    DamageCollector collector;
    collector.bytes = bytes_;
    ListScanner<DamageCollector> scanner(collector);
    scanner.feed(bytes_);
    // Sends the events for the end, without which the last entry would not be judged.
    scanner.finish();
    // A member of a local is not moved by itself on return, so the move saves a copy of the
    // findings.
    return std::move(collector.found);
}

// Holds the list in the making. Either plain or file is set, never both, and write() and commit()
// go by plain.
struct ListFileAppender::State
{
    State(const QString& path, QFileDevice::Permissions newFileLimit, const Lock& lock,
          PassphraseSource* unlock)
        : path(path), newFileLimit(newFileLimit), lock(lock), unlock(unlock)
    {
        // A locked list is made in memory and locked as a whole at the end.
        if (lock.isLocked())
            plain = std::make_unique<MemoryFile>(path);
        else
            file.emplace(path, newFileLimit, SafeFile::Kind::List);
    }
    QString path;
    QFileDevice::Permissions newFileLimit;
    Lock lock;
    // Must be set when lock is locked, since commit() then dereferences it.
    PassphraseSource* unlock;
    std::optional<SafeFile> file;
    std::unique_ptr<MemoryFile> plain;
    QByteArray block;
    qint64 added = 0;

    void write(QByteArrayView bytes)
    {
        if (plain)
            plain->append(bytes);
        else
            file->write(bytes);
    }
    void flush()
    {
        write(block);
        block.resize(0);
    }
    void flushIfFull()
    {
        if (block.size() >= BlockBytes)
            flush();
    }
    void commit()
    {
        if (plain)
            LockedFile::write(path, plain->fd(), lock, *unlock, newFileLimit);
        else
            file->commit();
    }
};

ListFileAppender::ListFileAppender(const QString& path, QFileDevice::Permissions newFileLimit,
                                   PassphraseSource* unlock)
{
    std::optional<ListFileReader> old;
    Lock lock;
    if (QFile::exists(path)) {
        // The list that is replaced: a regular file only.
        old.emplace(path, RegularFile::Pipes::Refused, unlock);
        // Refused before the state is made, so nothing has been written when this throws.
        if (!old->identifierRight())
            throw FileError(path, QCoreApplication::translate(
                                      "ListFile", "The file is no list: it does not begin with "
                                                  "\"NRQ\", and it is left as it is"));
        // The new list is locked in the same way as the one it replaces.
        lock = old->lock();
    } else if (unlock && LockedFile::hasLockedName(path)) {
        // With no old list to go by, the file name decides: a name for locked lists gets a
        // passphrase.
        lock.passphrase = true;
    }
    state_ = std::make_unique<State>(path, newFileLimit, lock, unlock);
    // The extra quarter, 262,144 bytes, leaves room for the entry that crosses the limit, so the
    // block seldom has to grow.
    state_->block.reserve(BlockBytes + BlockBytes / 4);
    ListPieces::appendStart(state_->block);
    if (old)
        addList(*old);
    // addList() has counted the old entries too; starting again from 0 makes commit() return only
    // those added by the caller.
    state_->added = 0;
}

// Not committed: the old file stays.
ListFileAppender::~ListFileAppender() = default;

void ListFileAppender::add(QByteArrayView name, std::span<const QByteArrayView> fields)
{
    State& s = *state_;
    ListPieces::appendEntry(s.block, name, fields);
    ++s.added;
    s.flushIfFull();
}

void ListFileAppender::add(const ExchangeEntry& entry)
{
    // Views only, which is enough because the texts are copied into the block within this call.
    std::vector<QByteArrayView> views(entry.fields.begin(), entry.fields.end());
    add(entry.program, views);
}

// Takes entries already in list form, separators included, and appends them unchanged. The count
// is taken as given and only adds to the number that commit() returns.
void ListFileAppender::addEntries(QByteArrayView entries, qint64 count)
{
    State& s = *state_;
    s.block.append(entries);
    s.added += count;
    s.flushIfFull();
}

void ListFileAppender::addList(const ListFileReader& other)
{
    // Like importing a list: from its first name separator up to its end byte, as it stands.
    struct Bounds : ListScanEvents
    {
        qint64 names = 0;
        void name(QByteArrayView, qint64) { ++names; }
    } bounds;
    ListScanner<Bounds> scanner(bounds);
    scanner.feed(other.bytes());
    scanner.finish();
    const qint64 first = scanner.firstNameSeparator();
    // Without a name there is no entry to copy, as in a list of just an identifier and an end
    // byte.
    if (first < 0)
        return;
    // The end byte is left out, since commit() writes the only one. With the first separator at 3
    // and the end byte at 40, the 37 bytes from 3 to 39 are copied.
    const qint64 end = scanner.ended() ? scanner.endByteOffset() : other.bytes().size();
    State& s = *state_;
    // The bytes below bypass the block, so what is waiting in it must go out first or the entries
    // would change order.
    s.flush();
    s.write(other.bytes().sliced(first, end - first));
    s.added += bounds.names;
}

// To be called once, after the last entry: the end byte goes in behind all entries, the rest of
// the block is written, and only then is the file put in place.
qint64 ListFileAppender::commit()
{
    State& s = *state_;
    ListPieces::appendEnd(s.block);
    s.flush();
    s.commit();
    return s.added;
}

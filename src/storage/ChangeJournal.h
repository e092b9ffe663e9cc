#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

class SealingKey;

// The changes made to an open list since its working copy was made, kept in an
// append-only file beside the working copy ("<working copy>.journal"), so that a
// program that ends without closing the list (a crash, a power cut) leaves enough to
// rebuild the list as it was.
//
// The file starts with "NRQJ" and a format version, then holds records one after
// another: a mark, a length, the record (its kind, the time it was made, its payload) and
// a CRC-32 of the length and the record. The first record is the header, written twice:
// the list's path, whether the list is untitled, and the size and last byte of the working
// copy when it was made. Every record is handed to the system as it is made, so a killed
// program loses none; sync() puts them on the disk, which the document does within a
// second. A reader that meets damage (a record cut short or not matching its checksum)
// goes on at the next mark that starts a whole record, so damage costs only the records it
// touches; with both copies of the header damaged, the header is made again from the
// records after it and the working copy. Journals of the first format (no marks) are still
// read, up to their first damage, and written on in their own format.
//
// A start (magic and version) that says neither this format nor the first leaves it to the
// records: when every whole record after it is a marked one of a kind this version knows,
// the start was damaged and costs nothing more; otherwise, or when nothing whole follows a
// start that names another version, the journal is another version's (foreign) and none of
// it is replayed. That is safe because damage cannot make records whole (each has its
// checksum), and a later format never passes for this one: one that changes what a record
// means writes under a mark of its own, so that none of its records is whole here, and
// one that keeps the mark only adds kinds, which this reader refuses.
//
// A locked list's journal is sealed (a SealingKey given to start): every record's payload
// but a save's (which names the file, as the header does) is sealed with the key, bound to
// its kind and time (what is sealed: the payload's length, the payload, and what rides
// with it), and an append's record carries the appended bytes themselves, as the
// working copy of a locked list lives in memory only. Its header (kind SealedHeader) holds
// in clear only the list's path and the key, locked as the list is (an OpenPGP message);
// the rest of it is sealed. Kinds and times stay clear, so that a sealed journal is found
// and summed up without its key; unseal() opens the rest once the key is known, a record
// that does not open counting as damage like one whose checksum fails.
//
// Writing never throws: a record that cannot be written leaves the journal failed
// (failed(), error()), and no record is written after it, so what stands on disk is
// always a readable prefix.
class ChangeJournal
{
public:
    enum class Kind : quint8 {
        Header = 1,
        Append = 2,        // entries appended to the working copy, with their rows
        RemoveRows = 3,    // the rows of some entries removed
        InsertRows = 4,    // rows put back at given positions
        Overlay = 5,       // an entry's applied fields stored or dropped
        Rename = 6,        // an entry's name changed
        Sort = 7,          // the rows sorted by name; no change to the list's content
        Saved = 8,         // the list was written to its file: no unsaved changes now
        Replaced = 9,      // the whole list was replaced (a backup restored)
        ColumnSort = 10,   // the rows sorted by a field's column; no change to the content
        Base = 11,         // a piece of the list the journal began on (sealed journals only)
        SealedHeader = 12, // the header of a sealed journal
    };

    struct Header
    {
        QString listPath;
        bool untitled = false;
        qint64 baseSize = 0;      // the working copy's size when it was made
        char baseLastByte = '\0'; // and its last byte, which the first append overwrites
        // Sealed journals only: the journal's key as an OpenPGP message (clear), and, sealed,
        // the locked file whose plain text the working copy began as and that text's hash.
        QByteArray keyMessage;
        QString baseFile;
        QByteArray baseHash;
    };

    struct Record
    {
        Kind kind = Kind::Header;
        qint64 msecsSinceEpoch = 0;
        QByteArray payload;
        QByteArray extra;   // what rode with it in a sealed journal: an append's bytes
        qint64 end = 0;     // offset in the file just after the record
        int lostBefore = 0; // records damage took between this one and the one before
    };

    // What a journal file holds, as far as it can be read.
    struct Contents
    {
        bool readable = false;        // a header was read, or made again from the records
        bool sealed = false;          // a sealed journal's: unseal() before replaying it
        bool foreign = false;         // a whole start that is not this format's
        bool headerRecovered = false; // no copy of the header could be read
        bool startDamaged = false;    // the magic or version was damaged; the records read
        quint16 version = FormatVersion;
        Header header;
        std::vector<Record> records;           // the changes after the header that could be read
        qint64 headerEnd = 0;                  // offset just after the header
        qint64 soundBytes = 0;                 // bytes up to the end of the last whole record
        bool damaged = false;                  // something could not be read
        int lostAtEnd = 0;                     // records damage took after the last one read
        QString problem;                       // why the file is unreadable or damaged
        std::vector<QByteArray> sealedHeaders; // the sealed part of each header copy read
    };

    // What the recovery at start needs to know of a journal without replaying it.
    struct Summary
    {
        bool readable = false;
        bool foreign = false;
        bool damaged = false;
        bool sealed = false;
        int lost = 0; // changes after the last save that damage took
        QString problem;
        QString listPath;
        bool untitled = false;
        int unsavedChanges = 0; // changes after the last save
        QDateTime lastChange;   // of the last record that is a change
    };

    static constexpr quint16 FormatVersion = 2;

    ChangeJournal() = default;
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    static QString pathFor(const QString& workPath);
    // How the name of a sealed journal ends. It stands in the state folder on its own, with
    // no working copy beside it: "<list's file name>.sealed", or "<name>.<n>.sealed".
    static constexpr QLatin1String SealedSuffix{".sealed"};

    // Starts a new journal at path (replacing any), owner-only, with its header, synced;
    // sealed with key when one is given (it must outlive the journal's writing). Never
    // throws; a journal that cannot be made is failed().
    void start(const QString& path, const Header& header, const SealingKey* key = nullptr) noexcept;
    // Goes on writing an existing journal of the given format version after its first
    // soundBytes bytes; anything after them (a cut or damaged record) is cut off first.
    // A sealed one goes on sealed with key. Never throws.
    void resume(const QString& path, qint64 soundBytes, quint16 version = FormatVersion,
                const SealingKey* key = nullptr) noexcept;
    // Adds a record; extra rides with it in a sealed journal (see Record::extra). Never
    // throws; does nothing once failed().
    void add(Kind kind, const QByteArray& payload, QByteArrayView extra = {}) noexcept;
    bool isSealed() const { return key_ != nullptr; }
    // Puts every record added so far on the disk.
    void sync() noexcept;
    bool syncPending() const { return syncPending_; }
    // Closes the file; the journal stays on disk.
    void close() noexcept;
    // Closes and deletes the journal file.
    void remove() noexcept;
    // Closes the file and forgets it: it stays on the disk whatever this journal does next.
    void forget() noexcept;

    bool isOpen() const { return file_ != nullptr; }
    const QString& path() const { return path_; }
    bool failed() const { return failed_; }
    // Why the journal failed: the reason, its file being path().
    const QString& error() const { return error_; }

    static Contents read(const QString& path);
    // Opens what a sealed journal's contents seal, with its key: the header's sealed part
    // and every record's payload. A record that does not open is dropped and counted as
    // lost; false when no copy of the header opens (nothing can be replayed then).
    static bool unseal(Contents& contents, const SealingKey& key);
    static Summary summarize(const QString& path);
    // Whether the journal at path must be kept: changes not saved, any damage, or a file
    // that cannot be read as a journal of this version (left to the user, never thrown
    // away unasked).
    static bool holdsUnsavedWork(const QString& path);

    // Whether a record of this kind counts as a change a user made.
    static bool isChange(Kind kind);
    // The CRC-32 of bytes, as zlib computes it: a record's sum, and an append's.
    static quint32 checksumOf(QByteArrayView bytes);

private:
    void fail(const QString& reason) noexcept;
    bool writeAll(const QByteArray& bytes) noexcept;

    std::unique_ptr<QFile> file_;
    QString path_;
    quint16 version_ = FormatVersion; // of the journal being written
    const SealingKey* key_ = nullptr; // of a sealed journal
    bool failed_ = false;
    bool syncPending_ = false;
    QString error_;
};

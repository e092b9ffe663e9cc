#pragma once

#include "exchange/EntryReader.h"
#include "exchange/ExchangeEntry.h"
#include "format/LockedFile.h"
#include "format/MemoryFile.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// A list file read in place, without a working copy, by the reading every part of the
// program follows (the list scanner): what the command line lists, shows, searches,
// checks and exports. The file is mapped, not read into memory, so a large list costs
// only the pages looked at; a named pipe, where allowed, is read whole. Throws FileError
// when the file cannot be opened or read, or is neither a regular file nor an allowed pipe.
//
// Given a PassphraseSource, a locked list (an OpenPGP message, LockedFile) is opened
// too: its plain text is read into memory (a MemoryFile, never the disk) and read from
// there; LockError says why it could not be. Without one, a locked list's bytes are
// what is read (and no list).
class ListFileReader
{
public:
    explicit ListFileReader(const QString& path,
                            RegularFile::Pipes pipes = RegularFile::Pipes::Allowed,
                            PassphraseSource* unlock = nullptr);
    ~ListFileReader();
    ListFileReader(const ListFileReader&) = delete;
    ListFileReader& operator=(const ListFileReader&) = delete;

    const QString& path() const { return path_; }
    // How the file was locked; not locked for a plain list.
    const Lock& lock() const { return lock_; }
    QByteArrayView bytes() const { return bytes_; }
    // The first three bytes (fewer in a shorter file).
    QByteArrayView identifier() const
    {
        return bytes_.first(std::min<qsizetype>(3, bytes_.size()));
    }
    bool identifierRight() const;

    struct Entry
    {
        QByteArrayView name;
        qint64 nameOffset = 0; // of the name's first byte
        std::vector<QByteArrayView> fields;
    };
    // Every entry in file order; the views are valid while the reader lives.
    void forEach(const std::function<void(const Entry&)>& visit) const;

    // Damage the window reads past: one line each, with the offset where it begins. A
    // note is no damage but worth knowing: fields after the fourth, which the window,
    // import and export carry as they are.
    struct Damage
    {
        qint64 offset;
        QString text;
        bool note = false;
    };
    std::vector<Damage> damage() const;

private:
    void map(const QString& path, RegularFile::Pipes pipes);

    QString path_;
    Lock lock_;
    std::unique_ptr<MemoryFile> plain_; // a locked list's plain text
    QFile file_;
    QByteArray read_; // the content when the file cannot be mapped
    QByteArrayView bytes_;
};

// Writes a list file with entries added at its end, as Save does: to a temporary file
// beside it, its owner's only while written, that replaces it only when complete. A
// replaced list keeps its permissions; a new one gets the usual ones cut to newFileLimit. The
// existing entries are kept byte for byte, from the first name to the end byte (what stands before
// the first name or after the end byte belongs to no entry and is not kept); a missing file becomes
// a new list. Throws FileError when the existing file is no list or a write fails, ExchangeError
// when the added text cannot be stored; the file is then as it was.
//
// Given a PassphraseSource, a locked list stays locked: it is read as ListFileReader reads
// it, the new list is made in memory and written locked as it was (LockedFile::write, the
// same safe replacement). A new list whose name ends in ".gpg" is locked with a passphrase.
class ListFileAppender
{
public:
    explicit ListFileAppender(const QString& path,
                              QFileDevice::Permissions newFileLimit = SafeFile::anyPermissions(),
                              PassphraseSource* unlock = nullptr);
    ~ListFileAppender();

    // Adds one entry; its texts must hold no separator byte.
    void add(QByteArrayView name, std::span<const QByteArrayView> fields);
    void add(const ExchangeEntry& entry);
    // Adds `count` entries given as a list holds them, each from its name separator on.
    void addEntries(QByteArrayView entries, qint64 count);
    // Adds the entries of another list file, byte for byte as they stand.
    void addList(const ListFileReader& other);
    // Writes the end byte and replaces the file. Returns the number of entries added.
    qint64 commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

#pragma once

#include "exchange/EntryReader.h"
#include "exchange/ExchangeEntry.h"
#include "format/RegularFile.h"
#include "format/SafeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>
#include <span>
#include <vector>

// A list file read in place, without a working copy, by the reading every part of the
// program follows (the list scanner): what the command line lists, shows, searches,
// checks and exports. The file is mapped, not read into memory, so a large list costs
// only the pages looked at; a named pipe, where allowed, is read whole. Throws FileError
// when the file cannot be opened or read, or is neither a regular file nor an allowed pipe.
class ListFileReader
{
public:
    explicit ListFileReader(const QString& path,
                            RegularFile::Pipes pipes = RegularFile::Pipes::Allowed);
    ~ListFileReader();
    ListFileReader(const ListFileReader&) = delete;
    ListFileReader& operator=(const ListFileReader&) = delete;

    const QString& path() const { return path_; }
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
    QString path_;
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
class ListFileAppender
{
public:
    explicit ListFileAppender(const QString& path,
                              QFileDevice::Permissions newFileLimit = SafeFile::anyPermissions());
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

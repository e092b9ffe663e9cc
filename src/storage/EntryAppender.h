#pragma once

#include "entries/EntryHandOver.h"
#include "entries/EntryTable.h"
#include "storage/ListDocument.h"

#include <QByteArrayView>

#include <cstddef>
#include <functional>

class WorkingCopy;

// The open list's append transaction: the one way bytes are added to its working copy.
// The new bytes go over its end byte (or after its last byte when it has none) and end
// with a new end byte, so that it stays a well-formed list; then the document records
// the append and gives the entries written their rows at the end of the entry list,
// unsorted, as a restore does when it replays that record. If anything fails on the way,
// the working copy is cut back to what it was and nothing of the entries is kept, so a
// half-written entry never reaches the list.
class EntryAppender
{
public:
    explicit EntryAppender(ListDocument& doc);

    // Appends "^" name "~" serial "~" company "~" OS "~" version and the end byte, and
    // adds a row for the entry; sets Edited. Returns the entry; its tag is the offset of
    // the serial, one past the "~" after the name. The entry gets no number: EntryCount
    // stays as it is. Throws FileError when a text holds a separator byte or a write
    // fails; the working copy and the rows are then as they were.
    EntryId AddEntry(const EntryHandOver& entry);

    // Where a writer puts its bytes, from the end of the working copy on, and the entries
    // it wrote.
    class Pieces
    {
    public:
        // Where the next write goes in the working copy.
        qint64 pos() const;
        // Writes at pos() and moves it on; FileError when the write fails.
        void write(QByteArrayView bytes);
        // The names written, each with its tag `shift` bytes before where the working copy
        // holds its first field (tag 0: none).
        EntryTable names;
        qint64 shift = 0;

    private:
        friend class EntryAppender;
        explicit Pieces(WorkingCopy& work) : work_(work) {}
        WorkingCopy& work_;
    };

    // Runs writePieces, which writes the entries' bytes and names them, then writes the end
    // byte, hands everything to the file, and gives every entry named a number (EntryCount
    // counts it, as it counts entries read from a list) and its row. Returns how many.
    // If anything throws, the working copy gets back its old size and last byte and the
    // error goes on.
    std::size_t Append(const std::function<void(Pieces&)>& writePieces);

private:
    std::vector<EntryId> append(const std::function<void(Pieces&)>& writePieces, bool numbered);

    ListDocument& doc_;
};

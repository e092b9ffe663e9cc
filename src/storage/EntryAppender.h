#pragma once

#include "entries/EntryHandOver.h"
#include "entries/EntryTable.h"

#include <functional>

class ListDocument;

// Appends to the end of the open list's working copy so that it stays a well-formed
// list: the new bytes go over its end byte (or after its last byte when it has none)
// and end with a new end byte. If anything fails on the way, the working copy is cut
// back to what it was, so a half-written entry never reaches the list.
class EntryAppender
{
public:
    explicit EntryAppender(ListDocument& doc);

    // Appends "^" name "~" serial "~" company "~" OS "~" version and the end byte, and
    // adds a row for the entry at the end of the entry list (unsorted); sets Edited.
    // Returns the entry; its tag is the offset of the serial, one past the "~" after the
    // name. The entry gets no number: EntryCount and EntryOffsets stay as they are.
    // Throws FileError when a text holds a separator byte or a write fails; the working
    // copy and the rows are then as they were.
    EntryId AddEntry(const EntryHandOver& entry);

    // The bytes an append wrote: from the first piece up to and including the end byte.
    struct Written
    {
        qint64 from = 0;
        qint64 to = 0;
        quint32 checksum = 0; // CRC-32 of the bytes from `from` up to the end byte
    };

    // Runs writePieces, which writes through the working copy's WriteText from AppendPos on,
    // then writes the end byte and hands everything to the file. If anything throws, the
    // working copy gets back its old size and last byte and the error goes on. The caller
    // gives the entries their rows with ListDocument::appendRows and what this returns.
    Written Append(const std::function<void()>& writePieces);

private:
    ListDocument& doc_;
};

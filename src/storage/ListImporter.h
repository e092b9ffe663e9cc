#pragma once

#include "storage/ListDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Appends every entry of another list file to the open list. The file's names and fields
// go to the end of the working copy byte for byte, from its first name separator up to its
// end byte; each name read is numbered (EntryCount) and gets a row at the end
// of the entry list. An import that fails leaves the working copy, the numbering and the
// rows as they were.
class ListImporter
{
public:
    struct Result
    {
        // Whether the file starts with the list identifier; nothing is imported otherwise.
        bool identifierRight = false;
        // The file's first three bytes; those missing at the end of a shorter file are 0.
        QByteArray identifier;
        qint64 added = 0; // names read from the file
        qint64 total = 0; // EntryCount afterwards
    };

    explicit ListImporter(ListDocument& doc);

    // Imports the list file at path, which is opened for reading only. With the right
    // identifier it sets Edited and adds the rows in one insertion, unsorted. progress gets
    // the share of the file read, now and then and 100 at the end. Throws FileError
    // naming the file and the reason.
    Result Import(const QString& path, const Progress& progress = {});

private:
    ListDocument& doc_;
};

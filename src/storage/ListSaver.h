#pragma once

#include "storage/ListDocument.h"

#include <QString>

#include <functional>

// Writes the open list as a complete list file: the identifier, every row of the entry
// list in its shown order, and the end byte. An applied record is written in place of
// its entry's stored fields; every other entry is copied from the working copy with all
// of its fields. The new content goes to a temporary file in the target's own folder and
// replaces the target only once it is complete.
class ListSaver
{
public:
    explicit ListSaver(ListDocument& doc);

    // Whether the file a save replaces is kept as a backup first (ListBackups, with the
    // document's settings). A backup that cannot be written stops the save (BackupError)
    // unless the caller chose to save without it.
    enum class Backup { Keep, Skip };

    // Saves to path, keeping the file it replaces as a backup first. progress gets the share of
    // rows copied from the working copy, now and then and once at the end (not at all when no row
    // was copied). Leaves the document's flags alone. Throws FileError naming the file and the
    // reason; the file at path is then as it was and no temporary file is left, unless only
    // the sync of its folder failed after it was replaced (the reason says so). Returns once
    // the new file and its name are on the disk.
    void Save(const QString& path, const Progress& progress = {}, Backup backup = Backup::Keep);

private:
    // beforeReplacing runs once the new content is complete, before it replaces the file;
    // what it throws stops the save there. replaced tells a failure after the file was
    // replaced (its folder's sync) from one before.
    void write(const QString& path, const Progress& progress,
               const std::function<void()>& beforeReplacing, bool& replaced);

    ListDocument& doc_;
};

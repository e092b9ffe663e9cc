#pragma once

#include "settings/StoredSettings.h"

#include <QString>
#include <QStringList>

#include <QList>

#include <optional>
#include <utility>

// The settings file "Numira.ini": the last list, the recent paths, the registration
// flag, how long a copied serial stays on the clipboard and how long a locked list waits
// for input before it locks, in sections Main (LastFile, ReggedFileTypes,
// ClearClipboardSeconds, PanelWidth, LockAfterMinutes), History (Item1, Item2, ...),
// ColumnMaps, DialogSizes and ListColumns, stored as UTF-8. Each call reads the file anew;
// each write replaces the whole file atomically and keeps every key it does not own.
// Failures raise FileError.
class SettingsFile
{
public:
    // The reader takes Item1 to Item100; the writer writes no more than that.
    static constexpr int MaxHistory = 100;

    explicit SettingsFile(QString path);

    const QString& path() const { return path_; }

    // A missing file gives the defaults. The history stops at the first missing key or
    // at a value that is exactly "ERROR". ClearClipboardSeconds is read only as a
    // decimal number from 0 (never cleared) to a day, LockAfterMinutes from 0 (never
    // locked) to a week; any other value gives the default.
    StoredSettings load() const;

    // Writes LastFile and the items as Item1, Item2, ... (the first item as Item1) and
    // removes the Item keys above them, so the next load reads exactly these items.
    // Values that an INI line cannot carry back unchanged (line breaks, leading or
    // trailing blanks, the text "ERROR") are left out; such a LastFile is stored empty.
    void save(const QString& lastFile, const QStringList& items);

    void setReggedFileTypes(int value);
    // The panels' width beside the list. load reads it only as a decimal number from 1
    // to 10,000; any other value reads as not stored.
    void setPanelWidth(int width);
    // How long an open locked list waits for input before it locks (0: never); load reads
    // it back as said above.
    void setLockAfterMinutes(int minutes);

    // The column map last chosen for a table with exactly these headings (ColumnMaps, a
    // key per heading set), in the words ColumnMap reads and writes: the settings hold
    // the text, the exchange layer gives it its meaning. Nothing when none is stored.
    std::optional<QString> columnMapWords(const QStringList& headings) const;
    void setColumnMapWords(const QStringList& headings, const QString& words);

    // A dialog's size as the user last left it (section DialogSizes, a key per dialog, as
    // "WIDTHxHEIGHT"). Nothing when not stored or out of range (1 to 10,000 each way).
    std::optional<std::pair<int, int>> dialogSize(const QString& dialog) const;
    void setDialogSize(const QString& dialog, int width, int height);

    // The lists' columns (section ListColumns): which are shown and their widths, as text
    // the window reads and writes. Nothing when the key is not stored.
    std::optional<QString> listColumns(const QString& key) const;
    // Writes every pair at once.
    void setListColumns(const QList<std::pair<QString, QString>>& values);

    // The path box's item list, top first: Item1, Item2, ..., then LastFile. A path met
    // again without regard to letter case keeps its first place; empty paths are dropped.
    static QStringList recentPaths(const StoredSettings& stored);

private:
    void setMainNumber(const char* key, int value);

    QString path_;
};

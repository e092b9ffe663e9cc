#pragma once

#include <QString>
#include <QStringList>

// What the settings file holds, as read at start-up.
struct StoredSettings
{
    QString lastFile;
    // 0: the list-file type still has to be registered with the desktop.
    int reggedFileTypes = 0;
    // Item1 first.
    QStringList history;
    // How long a copied serial stays on the clipboard; 0 keeps it there.
    int clearClipboardSeconds = DefaultClearClipboardSeconds;

    // Where saves keep the versions they replace (empty: beside the list) and how many
    // per list (-1: not set, the default count).
    QString backupFolder;
    int backupCount = -1;

    // The width the window gives the panels beside the list; 0: not stored.
    int panelWidth = 0;

    // How long an open locked list may go without input before it locks; 0: never.
    int lockAfterMinutes = DefaultLockAfterMinutes;

    static constexpr int DefaultClearClipboardSeconds = 30;
    static constexpr int DefaultLockAfterMinutes = 10;
    // The longest wait LockAfterMinutes takes: a week.
    static constexpr int MaxLockAfterMinutes = 7 * 24 * 60;
};

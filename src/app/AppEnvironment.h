#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where the program keeps its files and what it was started with.
struct AppEnvironment
{
    QString programDir;  // ends with a separator
    QString programPath; // the program file itself
    // programPath as the file system's bytes, exact where a QString cannot hold them
    // (bytes that are no UTF-8); empty: encode programPath.
    QByteArray programFile;
    QStringList arguments;

    // The running program's file, its arguments and the folder for its files, chosen by
    // folderFor from the program file's folder.
    static AppEnvironment fromApplication();

    // The folder for working copies and the settings, ending with a separator:
    // programFolder when the user can create files there; otherwise (an installed program,
    // a read-only medium) the per-user data folder, created when needed.
    static QString folderFor(const QString& programFolder);
};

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

    // The program file's folder when the user can write there; otherwise (an
    // installed program) the per-user data folder, created when needed.
    static AppEnvironment fromApplication();
};

#pragma once

#include "format/FileLocations.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Where the program keeps its files and what it was started with.
struct AppEnvironment
{
    // The program file's folder, ending with a separator: only read (the default list,
    // the read-me), never written unless it is portable.
    QString programDir;
    QString programPath; // the program file itself
    // programPath as the file system's bytes, exact where a QString cannot hold them
    // (bytes that are no UTF-8); empty: encode programPath.
    QByteArray programFile;
    // Where the settings and the working copies go.
    FileLocations locations;
    QStringList arguments;

    // The running program's file and arguments, as forProgram gives them.
    static AppEnvironment fromApplication();
    // For the program file at programPath: its folder, and the places FileLocations
    // chooses for that folder from the process environment, prepared (made, older
    // settings moved).
    static AppEnvironment forProgram(const QString& programPath, const QStringList& arguments);
};

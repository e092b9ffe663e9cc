#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files and what it was started with.
struct AppEnvironment
{
    QString programDir;  // ends with a separator
    QString programPath; // the program file itself
    QStringList arguments;

    // The program file's folder when the user can write there; otherwise (an
    // installed program) the per-user data folder, created when needed.
    static AppEnvironment fromApplication();
};

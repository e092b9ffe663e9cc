#pragma once

#include <QString>

// The read-me file that the About panel shows: beside the program when it runs from a
// build or a portable folder, in the documentation folder when it is installed.
namespace ReadMeFile {
// The path of the file named ReadMe.txt in `programDir`, whatever the letter case of
// its name (README.TXT, readme.txt); empty when there is none. When several names
// match, the spelling ReadMe.txt is taken first.
QString find(const QString& programDir);

// The documentation folder of a program installed in `programDir`: the install's
// documentation folder reached from its program folder (bin/../share/doc/numira).
QString installedDocDir(const QString& programDir);

// The read-me found beside the program, else in installedDocDir(programDir); empty when
// there is none.
QString locate(const QString& programDir);

// The read-me's text: UTF-8, or Windows-1252 when it is no valid UTF-8 (an older file).
// Throws FileError naming the file and the reason when it cannot be read.
QString read(const QString& path);
} // namespace ReadMeFile

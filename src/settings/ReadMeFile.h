#pragma once

#include <QString>

// The read-me file that the About panel shows, kept beside the program.
namespace ReadMeFile {
// The path of the file named ReadMe.txt in `programDir`, whatever the letter case of
// its name (README.TXT, readme.txt); empty when there is none. When several names
// match, the spelling ReadMe.txt is taken first.
QString find(const QString& programDir);
} // namespace ReadMeFile

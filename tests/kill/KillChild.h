#pragma once

#include "storage/ListDocument.h"

#include <cstring>

#include <unistd.h>

// What the children of the kill tests share: telling the test where they are, and
// opening their list.
namespace KillChild {

// Unbuffered: the test reads each line the moment it is said.
inline void say(const char* line)
{
    if (::write(STDOUT_FILENO, line, std::strlen(line)) < 0)
        _exit(3);
}

// Opens and scans the list, then says "opened"; false when it cannot be opened.
inline bool open(ListDocument& doc, const QString& listPath)
{
    if (!doc.OpenList(listPath))
        return false;
    doc.Scan();
    say("opened\n");
    return true;
}

} // namespace KillChild

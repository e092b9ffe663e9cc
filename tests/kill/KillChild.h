#pragma once

#include "format/LockedFile.h"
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

// The passphrase of a locked list, from the variable the test sets.
class TestPassphrase : public PassphraseSource
{
public:
    SecretText passphrase(const QString&, Purpose, bool) override
    {
        return SecretText(qgetenv("NUMIRA_TEST_PASSPHRASE"));
    }
};

// Opens and scans the list (a locked one with the test's passphrase), then says "opened";
// false when it cannot be opened.
inline bool open(ListDocument& doc, const QString& listPath)
{
    static TestPassphrase passphrase;
    const bool opened = LockedFile::hasLockedName(listPath) ? doc.OpenLocked(listPath, passphrase)
                                                            : doc.OpenList(listPath);
    if (!opened)
        return false;
    doc.Scan();
    say("opened\n");
    return true;
}

} // namespace KillChild

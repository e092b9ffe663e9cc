#pragma once

#include "format/LockedFile.h"
#include "ui/UserPrompts.h"

// The window's passphrases: asked through UserPrompts, and the one that opened or locked
// the open list kept (in wiped memory) for its saves, which then ask nothing. forget()
// drops it: before another list opens, and when the list is locked anew.
class WindowPassphrases : public PassphraseSource
{
public:
    explicit WindowPassphrases(UserPrompts& prompts) : prompts_(prompts) {}

    SecretText passphrase(const QString& file, Purpose purpose, bool retry) override
    {
        if (purpose == Purpose::Lock && !held_.isEmpty())
            return SecretText(held_.view());
        SecretText given = prompts_.askPassphrase(file, purpose, retry);
        if (!given.isEmpty())
            held_ = SecretText(given.view());
        return given;
    }
    void forget() { held_ = SecretText(); }

private:
    UserPrompts& prompts_;
    SecretText held_;
};

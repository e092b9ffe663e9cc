#pragma once

#include "format/LockedFile.h"
#include "ui/UserPrompts.h"

// The window's passphrases: asked through UserPrompts, and the one that opened or locked
// the open list kept (in wiped memory) for its saves, which then ask nothing. forget()
// drops it: before another list opens, when the list is locked anew, and when it is let
// go of until it is unlocked.
//
// A passphrase typed elsewhere (the window's lock view) is offered for the next open:
// that open takes it without asking, and a wrong one ends the open instead of asking
// again, so that the view says so and the user types anew there.
class WindowPassphrases : public PassphraseSource
{
public:
    explicit WindowPassphrases(UserPrompts& prompts) : prompts_(prompts) {}

    SecretText passphrase(const QString& file, Purpose purpose, bool retry) override
    {
        if (purpose == Purpose::Lock && !held_.isEmpty())
            return SecretText(held_.view());
        SecretText given;
        if (purpose == Purpose::Open && offering_)
            given = std::exchange(offered_, SecretText());
        else
            given = prompts_.askPassphrase(file, purpose, retry);
        if (!given.isEmpty())
            held_ = SecretText(given.view());
        return given;
    }
    void forget() { held_ = SecretText(); }
    // The one the saves use now, and put back: an open of another file (a version kept)
    // that fails leaves the list's own passphrase for its saves, not the one tried.
    SecretText held() const { return SecretText(held_.view()); }
    void keep(SecretText passphrase) { held_ = std::move(passphrase); }

    // The passphrase for the next open, until endOffer().
    void offer(SecretText typed)
    {
        offered_ = std::move(typed);
        offering_ = true;
    }
    void endOffer()
    {
        offered_ = SecretText();
        offering_ = false;
    }

private:
    UserPrompts& prompts_;
    SecretText held_;
    SecretText offered_;
    bool offering_ = false;
};

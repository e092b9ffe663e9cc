#pragma once

#include "format/LockedFile.h"

// The passphrase of --passphrase-fd N: read once from the descriptor (up to a line break
// or its end) into wiped memory, and given for every question of the run, so a script
// that opens and writes a locked list gives it once. Never an argument, which any user
// of the machine could read from the process list.
class FdPassphrase : public PassphraseSource
{
public:
    explicit FdPassphrase(int fd) : fd_(fd) {}
    // An empty passphrase after a wrong one: a descriptor holds no second try.
    SecretText passphrase(const QString& file, Purpose purpose, bool retry) override;

private:
    int fd_;
    bool read_ = false;
    SecretText secret_;
};

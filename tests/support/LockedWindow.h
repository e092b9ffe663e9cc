#pragma once

#include "support/GnupgHome.h"
#include "support/WindowFixture.h"

// The window started with a list written locked with `passphrase` as `name` in the test's
// folder; the window's one question for the passphrase is answered with it.
inline TForm1& startLocked(WindowFixture& f, const QString& name, const QByteArray& list,
                           const QByteArray& passphrase = "pw")
{
    const QString path = f.dir.file(name);
    QueuedPassphrases ask;
    ask.answers << passphrase;
    LockedFile::write(path, list, Lock{true, {}}, ask);
    f.prompts.passphrases << passphrase;
    return f.start({path});
}

#pragma once

#include "format/FileError.h"
#include "format/SafeFile.h"
#include "format/SecretText.h"

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <memory>

// A locked list file: an OpenPGP message (as GnuPG writes and reads it) whose plain text
// is exactly the list's bytes, so that `gpg -d keys.nrq.gpg > keys.nrq` gives the list
// anywhere, and a list a user encrypted with `gpg -c` or `gpg -e` opens here. All of the
// cryptography is GnuPG's, through GPGME: a passphrase lock is GnuPG's symmetric
// encryption (AES-256 and its iterated and salted key derivation), a key lock encrypts to
// OpenPGP keys whose secret halves the user's agent (or a smartcard) holds.

// How a file is locked. A message may be both: either then opens it.
struct Lock
{
    bool passphrase = false; // a passphrase opens it
    QStringList keys;        // the keys it is encrypted to: fingerprints or key ids

    bool isLocked() const { return passphrase || !keys.isEmpty(); }
    bool operator==(const Lock&) const = default;
};

// Where a passphrase comes from: the window's dialog, a descriptor given to the command
// line, a test. GnuPG asks through it (its loopback pinentry); a key's passphrase is asked
// by the user's own pinentry instead, never here.
class PassphraseSource
{
public:
    enum class Purpose {
        Open, // to open the file
        Lock  // a new one to lock the file with
    };
    virtual ~PassphraseSource() = default;
    // Whether this source answers GnuPG's questions itself (loopback); when not, the
    // user's agent asks through its own pinentry.
    virtual bool answers() const { return true; }
    // The passphrase for file, or an empty one when the user cancels. retry: the one
    // given before for this file was wrong.
    virtual SecretText passphrase(const QString& file, Purpose purpose, bool retry) = 0;
};

// The user's agent asks, as gpg itself would.
class AgentPinentry : public PassphraseSource
{
public:
    bool answers() const override { return false; }
    SecretText passphrase(const QString&, Purpose, bool) override { return {}; }
};

// Gives the passphrase given last once more, so that one question serves an open and
// what follows it at once: a second message locked alike (a journal's key, then its list),
// a new lock made to the same passphrase. The first question of an open, or one after a
// wrong answer, goes to `asks`. The passphrase is held in wiped memory for as long as this
// lives.
class HeldPassphrase : public PassphraseSource
{
public:
    explicit HeldPassphrase(PassphraseSource& asks) : asks_(asks) {}
    bool answers() const override { return asks_.answers(); }
    // Whether a passphrase was given (a key may have opened what was opened so far).
    bool holds() const { return !held_.isEmpty(); }
    SecretText passphrase(const QString& file, Purpose purpose, bool retry) override
    {
        if (!held_.isEmpty() && !retry)
            return SecretText(held_.view());
        SecretText given = asks_.passphrase(file, purpose, retry);
        held_ = SecretText(given.view());
        return given;
    }

private:
    PassphraseSource& asks_;
    SecretText held_;
};

// Why a locked file could not be opened or written. The message names the file and the
// reason; never a passphrase, never a word of the list.
class LockError : public FileError
{
public:
    enum class Reason {
        NotLocked,       // no OpenPGP message
        Damaged,         // cut, altered or failing its integrity check
        WrongPassphrase, // after the last try
        NoSecretKey,     // encrypted to keys none of whose secret halves is here
        NoKey,           // a key to lock with that is not there or cannot encrypt
        NoGnuPG,         // GnuPG is not installed
        NoAgent,         // GnuPG's agent does not start
        Cancelled,       // the user gave no passphrase
        Failed           // anything else GnuPG reports
    };
    LockError(QString file, Reason why, const QString& detail = {});
    Reason why() const { return why_; }

private:
    Reason why_;
};

namespace LockedFile {
// How many passphrases one open asks for before it gives up.
constexpr int Tries = 3;

// Whether the name says locked: it ends in ".gpg" (any case).
bool hasLockedName(const QString& path);
// Whether bytes (a file's first few KB) begin as an encrypted OpenPGP message does,
// binary or armored.
bool looksLocked(QByteArrayView head);
// The name a list gets when it is locked: "keys.nrq" becomes "keys.nrq.gpg".
QString lockedName(const QString& plainPath);
// The name it gets when the lock goes: "keys.nrq.gpg" becomes "keys.nrq".
QString plainName(const QString& lockedPath);

// Decrypts the message at path and writes its plain text to the descriptor `into`
// (which the caller gives empty: a MemoryFile). A passphrase is asked for from `ask` up
// to Tries times; a damaged message is refused after all its plain text was seen, and
// `into` is emptied whenever the open fails. Returns how the file was locked. Raises
// LockError naming path. Once a file is open the process leaves no core dump
// (PR_SET_DUMPABLE), which would hold the plain text.
Lock open(const QString& path, int into, PassphraseSource& ask);

// Writes a new locked file at path as its plain text is made: GnuPG encrypts what write()
// is given while the caller makes the next piece (through a pipe, in memory only, read on
// a thread of this writer's own) into a SafeFile, which commit() puts in the place of
// path. Until then path is untouched, and a Writer dropped without commit leaves it so.
// A passphrase lock asks `ask` for the passphrase (Purpose::Lock) here, once and on the
// caller's thread; key locks find the keys in the user's keyring here. Raises LockError
// (or FileError for the disk) naming path: here, from write() once GnuPG has stopped
// early, or from commit().
class Writer
{
public:
    Writer(const QString& path, const Lock& lock, PassphraseSource& ask,
           QFileDevice::Permissions newFileLimit = SafeFile::anyPermissions());
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void write(QByteArrayView plain);
    void commit();

private:
    struct Work;
    std::unique_ptr<Work> work_;
    [[noreturn]] void failed();
};

// The same in one go: the plain text is everything readable from the descriptor `plain`
// from its start, or the bytes given.
void write(const QString& path, int plain, const Lock& lock, PassphraseSource& ask,
           QFileDevice::Permissions newFileLimit = SafeFile::anyPermissions());
void write(const QString& path, QByteArrayView plain, const Lock& lock, PassphraseSource& ask,
           QFileDevice::Permissions newFileLimit = SafeFile::anyPermissions());

// The longest secret lockSecret takes.
constexpr std::size_t MostSecretBytes = 256;
// A small secret (a journal's key) locked as a file of `lock` is: an OpenPGP message of its
// own, made in memory. Raises LockError naming forFile, the list it belongs to.
QByteArray lockSecret(const QString& forFile, const SecretText& secret, const Lock& lock,
                      PassphraseSource& ask);
// The secret such a message holds, asked for as open() asks; `how` gets how it was locked.
// Raises LockError naming forFile.
SecretText openSecret(const QString& forFile, QByteArrayView message, PassphraseSource& ask,
                      Lock* how = nullptr);

// Keeps the process from leaving a core dump, which would carry a locked list's plain
// text to the disk (PR_SET_DUMPABLE); for as long as the process runs.
void keepOutOfCoreDumps() noexcept;

// The user's own keys, those with a secret half that can encrypt (fingerprints), for
// "lock to my key". Raises LockError (NoGnuPG, NoAgent, Failed) naming `forFile`.
QStringList ownKeys(const QString& forFile);
} // namespace LockedFile

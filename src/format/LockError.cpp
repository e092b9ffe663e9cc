/*
 * Builds the text a LockError carries: the Reason picks a fixed English sentence, which is
 * translated and followed by the detail in brackets if there is one. The text is made once, in the
 * constructor, so it keeps the language in use when the error was raised.
 */
#include "format/LockedFile.h"

#include <QCoreApplication>

namespace {
// The context must be the one named in the marks below, or the lookup finds nothing and gives the
// English text back.
QString tr(const char* text)
{
    return QCoreApplication::translate("LockedFile", text);
}

const char* reasonText(LockError::Reason why)
{
    switch (why) {
    case LockError::Reason::NotLocked:
        return QT_TRANSLATE_NOOP("LockedFile", "The file is no OpenPGP message");
    case LockError::Reason::Damaged:
        return QT_TRANSLATE_NOOP("LockedFile",
                                 "The locked file is damaged or cut short: its integrity check "
                                 "fails, so nothing of it is used");
    case LockError::Reason::WrongPassphrase:
        return QT_TRANSLATE_NOOP("LockedFile", "The passphrase is wrong");
    case LockError::Reason::NoSecretKey:
        return QT_TRANSLATE_NOOP("LockedFile",
                                 "The file is locked to a key whose secret key is not here");
    case LockError::Reason::NoKey:
        return QT_TRANSLATE_NOOP("LockedFile", "No key to lock the file with");
    case LockError::Reason::NoGnuPG:
        return QT_TRANSLATE_NOOP("LockedFile",
                                 "GnuPG is not installed (the Debian package gnupg), so locked "
                                 "files cannot be opened or written");
    case LockError::Reason::NoAgent:
        return QT_TRANSLATE_NOOP("LockedFile", "GnuPG's agent does not start");
    case LockError::Reason::Cancelled:
        return QT_TRANSLATE_NOOP("LockedFile", "No passphrase was given");
    case LockError::Reason::Failed:
        return QT_TRANSLATE_NOOP("LockedFile", "GnuPG could not do it");
    }
    return "";
}

QString describe(LockError::Reason why, const QString& detail)
{
    const QString text = tr(reasonText(why));
    // NoKey with the detail "ann" gives "No key to lock the file with (ann)". Both values go in by
    // one arg() call, so a "%1" inside the detail stays as it is.
    return detail.isEmpty() ? text : tr("%1 (%2)").arg(text, detail);
}
} // namespace

LockError::LockError(QString file, Reason why, const QString& detail)
    : FileError(std::move(file), describe(why, detail)), why_(why)
{
}

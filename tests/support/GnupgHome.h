#pragma once

#include "format/LockedFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQueue>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A throwaway GnuPG home for one test: a private folder of its own as GNUPGHOME, so that
// GPGME and gpg start an agent there and never see the user's keys. The agent is stopped
// when it goes.
class GnupgHome
{
public:
    GnupgHome() : old_(qgetenv("GNUPGHOME"))
    {
        home_ = dir_.filePath(QStringLiteral("gnupg"));
        QDir().mkpath(home_);
        QFile::setPermissions(home_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner);
        qputenv("GNUPGHOME", QFile::encodeName(home_));
    }
    ~GnupgHome()
    {
        QProcess::execute(QStringLiteral("gpgconf"),
                          {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
        if (old_.isNull())
            qunsetenv("GNUPGHOME");
        else
            qputenv("GNUPGHOME", old_);
    }
    GnupgHome(const GnupgHome&) = delete;
    GnupgHome& operator=(const GnupgHome&) = delete;

    const QString& path() const { return home_; }

    // Runs gpg in batch mode on this home; fails the test when it fails.
    QByteArray gpg(const QStringList& arguments, const QByteArray& input = {}) const
    {
        QProcess p;
        p.start(QStringLiteral("gpg"),
                QStringList{QStringLiteral("--batch"), QStringLiteral("--yes")} + arguments);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qWarning("gpg %s failed: %s", qPrintable(arguments.join(' ')),
                     p.readAllStandardError().constData());
        lastExit_ = p.exitCode();
        return p.readAllStandardOutput();
    }
    int lastExit() const { return lastExit_; }

    // A key without a passphrase; returns its fingerprint.
    QString makeKey(const QString& userId) const
    {
        gpg({QStringLiteral("--passphrase"), QString(), QStringLiteral("--quick-gen-key"), userId,
             QStringLiteral("default"), QStringLiteral("default"), QStringLiteral("never")});
        const QByteArray listing =
            gpg({QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys"), userId});
        for (const QByteArray& line : listing.split('\n'))
            if (line.startsWith("fpr:"))
                return QString::fromLatin1(line.split(':').value(9));
        return {};
    }

    // What gpg makes of a locked file with a passphrase (its plain text), or of a key.
    QByteArray decrypt(const QString& file, const QString& passphrase = {}) const
    {
        QStringList args{QStringLiteral("--pinentry-mode"), QStringLiteral("loopback")};
        if (!passphrase.isNull())
            args << QStringLiteral("--passphrase") << passphrase;
        return gpg(args << QStringLiteral("--decrypt") << file);
    }

private:
    QTemporaryDir dir_;
    QString home_;
    QByteArray old_;
    mutable int lastExit_ = 0;
};

// Passphrases from a queue, recording each question.
class QueuedPassphrases : public PassphraseSource
{
public:
    QQueue<QByteArray> answers; // empty queue: cancelled
    struct Asked
    {
        QString file;
        Purpose purpose;
        bool retry;
    };
    QList<Asked> asked;

    SecretText passphrase(const QString& file, Purpose purpose, bool retry) override
    {
        asked.append({file, purpose, retry});
        return answers.isEmpty() ? SecretText() : SecretText(answers.dequeue());
    }
};

/*
 * Runs numira-cli against lists locked with a passphrase or a key and checks that reading commands
 * print what they print for a plain list, that changed lists are still locked, and that refused
 * commands add no file. The test functions build their files in a TempDir of their own, locking
 * some with LockedFile::write and queued passphrases, then call cli(), which fills in the folder
 * and a pipe's descriptor and hands back status, output and errors. The GnupgHome member is shared
 * by the test functions and decrypts results without going through the command under test.
 */
#include "cli/NumiraCli.h"
#include "support/GnupgHome.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>

#include <unistd.h>

namespace {
struct Outcome
{
    int status;
    QByteArray out;
    // Holds "{dir}" wherever the folder's path stood, so expected messages can be written without
    // the real path. The out field is handed back untouched.
    QByteArray err;
};

// Runs numira-cli in-process; "{dir}" stands for the test's folder and "{fd}" for a
// descriptor from which the passphrase can be read once.
Outcome cli(const TempDir& dir, const QStringList& args, const QByteArray& passphrase = {})
{
    // The passphrase line goes in before the command starts and the write end is closed at once,
    // so a reader meets the end of the data after one line instead of waiting for more. No thread
    // is needed because a few bytes fit the pipe's buffer; a line larger than that buffer would
    // block in write, as nobody reads yet.
    int pipe[2] = {-1, -1};
    if (::pipe(pipe) != 0)
        qFatal("no pipe");
    const QByteArray line = passphrase + '\n';
    if (::write(pipe[1], line.constData(), size_t(line.size())) != line.size())
        qFatal("cannot write the passphrase");
    ::close(pipe[1]);
    QStringList all{QStringLiteral("numira-cli")};
    // Each argument is taken as a copy, since replace works in place and args is const. "{fd}"
    // becomes the read end of this call's own pipe, so arguments kept for a second call must still
    // say "{fd}" and not the number of a descriptor that is closed by then.
    for (QString a : args)
        all << a.replace(QLatin1String("{dir}"), dir.path())
                   .replace(QLatin1String("{fd}"), QString::number(pipe[0]));
    QByteArray out;
    QByteArray err;
    QBuffer outBuffer(&out);
    QBuffer errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    const int status = NumiraCli::run(all, outBuffer, errBuffer);
    ::close(pipe[0]);
    return {status, out, err.replace(dir.path().toUtf8(), "{dir}")};
}

// Four entries, begun by "^", their fields parted by "~", with one end byte \xA8 last. They cover
// a full entry, accented Windows-1252 bytes, a serial of two lines and an entry with six fields.
// "ED-4417" and "Zeta" serve as marks to look for in a file that must not show them.
const QByteArray Sample("NRQ^Editor~ED-4417-SECRET~Acme~Linux~1.0^Caf\xE9~\xC9t\xE9-99~~~"
                        "^Z1~s\r\nt~Zeta Corp~~^zip~1~2~3~4~5~6\xA8");

// Hidden files count too, so a leftover whose name starts with a dot changes the result. QDir
// sorts by name, which lets two snapshots be compared with ==. Folders are left out.
QStringList filesUnder(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& info :
         QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        names << info.fileName();
    return names;
}
} // namespace

class TestLockedCli : public QObject
{
    Q_OBJECT
private slots:
    void lockAndUnlock();
    void readingCommandsReadALockedList_data();
    void readingCommandsReadALockedList();
    void changesStayLocked_data();
    void changesStayLocked();
    void exportWarnsOrLocks();
    void lockedToAKey();
    void versionsOfALockedList();
    void refusals_data();
    void refusals();

private:
    GnupgHome gnupg_;
};

void TestLockedCli::lockAndUnlock()
{
    TempDir dir;
    dir.write("keys.nrq", Sample);
    Outcome o = cli(dir, {"lock", "{dir}/keys.nrq", "--passphrase-fd", "{fd}"}, "pass one");
    QCOMPARE(o.status, 0);
    QVERIFY2(o.out.contains("keys.nrq.gpg"), o.out.constData());
    QCOMPARE(filesUnder(dir.path()), QStringList{"keys.nrq.gpg"}); // the plain file is gone
    QCOMPARE(gnupg_.decrypt(dir.file("keys.nrq.gpg"), "pass one"), Sample);

    // The plain list is gone by now, so keys.nrq can only come from this unlock. With --keep the
    // locked file stays as well, and the refused lock below needs it there.
    o = cli(dir, {"unlock", "{dir}/keys.nrq.gpg", "--keep", "--passphrase-fd", "{fd}"}, "pass one");
    QCOMPARE(o.status, 0);
    QCOMPARE(TempDir::read(dir.file("keys.nrq")), Sample);
    QVERIFY(QFile::exists(dir.file("keys.nrq.gpg")));

    // --keep keeps the plain one; a locked list that exists is not overwritten.
    o = cli(dir, {"lock", "{dir}/keys.nrq", "--keep", "--passphrase-fd", "{fd}"}, "two");
    QCOMPARE(o.status, 2);
    QVERIFY2(o.err.contains("exists already"), o.err.constData());
    // Still opened by the first passphrase and not by "two": the refused lock has not replaced the
    // file. Once it is removed, the very same command succeeds.
    QCOMPARE(gnupg_.decrypt(dir.file("keys.nrq.gpg"), "pass one"), Sample);
    QVERIFY(QFile::remove(dir.file("keys.nrq.gpg")));
    o = cli(dir, {"lock", "{dir}/keys.nrq", "--keep", "--passphrase-fd", "{fd}"}, "two");
    QCOMPARE(o.status, 0);
    QCOMPARE(TempDir::read(dir.file("keys.nrq")), Sample);
    QCOMPARE(gnupg_.decrypt(dir.file("keys.nrq.gpg"), "two"), Sample);
}

void TestLockedCli::readingCommandsReadALockedList_data()
{
    QTest::addColumn<QStringList>("args"); // LIST is put in front of them
    QTest::newRow("list") << QStringList{"list"};
    QTest::newRow("show") << QStringList{"show", "LIST", "editor"};
    QTest::newRow("find in every field") << QStringList{"find", "LIST", "zeta", "--all-fields"};
    QTest::newRow("check") << QStringList{"check"};
    QTest::newRow("export") << QStringList{"export", "LIST", "--format", "json"};
}

void TestLockedCli::readingCommandsReadALockedList()
{
    QFETCH(QStringList, args);
    // Rows that end with the command name get LIST appended; show, find and export place it
    // themselves, because a name, a text or an option follows it.
    if (!args.contains("LIST"))
        args << "LIST";
    TempDir dir;
    dir.write("keys.nrq", Sample);
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(dir.file("keys.nrq.gpg"), Sample, Lock{true, {}}, ask);

    QStringList plainArgs = args;
    // Anchored at both ends, so only an argument that is LIST as a whole is replaced, not a text
    // that happens to contain it.
    plainArgs.replaceInStrings(QRegularExpression("^LIST$"), "{dir}/keys.nrq");
    QStringList lockedArgs = args;
    lockedArgs.replaceInStrings(QRegularExpression("^LIST$"), "{dir}/keys.nrq.gpg");
    const Outcome plain = cli(dir, plainArgs);
    // The << appends to lockedArgs itself, so the run with the wrong passphrase further down has
    // --passphrase-fd in its arguments already.
    const Outcome locked = cli(dir,
                               lockedArgs << "--passphrase-fd"
                                          << "{fd}",
                               "pw");
    QCOMPARE(locked.status, plain.status);
    // The outputs may differ only where a command names its file, as check does; the plain name is
    // turned into the locked one before the two are compared.
    QCOMPARE(locked.out, QByteArray(plain.out).replace("keys.nrq", "keys.nrq.gpg"));
    QVERIFY(!locked.out.isEmpty());
    const Outcome wrong = cli(dir, lockedArgs, "not it");
    QCOMPARE(wrong.status, 2);
    QVERIFY2(wrong.err.contains("{dir}/keys.nrq.gpg: The passphrase is wrong"),
             wrong.err.constData());
    QVERIFY(wrong.out.isEmpty());
}

void TestLockedCli::changesStayLocked_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("added"); // the entries it adds, as the list holds them
    // add stores the serial N-1 with CR LF after it, while import takes entries over byte for
    // byte, so M-2 has no line end.
    QTest::newRow("add") << QStringList{"add", "LIST", "--program", "New", "--serial", "N-1"}
                         << QByteArray("^New~N-1\r\n~~~");
    QTest::newRow("import a list")
        << QStringList{"import", "LIST", "{dir}/more.nrq"} << QByteArray("^More~M-2~~~");
    QTest::newRow("import a locked list")
        << QStringList{"import", "LIST", "{dir}/more.nrq.gpg"} << QByteArray("^More~M-2~~~");
}

void TestLockedCli::changesStayLocked()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, added);
    TempDir dir;
    QueuedPassphrases ask;
    // One answer for each of the two LockedFile::write calls below. Both files get the same
    // passphrase because the row importing a locked list has a single descriptor to open the two
    // with.
    ask.answers << "pw"
                << "pw";
    const QString path = dir.file("keys.nrq.gpg");
    LockedFile::write(path, Sample, Lock{true, {}}, ask);
    dir.write("more.nrq", "NRQ^More~M-2~~~\xA8");
    LockedFile::write(dir.file("more.nrq.gpg"), QByteArray("NRQ^More~M-2~~~\xA8"), Lock{true, {}},
                      ask);
    const QStringList before = filesUnder(dir.path());
    const QByteArray lockedBefore = TempDir::read(path);
    args.replaceInStrings(QRegularExpression("^LIST$"), path);

    // A wrong passphrase writes nothing.
    Outcome o = cli(dir, args + QStringList{"--passphrase-fd", "{fd}"}, "wrong");
    QCOMPARE(o.status, 2);
    QVERIFY2(o.err.contains("nothing was written"), o.err.constData());
    QCOMPARE(TempDir::read(path), lockedBefore);

    o = cli(dir, args + QStringList{"--passphrase-fd", "{fd}"}, "pw");
    QCOMPARE(o.status, 0);
    QCOMPARE(filesUnder(dir.path()), before); // no plain file beside it
    // Sample loses its end byte, the new entry follows "^zip~1~2~3~4~5~6", and the end byte closes
    // the list again.
    QCOMPARE(gnupg_.decrypt(path, "pw"), Sample.chopped(1) + added + '\xA8');
}

void TestLockedCli::exportWarnsOrLocks()
{
    TempDir dir;
    QueuedPassphrases ask;
    ask.answers << "pw";
    dir.write("keys.nrq", Sample);
    LockedFile::write(dir.file("keys.nrq.gpg"), Sample, Lock{true, {}}, ask);
    const Outcome plain = cli(dir, {"export", "{dir}/keys.nrq", "-o", "{dir}/plain.csv"});
    QCOMPARE(plain.status, 0);
    QCOMPARE(plain.err, QByteArray()); // a plain list's export says nothing

    Outcome o =
        cli(dir, {"export", "{dir}/keys.nrq.gpg", "-o", "{dir}/out.csv", "--passphrase-fd", "{fd}"},
            "pw");
    QCOMPARE(o.status, 0);
    QVERIFY2(o.err.contains("is locked, but the export is not"), o.err.constData());
    QCOMPARE(TempDir::read(dir.file("out.csv")), TempDir::read(dir.file("plain.csv")));

    // The extension before .gpg chooses the format and .gpg itself asks for the lock, so these
    // exports carry no warning, unlike out.csv above.
    for (const char* name : {"out.csv.gpg", "out.json.gpg", "out.xlsx.gpg"}) {
        o = cli(dir,
                {"export", "{dir}/keys.nrq.gpg", "-o", QString("{dir}/") + name, "--passphrase-fd",
                 "{fd}"},
                "pw");
        QCOMPARE(o.status, 0);
        QCOMPARE(o.err, QByteArray());
        const QByteArray bytes = TempDir::read(dir.file(name));
        QVERIFY(!bytes.contains("ED-4417") && !bytes.contains("Zeta"));
        const QByteArray opened = gnupg_.decrypt(dir.file(name), "pw");
        if (QByteArray(name).startsWith("out.csv"))
            QCOMPARE(opened, TempDir::read(dir.file("plain.csv")));
        else if (QByteArray(name).startsWith("out.json"))
            QVERIFY(opened.contains("\"serial\":\"ED-4417-SECRET\""));
        else
            QVERIFY(opened.startsWith("PK")); // a workbook
    }
}

void TestLockedCli::versionsOfALockedList()
{
    TempDir dir;
    QueuedPassphrases ask;
    ask.answers << "pw";
    const QString path = dir.file("keys.nrq.gpg");
    LockedFile::write(path, Sample, Lock{true, {}}, ask);
    const QByteArray first = TempDir::read(path);
    // Each change keeps the locked file it replaces as a version, a copy as it was.
    const QStringList versions{"--backup-folder", "{dir}/versions"};
    QCOMPARE(cli(dir,
                 QStringList{"add", path, "--program", "New", "--serial", "N-1", "--passphrase-fd",
                             "{fd}"} +
                     versions,
                 "pw")
                 .status,
             0);
    // Matches the whole output of backups when it is one version: date and time, the size of the
    // first locked file, then "locked" or a count, then the path as group 1. The time stamp stands
    // before .gpg, so a version's name still ends as a locked list's does.
    const auto line = [&](const QByteArray& out, const QString& entries) {
        return QRegularExpression(
                   QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  %1 bytes  %2  "
                                  "(.*keys\\.nrq\\.[-0-9T]+\\.gpg)\n$")
                       .arg(first.size())
                       .arg(entries))
            .match(QString::fromUtf8(out));
    };

    // Without the passphrase: its date, its size and that it is locked, and how to count.
    Outcome o = cli(dir, QStringList{"backups", path} + versions);
    QCOMPARE(o.status, 0);
    auto match = line(o.out, "locked");
    QVERIFY2(match.hasMatch(), o.out.constData());
    QCOMPARE(TempDir::read(match.captured(1)), first);
    QVERIFY2(o.err.contains("--passphrase-fd"), o.err.constData());
    // With it, the entries as for a plain list's versions; a wrong one counts nothing.
    o = cli(dir, QStringList{"backups", path, "--passphrase-fd", "{fd}"} + versions, "pw");
    QCOMPARE(o.status, 0);
    QVERIFY2(line(o.out, "4 entries").hasMatch(), o.out.constData()); // the four of Sample
    QCOMPARE(o.err, QByteArray());
    o = cli(dir, QStringList{"backups", path, "--passphrase-fd", "{fd}"} + versions, "wrong");
    QVERIFY2(line(o.out, "locked").hasMatch(), o.out.constData());
    QVERIFY2(o.err.contains("does not open"), o.err.constData());

    // The locked version goes back as it is, still locked; plain text never goes under a
    // locked name.
    o = cli(dir, QStringList{"restore", path, match.captured(1)} + versions);
    QCOMPARE(o.status, 0);
    QCOMPARE(TempDir::read(path), first);
    const QString plain = dir.write("plain.nrq", Sample);
    o = cli(dir, QStringList{"restore", path, plain} + versions);
    QCOMPARE(o.status, 2);
    QVERIFY2(o.err.contains("Not a locked list"), o.err.constData());
    QCOMPARE(TempDir::read(path), first);
}

void TestLockedCli::lockedToAKey()
{
    // Made before the lock, since --to looks the key up by its address. No passphrase is passed to
    // cli or decrypt in this function.
    const QString fingerprint = gnupg_.makeKey("Owner <owner@example.org>");
    TempDir dir;
    dir.write("keys.nrq", Sample);
    Outcome o = cli(dir, {"lock", "{dir}/keys.nrq", "--to", "owner@example.org"});
    QCOMPARE(o.status, 0);
    QCOMPARE(gnupg_.decrypt(dir.file("keys.nrq.gpg")), Sample);
    // The agent opens it: nothing asked, nothing given.
    o = cli(dir, {"add", "{dir}/keys.nrq.gpg", "--program", "Key"});
    QCOMPARE(o.status, 0);
    QCOMPARE(gnupg_.decrypt(dir.file("keys.nrq.gpg")), Sample.chopped(1) + "^Key~~~~\xA8");
    o = cli(dir, {"list", "{dir}/keys.nrq.gpg"});
    QVERIFY(o.out.contains("Key\n"));
    QVERIFY(!fingerprint.isEmpty());
}

void TestLockedCli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::newRow("unlock a plain list")
        << QStringList{"unlock", "{dir}/plain.gpg"} << "is not locked";
    QTest::newRow("unlock a name without .gpg")
        << QStringList{"unlock", "{dir}/keys.nrq"} << "is not named as a locked list";
    QTest::newRow("lock to a key that is not there")
        << QStringList{"lock", "{dir}/keys.nrq", "--to", "nobody@example.org"}
        << "No key to lock the file with (nobody@example.org); nothing was written";
    QTest::newRow("a damaged locked list")
        << QStringList{"list", "{dir}/damaged.nrq.gpg", "--passphrase-fd", "{fd}"}
        << "damaged or cut short";
    QTest::newRow("no descriptor number")
        << QStringList{"list", "{dir}/keys.nrq", "--passphrase-fd", "x"} << "takes a descriptor";
}

void TestLockedCli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    TempDir dir;
    dir.write("keys.nrq", Sample);
    dir.write("plain.gpg", Sample);
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(dir.file("damaged.nrq.gpg"), Sample, Lock{true, {}}, ask);
    QByteArray damaged = TempDir::read(dir.file("damaged.nrq.gpg"));
    // "pw" is the right passphrase for this file, so the row that reads it can fail only by the
    // ten bytes cut off its end, and the message must say so rather than blame the passphrase.
    damaged.chop(10);
    dir.write("damaged.nrq.gpg", damaged);
    // Taken after the last file is prepared; a refused command must leave exactly these names.
    const QStringList before = filesUnder(dir.path());
    const Outcome o = cli(dir, args, "pw");
    QCOMPARE(o.status, 2);
    QVERIFY2(QString::fromUtf8(o.err).contains(err), o.err.constData());
    QVERIFY(o.out.isEmpty());
    QCOMPARE(filesUnder(dir.path()), before);
}

QTEST_GUILESS_MAIN(TestLockedCli)
#include "tst_lockedcli.moc"

/*
 * Checks that LockedFile and the gpg program can read each other's files: one side locks a list,
 * the other opens it, and the bytes must match exactly. The tests that touch the disk each make
 * their own TempDir, while one GnupgHome, with the keys made in it, serves the whole run.
 * Passphrases come from a QueuedPassphrases: a test queues answers, calls write or open, then
 * looks at the recorded questions in asked. Failures must arrive as LockError or FileError and
 * leave neither plain bytes in memory nor a changed file on disk.
 */
#include "format/LockedFile.h"
#include "format/MemoryFile.h"
#include "support/FileSizeLimit.h"
#include "support/GnupgHome.h"
#include "support/TempDir.h"

#include <QtTest>

#include <unistd.h>

namespace {
QByteArray contentOf(const MemoryFile& file)
{
    QByteArray bytes(file.size(), Qt::Uninitialized);
    // Reads from offset 0 whatever the descriptor's position is, so what open wrote through the
    // same descriptor needs no seek back first.
    const ssize_t n = ::pread(file.fd(), bytes.data(), size_t(bytes.size()), 0);
    // The array starts uninitialized. A short read keeps just the bytes that were read and a
    // failed one gives an empty array, so stray memory is not compared.
    bytes.truncate(n < 0 ? 0 : n);
    return bytes;
}

// Gives the same bytes on every call, so a test may call it again to compare. Entry 2 is "^Program
// 2~SERIAL-15838", a line break within the field, "second line~Company~Linux~1.2". The 2000
// entries make well over 100,000 bytes, and "SERIAL-" stands in each of them as a mark to search
// for in a locked file.
QByteArray sampleList()
{
    QByteArray list("NRQ");
    for (int i = 0; i < 2000; ++i)
        list += "^Program " + QByteArray::number(i) + "~SERIAL-" + QByteArray::number(i * 7919) +
                "\r\nsecond line~Company~Linux~1." + QByteArray::number(i);
    return list + char(0xA8);
}
} // namespace

class TestLockedFile : public QObject
{
    Q_OBJECT
private slots:
    void passphraseLockIsGnupgsOwn();
    void keyLockOpensWithTheKey();
    void gnupgsOwnFilesOpen_data();
    void gnupgsOwnFilesOpen();
    void wrongPassphraseIsAskedAgainThenRefused();
    void badFilesAreRefused_data();
    void badFilesAreRefused();
    void failedWriteKeepsTheOldFile();
    void names_data();
    void names();

private:
    // Kept for the whole run, so a key made by one test is still there for the next. A test that
    // needs a key to be absent has to make it in a GnupgHome of its own.
    GnupgHome gnupg_;
};

void TestLockedFile::passphraseLockIsGnupgsOwn()
{
    TempDir dir;
    const QString path = dir.file("keys.nrq.gpg");
    const QByteArray list = sampleList();
    QueuedPassphrases ask;
    ask.answers << "correct horse";
    // The first member of Lock asks for a passphrase, the second lists keys to lock to. Here there
    // is a passphrase and no key.
    LockedFile::write(path, list, Lock{true, {}}, ask);
    QCOMPARE(ask.asked.size(), 1);
    QCOMPARE(ask.asked[0].purpose, PassphraseSource::Purpose::Lock);
    // An entry left in plain text would show this mark.
    QVERIFY(!TempDir::read(path).contains("SERIAL-"));

    // gpg gives the list's bytes exactly, and says how it was locked.
    QCOMPARE(gnupg_.decrypt(path, "correct horse"), list);
    const QByteArray packets = gnupg_.gpg(
        {"--list-packets", "--pinentry-mode", "loopback", "--passphrase", "correct horse", path});
    // A file locked with another cipher or key derivation would decrypt just as well, so the
    // comparison above can't notice such a change. gpg's own packet listing pins both.
    QVERIFY2(packets.contains("cipher 9") && packets.contains("s2k 3"), packets.constData());

    MemoryFile plain("keys.nrq.gpg");
    // The question asked by write used up the first answer, so open needs one of its own.
    ask.answers << "correct horse";
    const Lock lock = LockedFile::open(path, plain.fd(), ask);
    QCOMPARE(contentOf(plain), list);
    QVERIFY(lock.passphrase);
    QVERIFY(lock.keys.isEmpty());
    QCOMPARE(ask.asked.last().purpose, PassphraseSource::Purpose::Open);
    QVERIFY(!ask.asked.last().retry);
    QCOMPARE(ask.asked.last().file, path);
}

void TestLockedFile::keyLockOpensWithTheKey()
{
    const QString fingerprint = gnupg_.makeKey("Owner <owner@example.org>");
    QVERIFY(!fingerprint.isEmpty());
    // Expects exactly one key, so it holds only while no other test has made a key in gnupg_
    // before this one.
    QCOMPARE(LockedFile::ownKeys("x"), QStringList{fingerprint});

    TempDir dir;
    const QString path = dir.file("keys.nrq.gpg");
    const QByteArray list = sampleList();
    QueuedPassphrases ask;
    LockedFile::write(path, list, Lock{false, {"owner@example.org"}}, ask);
    QVERIFY(ask.asked.isEmpty());
    QCOMPARE(gnupg_.decrypt(path), list);

    MemoryFile plain("keys");
    const Lock lock = LockedFile::open(path, plain.fd(), ask);
    QVERIFY(ask.asked.isEmpty()); // the agent holds the key: nothing asked here
    QCOMPARE(contentOf(plain), list);
    QVERIFY(!lock.passphrase);
    // Only the count is checked, as the key need not come back in the form of the mail address
    // given. The write that follows shows that the form returned can be locked to.
    QCOMPARE(lock.keys.size(), 1);
    // The lock found opens as the lock given: saving again keeps it.
    LockedFile::write(path, list, lock, ask);
    QCOMPARE(gnupg_.decrypt(path), list);

    // No such key to lock with.
    QVERIFY_THROWS_EXCEPTION(
        LockError,
        LockedFile::write(dir.file("other.gpg"), list, Lock{false, {"nobody@example.org"}}, ask));
    // A refused recipient must not leave an empty or half-written file under the target's name.
    QVERIFY(!QFile::exists(dir.file("other.gpg")));
}

// Each row's arguments go between the options common to all rows and the path of the plain file.
// The rows differ in armor, compression and cipher, which open has to recognise from the file
// alone, as it is told nothing but the path.
void TestLockedFile::gnupgsOwnFilesOpen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("passphrase");
    QTest::newRow("gpg -c") << QStringList{"--symmetric"} << true;
    QTest::newRow("gpg -c, compressed, armored")
        << QStringList{"--symmetric", "--armor", "--compress-algo", "zlib"} << true;
    QTest::newRow("gpg -c, AES-128") << QStringList{"--symmetric", "--cipher-algo", "AES"} << true;
}

void TestLockedFile::gnupgsOwnFilesOpen()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, passphrase);
    TempDir dir;
    const QByteArray list = sampleList();
    const QString plainPath = dir.write("keys.nrq", list);
    const QString path = dir.file("keys.nrq.gpg");
    // Loopback mode makes gpg take the passphrase from the command line. Without it gpg would
    // start a pinentry dialog that nobody answers in a test run.
    gnupg_.gpg(QStringList{"--pinentry-mode", "loopback", "--passphrase", "pw", "--output", path} +
               arguments + QStringList{plainPath});
    // Checked before opening, so that a failure of gpg itself is not mistaken for a fault in open.
    QCOMPARE(gnupg_.lastExit(), 0);
    QueuedPassphrases ask;
    ask.answers << "pw";
    MemoryFile plain("keys");
    const Lock lock = LockedFile::open(path, plain.fd(), ask);
    QCOMPARE(contentOf(plain), list);
    QCOMPARE(lock.passphrase, passphrase);
}

// Three cases run against one locked file and share one ask. The record in asked is cleared before
// each, so the counts below belong to that case alone.
void TestLockedFile::wrongPassphraseIsAskedAgainThenRefused()
{
    TempDir dir;
    const QString path = dir.file("keys.nrq.gpg");
    QueuedPassphrases ask;
    ask.answers << "right";
    LockedFile::write(path, sampleList(), Lock{true, {}}, ask);

    // Wrong, then right: opens, the second question says the first was wrong.
    ask.asked.clear();
    ask.answers << "wrong"
                << "right";
    MemoryFile plain("keys");
    LockedFile::open(path, plain.fd(), ask);
    QCOMPARE(ask.asked.size(), 2);
    QVERIFY(!ask.asked[0].retry);
    QVERIFY(ask.asked[1].retry);
    QCOMPARE(contentOf(plain), sampleList());

    // Wrong every time: refused after the tries, nothing in memory.
    ask.asked.clear();
    // The odd endings matter: "wrong" alone could well stand in an error message, while
    // "wrong-Xq7" can be there only if the passphrase itself was quoted.
    const QList<QByteArray> wrong{"wrong-Xq7", "wrong-Zt4", "wrong-Kp2"};
    // The right answer waits in fourth place. If open asked once more than the three wrong answers
    // allow, it would succeed and reach QFAIL, so this also fixes the number of tries.
    ask.answers << wrong << "right";
    MemoryFile none("keys");
    try {
        LockedFile::open(path, none.fd(), ask);
        // QFAIL returns from the test function, so the checks after the try block run only once a
        // LockError was caught.
        QFAIL("a wrong passphrase opened the file");
    } catch (const LockError& e) {
        QCOMPARE(e.why(), LockError::Reason::WrongPassphrase);
        QCOMPARE(e.file(), path);
        for (const QByteArray& given : wrong)
            QVERIFY(!e.message().contains(QString::fromLatin1(given)));
    }
    QCOMPARE(ask.asked.size(), LockedFile::Tries);
    QCOMPARE(none.size(), 0);

    // Cancelled: said so, nothing asked again.
    ask.asked.clear();
    // Removes the unused "right" of the case before. An empty queue is what stands for a user who
    // cancels.
    ask.answers.clear();
    try {
        LockedFile::open(path, none.fd(), ask);
        QFAIL("a cancelled passphrase opened the file");
    } catch (const LockError& e) {
        QCOMPARE(e.why(), LockError::Reason::Cancelled);
    }
    QCOMPARE(ask.asked.size(), 1);
}

void TestLockedFile::badFilesAreRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("reason");
    // The column holds an int, so the enum value is cast here and the caught reason is cast the
    // same way when compared.
    const auto r = [](LockError::Reason why) { return int(why); };
    QTest::newRow("a plain list") << "plain" << r(LockError::Reason::NotLocked);
    QTest::newRow("an empty file") << "empty" << r(LockError::Reason::NotLocked);
    QTest::newRow("cut in the middle") << "cut" << r(LockError::Reason::Damaged);
    QTest::newRow("last byte lost") << "cut1" << r(LockError::Reason::Damaged);
    QTest::newRow("a byte changed in the data") << "flip" << r(LockError::Reason::Damaged);
    QTest::newRow("locked to a key not here") << "otherkey" << r(LockError::Reason::NoSecretKey);
}

void TestLockedFile::badFilesAreRefused()
{
    QFETCH(QString, damage);
    QFETCH(int, reason);
    TempDir dir;
    const QString path = dir.file("keys.nrq.gpg");
    const QByteArray list = sampleList();
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(path, list, Lock{true, {}}, ask);
    QByteArray bytes = TempDir::read(path);
    // Every row starts from a properly locked file and then replaces or alters its bytes. "cut1"
    // is the smallest loss possible, with nearly all data already readable before the end is
    // missed. "flip" changes one bit of the byte 100 places before the end: XOR with 0x20 always
    // gives a different byte, so the row can't pass by chance.
    if (damage == "plain")
        bytes = list;
    else if (damage == "empty")
        bytes.clear();
    else if (damage == "cut")
        bytes.truncate(bytes.size() / 2);
    else if (damage == "cut1")
        bytes.chop(1);
    else if (damage == "flip")
        bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 0x20);
    else if (damage == "otherkey") {
        // Encrypted to a key of another keyring, then that keyring is gone.
        GnupgHome other;
        other.makeKey("Someone <someone@example.org>");
        // gpg refuses to encrypt to a key it does not trust when it can't ask, and this option
        // removes that question.
        bytes =
            other.gpg({"--trust-model", "always", "--encrypt", "-r", "someone@example.org"}, list);
    }
    dir.write("keys.nrq.gpg", bytes);

    // Enough answers for all tries. With fewer, a file that leads to repeated questions could end
    // as Cancelled and hide the reason the row expects.
    ask.answers << "pw"
                << "pw"
                << "pw";
    MemoryFile plain("keys");
    try {
        LockedFile::open(path, plain.fd(), ask);
        QFAIL("a bad file opened");
    } catch (const LockError& e) {
        QCOMPARE(int(e.why()), reason);
        QCOMPARE(e.file(), path);
    }
    QCOMPARE(plain.size(), 0); // nothing of it is kept, not even what decrypted before the fault
}

void TestLockedFile::failedWriteKeepsTheOldFile()
{
    TempDir dir;
    const QString path = dir.file("keys.nrq.gpg");
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(path, QByteArray("NRQ\xA8"), Lock{true, {}}, ask);
    const QByteArray old = TempDir::read(path);
    {
        // The limit leaves room for the write to begin but is meant to be too small for the long
        // list, so the failure comes partway. It lives in this inner block so that it is lifted
        // before the old file is read again.
        FileSizeLimit limit(old.size() + 4096);
        ask.answers << "pw";
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 LockedFile::write(path, sampleList(), Lock{true, {}}, ask));
    }
    QCOMPARE(TempDir::read(path), old);
    // Hidden files are listed too, so a temporary file with a leading dot would be found.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keys.nrq.gpg"});
}

void TestLockedFile::names_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("locked");
    QTest::newRow("list") << "/a/keys.nrq"
                          << "/a/keys.nrq.gpg";
    QTest::newRow("export") << "/a/out.csv"
                            << "/a/out.csv.gpg";
}

// Each row is checked both ways. A name that already has the ending gets no second one:
// "/a/keys.nrq.gpg" stays as it is. The ending is recognised in capitals as well.
void TestLockedFile::names()
{
    QFETCH(QString, plain);
    QFETCH(QString, locked);
    QCOMPARE(LockedFile::lockedName(plain), locked);
    QCOMPARE(LockedFile::lockedName(locked), locked);
    QCOMPARE(LockedFile::plainName(locked), plain);
    QVERIFY(LockedFile::hasLockedName(locked));
    QVERIFY(LockedFile::hasLockedName(locked.toUpper()));
    QVERIFY(!LockedFile::hasLockedName(plain));
}

QTEST_GUILESS_MAIN(TestLockedFile)
#include "tst_lockedfile.moc"

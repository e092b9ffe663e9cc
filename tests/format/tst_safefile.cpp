/*
 * Checks how SafeFile replaces a file: bytes go to a separate file that only its owner can read,
 * and commit gives it the final permissions and puts it in the target's place. Until commit
 * succeeds the old file must stand unchanged, whether the writer fails or is simply dropped. The
 * tests look at modes and folder contents through the system's own calls, and set the umask or a
 * file-size limit for just as long as a case needs it. The last test covers what killed writers
 * leave behind and how a later commit clears it.
 */
#include "format/FileError.h"
#include "format/SafeFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Permissions from a mode such as 0640.
QFileDevice::Permissions permissionsOf(int mode)
{
    QFileDevice::Permissions p;
    // Qt has both an Owner and a User flag for the owner's bits, so each of those rows sets two.
    // 0640 gives read and write for Owner and User, and read for the group.
    const std::pair<int, QFileDevice::Permissions> bits[] = {
        {0400, QFileDevice::ReadOwner | QFileDevice::ReadUser},
        {0200, QFileDevice::WriteOwner | QFileDevice::WriteUser},
        {0100, QFileDevice::ExeOwner | QFileDevice::ExeUser},
        {0040, QFileDevice::ReadGroup},
        {0020, QFileDevice::WriteGroup},
        {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther},
        {0002, QFileDevice::WriteOther},
        {0001, QFileDevice::ExeOther}};
    for (const auto& [bit, permission] : bits)
        if (mode & bit)
            p |= permission;
    return p;
}

// Returns -1 when the file can't be examined, which no real mode equals. The mask drops the file
// type and keeps the permission, set-id and sticky bits.
int modeOf(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// The names in a folder: shows temporary files left behind.
QStringList namesIn(const TempDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

// Sets the umask for as long as it lives.
struct Umask
{
    // The umask belongs to the whole process. Left changed, it would alter the files made by every
    // test that runs later, so the destructor puts the old one back even when a check returns
    // early.
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};
} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT
private slots:
    void finishedFilePermissions_data();
    void finishedFilePermissions();
    void ownerOnlyWhileWritten_data();
    void ownerOnlyWhileWritten();
    void failureLeavesTheOldFile_data();
    void failureLeavesTheOldFile();
    void killedWritersLeftoversGoAtTheNextCommit();
};

void TestSafeFile::finishedFilePermissions_data()
{
    QTest::addColumn<int>("existing"); // mode of the file replaced; -1: a new file
    QTest::addColumn<int>("limit");    // -1: no limit
    QTest::addColumn<int>("expected");
    // With the test's umask of 022 a new file gets 0666 less 022, which is 0644. A limit can only
    // take bits away from that: 0640 leaves 0640, while 0666 still leaves 0644.
    QTest::newRow("new file: the usual permissions") << -1 << -1 << 0644;
    QTest::newRow("new file: cut to a private list's") << -1 << 0600 << 0600;
    QTest::newRow("new file: cut to a group-readable list's") << -1 << 0640 << 0640;
    QTest::newRow("new file: a wider limit widens nothing") << -1 << 0666 << 0644;
    // For a replaced file its own mode decides and the limit is not applied: 0664 stays 0664 under
    // a limit of 0600.
    QTest::newRow("replaced file keeps its wider permissions") << 0664 << 0600 << 0664;
    QTest::newRow("replaced private file stays private") << 0600 << -1 << 0600;
}

void TestSafeFile::finishedFilePermissions()
{
    QFETCH(int, existing);
    QFETCH(int, limit);
    QFETCH(int, expected);
    const Umask mask(022);
    TempDir dir;
    const QString path = dir.file("out.nrq");
    if (existing >= 0) {
        dir.write("out.nrq", "old");
        // The mode is set after writing because chmod ignores the umask. Creating the file with
        // 0664 would lose the group's write bit to 022.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existing)) == 0);
    }
    SafeFile::writeWhole(path, "new",
                         limit < 0 ? SafeFile::anyPermissions() : permissionsOf(limit));
    QCOMPARE(TempDir::read(path), QByteArray("new"));
    // Compared as octal text, so a failure prints 640 and not 416.
    QCOMPARE(QString::number(modeOf(path), 8), QString::number(expected, 8));
    QCOMPARE(namesIn(dir), QStringList{"out.nrq"});
}

void TestSafeFile::ownerOnlyWhileWritten_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing a readable file") << true;
}

void TestSafeFile::ownerOnlyWhileWritten()
{
    QFETCH(bool, replacing);
    // With no umask, nothing but SafeFile itself can narrow the mode to the 0600 expected while
    // writing. It also makes the finished file 0666 in both rows.
    const Umask mask(0);
    TempDir dir;
    const QString path = dir.file("out.nrq");
    if (replacing) {
        dir.write("out.nrq", "old");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    }
    SafeFile file(path);
    file.write("secret");
    // The file being written, wherever the system keeps it until commit.
    const auto* written = qobject_cast<QFileDevice*>(&file.device());
    QVERIFY(written);
    struct stat info;
    // Asked through the open handle, since the file being written need not have a name to look up.
    QVERIFY(::fstat(written->handle(), &info) == 0);
    QCOMPARE(QString::number(info.st_mode & 07777, 8), QString::number(0600, 8));
    // Before commit the target still shows the old bytes, or is absent where there was none;
    // TempDir::read reports that as "<missing>".
    QCOMPARE(TempDir::read(path), replacing ? QByteArray("old") : QByteArray("<missing>"));
    file.commit();
    QCOMPARE(TempDir::read(path), QByteArray("secret"));
    QCOMPARE(QString::number(modeOf(path), 8), QString::number(0666, 8));
}

void TestSafeFile::failureLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("target"); // in the test's folder
    QTest::addColumn<int>("sizeLimit");  // 0: none
    QTest::addColumn<bool>("commit");
    // The first row fails while writing, as 4096 bytes do not fit into 64. The second can't create
    // its file, because old.nrq is a file and not a folder. The third does not fail at all: it
    // just goes out of scope.
    QTest::newRow("file-size limit reached") << "out.nrq" << 64 << true;
    QTest::newRow("folder is a regular file") << "old.nrq/out.nrq" << 0 << true;
    QTest::newRow("dropped without commit") << "out.nrq" << 0 << false;
}

void TestSafeFile::failureLeavesTheOldFile()
{
    QFETCH(QString, target);
    QFETCH(int, sizeLimit);
    QFETCH(bool, commit);
    TempDir dir;
    dir.write("out.nrq", "old");
    dir.write("old.nrq", "old");
    const QString path = dir.file(target);
    const QByteArray bytes(4096, 'x');
    bool failed = false;
    try {
        // Declared before the SafeFile, so it is destroyed after it and the limit still holds
        // during the writer's cleanup. Leaving the try block lifts it before the files are read.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0) {
            limit.emplace(rlim_t(sizeLimit));
            QVERIFY(limit->ok());
        }
        SafeFile file(path);
        file.write(bytes);
        if (commit)
            file.commit();
    } catch (const FileError& e) {
        failed = true;
        QCOMPARE(e.file(), path);
        QVERIFY(!e.reason().isEmpty());
    }
    // The rows that commit must all throw, and the one that drops its file must not.
    QCOMPARE(failed, commit);
    QCOMPARE(TempDir::read(dir.file("out.nrq")), QByteArray("old"));
    QCOMPARE(TempDir::read(dir.file("old.nrq")), QByteArray("old"));
    QCOMPARE(namesIn(dir), (QStringList{"old.nrq", "out.nrq"}));
}

void TestSafeFile::killedWritersLeftoversGoAtTheNextCommit()
{
    TempDir dir;
    const QString path = dir.write("out.nrq", "old");
    // Named as a writer names its file just before the rename; the first is held by a
    // writer at work (its lock), the second was left by one killed there.
    const QString working = dir.write(".out.nrq.Ab12Cd.saving", "NRQ\xA8");
    const QString left = dir.write(".out.nrq.Zz9Yx8.saving", "NRQ\xA8");
    // Not such names: another list's, and names a user may give.
    dir.write(".other.nrq.Ab12Cd.saving", "x");
    // These two miss the pattern narrowly: one has no leading dot, the other has two characters
    // before ".saving" where the writers' names above have six.
    dir.write("out.nrq.saving", "x");
    dir.write(".out.nrq.AB.saving", "x");
    // flock locks belong to the open file, not to the process, so this lock blocks SafeFile's own
    // attempt even though both run in the same process.
    const int held = ::open(QFile::encodeName(working).constData(), O_RDONLY);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    QCOMPARE(SafeFile::leftovers(path), QStringList{left});

    SafeFile::writeWhole(path, "new");
    QCOMPARE(TempDir::read(path), QByteArray("new"));
    // Only the unlocked leftover is gone. The locked one and the three names that don't fit the
    // pattern stay.
    QCOMPARE(namesIn(dir), (QStringList{".other.nrq.Ab12Cd.saving", ".out.nrq.AB.saving",
                                        ".out.nrq.Ab12Cd.saving", "out.nrq", "out.nrq.saving"}));
    ::close(held);
    // Closing the descriptor released the lock, so the same file now counts as left behind.
    QCOMPARE(SafeFile::leftovers(path), QStringList{working});
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"

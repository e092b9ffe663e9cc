#include "ChangeSteps.h"
#include "format/FileError.h"
#include "format/LockedFile.h"
#include "format/MemoryFile.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/ListRecovery.h"
#include "storage/SealedJournal.h"
#include "storage/WorkingCopySweep.h"
#include "support/FilesHolding.h"
#include "support/GnupgHome.h"
#include "support/TempDir.h"

#include <QDirIterator>
#include <QtTest>

#include <unistd.h>

using ChangeSteps::Step;

// A locked list's changes come back after a crash once its passphrase is given, whether
// its locked file still holds the list they were made on or a save replaced it, and a
// locked list set aside comes back the same way.
class TestSealedRecovery : public QObject
{
    Q_OBJECT
private slots:
    void restoresWhatWasMade_data();
    void restoresWhatWasMade();
    void lockingAnOpenListKeepsItsRowsNamesAndFields();
    void wrongPassphraseOrChangedFileKeepsTheJournal();
    void damagedAppendCostsOnlyItsOwnEntries();
    void setAsideAndBackAgain();
    void sweepLeavesOnlyWhatWaits();

private:
    GnupgHome gnupg_;
};

namespace {
const QByteArray Passphrase = "sealed pass";

// Always the right passphrase, as the window's is once given.
class KnownPassphrase : public PassphraseSource
{
public:
    int asked = 0;
    SecretText passphrase(const QString&, Purpose, bool) override
    {
        ++asked;
        return SecretText(Passphrase);
    }
};

// Asked as the window's are: from a queue, and the last one given again for a save.
class WindowLikePassphrases : public QueuedPassphrases
{
public:
    SecretText passphrase(const QString& file, Purpose purpose, bool retry) override
    {
        if (purpose == Purpose::Lock && !last_.isEmpty())
            return SecretText(last_);
        SecretText given = QueuedPassphrases::passphrase(file, purpose, retry);
        last_ = given.view().toByteArray();
        return given;
    }

private:
    QByteArray last_;
};

struct Setup
{
    TempDir dir;
    QString locked;
    QString other;
    QString program;
    KnownPassphrase known;
    Setup()
    {
        locked = dir.file("Register.nrq.gpg");
        LockedFile::write(locked, ChangeSteps::sampleList(20), Lock{true, {}}, known);
        other = dir.write("Other.nrq", ChangeSteps::sampleList(3));
        program = dir.file("prog");
        QDir().mkpath(program);
    }
};

// The list as a save would write it, in plain bytes, the document left as it was.
QByteArray plainOf(ListDocument& doc, const QString& path)
{
    KnownPassphrase known;
    ChangeSteps::savedBytes(doc, path);
    if (!doc.locking().isLocked())
        return TempDir::read(path);
    MemoryFile plain(path);
    LockedFile::open(path, plain.fd(), known);
    QByteArray bytes(plain.size(), Qt::Uninitialized);
    if (::pread(plain.fd(), bytes.data(), std::size_t(bytes.size()), 0) != bytes.size())
        return "<unread>";
    return bytes;
}

// What a program killed with the list open leaves behind, in a folder of its own with no
// live lock: the sealed journal.
QString leaveBehind(ListDocument& doc, const QString& folder)
{
    QDir().mkpath(folder);
    doc.syncChanges();
    const QString journal = folder + '/' + QFileInfo(doc.journalPath()).fileName();
    QFile::remove(journal);
    if (!doc.journalPath().endsWith(ChangeJournal::SealedSuffix) ||
        !QFile::copy(doc.journalPath(), journal))
        qFatal("no sealed journal to leave behind");
    return journal;
}

bool openLocked(ListDocument& doc, const QString& path, PassphraseSource& ask)
{
    if (!doc.OpenLocked(path, ask))
        return false;
    doc.Scan();
    return true;
}
} // namespace

void TestSealedRecovery::restoresWhatWasMade_data()
{
    // saveAfter: the locked file is saved after that many steps, so the journal must hold
    // the list it began on (-1: never saved).
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<int>("saveAfter");
    QTest::addColumn<int>("changes");
    QTest::newRow("apply") << std::vector<Step>{Step::Apply} << -1 << 1;
    QTest::newRow("add") << std::vector<Step>{Step::Add} << -1 << 1;
    QTest::newRow("import") << std::vector<Step>{Step::Import} << -1 << 1;
    QTest::newRow("rename, delete")
        << std::vector<Step>{Step::Rename, Step::DeleteSeveral} << -1 << 2;
    QTest::newRow("the whole script") << ChangeSteps::script() << -1 << 13;
    QTest::newRow("saved, then an add") << std::vector<Step>{Step::Import, Step::Add} << 1 << 1;
    QTest::newRow("the whole script, saved half-way") << ChangeSteps::script() << 6 << 8;
}

void TestSealedRecovery::restoresWhatWasMade()
{
    QFETCH(std::vector<Step>, steps);
    QFETCH(int, saveAfter);
    QFETCH(int, changes);
    Setup s;
    QByteArray expected;
    {
        ListDocument doc(s.program);
        QVERIFY(openLocked(doc, s.locked, s.known));
        ChangeSteps::Runner runner(doc, s.other);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            runner.run(steps[i], int(i));
            if (int(i) + 1 == saveAfter) {
                ChangeSteps::savedBytes(doc, s.locked);
                doc.markSaved();
            }
        }
        expected = plainOf(doc, s.dir.file("expected.nrq.gpg"));
        leaveBehind(doc, s.dir.file("crashed"));
    }
    // No word of the list in clear, nor anything of its imported list.
    QCOMPARE(filesHolding(s.dir.file("crashed"), {"serial ", "Maker ", "Program ", "applied "}),
             QStringList());

    const auto found = ListRecovery::find(s.dir.file("crashed"));
    QCOMPARE(found.size(), std::size_t(1));
    QVERIFY(found[0].sealed);
    QCOMPARE(found[0].listPath, s.locked);
    QCOMPARE(found[0].changes, changes);
    QVERIFY(found[0].lastChange.isValid());

    ListDocument restored(s.dir.file("crashed"));
    WindowLikePassphrases ask;
    ask.answers << Passphrase;
    const ListRecovery::Result result = ListRecovery::restore(restored, found[0], ask);
    // One question opens the journal's key and the locked file.
    QCOMPARE(ask.asked.size(), 1);
    QCOMPARE(ask.asked[0].file, s.locked);
    QCOMPARE(result.changes, changes);
    QVERIFY(result.complete);
    QVERIFY(restored.Edited());
    QCOMPARE(restored.CurrentPath(), s.locked);
    QVERIFY(restored.locking().lock.passphrase);
    QCOMPARE(plainOf(restored, s.dir.file("restored.nrq.gpg")), expected);

    // It goes on recording, sealed, and the next crash gives that back too.
    EntryAppender(restored).AddEntry(ChangeSteps::handOver("After the restore"));
    expected = plainOf(restored, s.dir.file("expected.nrq.gpg"));
    leaveBehind(restored, s.dir.file("crashed again"));
    const auto again = ListRecovery::find(s.dir.file("crashed again"));
    QCOMPARE(again.size(), std::size_t(1));
    ListDocument second(s.dir.file("crashed again"));
    ask.answers << Passphrase;
    ListRecovery::restore(second, again[0], ask);
    QCOMPARE(plainOf(second, s.dir.file("second.nrq.gpg")), expected);
}

void TestSealedRecovery::lockingAnOpenListKeepsItsRowsNamesAndFields()
{
    Setup s;
    const QString plain = s.dir.write("Plain.nrq", ChangeSteps::sampleList(30));
    QByteArray expected;
    {
        ListDocument doc(s.program);
        QVERIFY(doc.OpenList(plain));
        doc.Scan();
        ChangeSteps::Runner runner(doc, s.other);
        const auto steps = ChangeSteps::script();
        for (std::size_t i = 0; i < 8; ++i)
            runner.run(steps[i], int(i));
        // Locked as the window does it: the lock, then one save under the locked name.
        doc.setLocking({Lock{true, {}}, &s.known});
        doc.setCurrentPath(LockedFile::lockedName(plain));
        ChangeSteps::savedBytes(doc, doc.CurrentPath());
        doc.markSaved();
        QVERIFY(doc.journalPath().endsWith(ChangeJournal::SealedSuffix));
        for (std::size_t i = 8; i < steps.size(); ++i)
            runner.run(steps[i], int(i));
        expected = plainOf(doc, s.dir.file("expected.nrq.gpg"));
        leaveBehind(doc, s.dir.file("crashed"));
    }
    QCOMPARE(filesHolding(s.dir.file("crashed"), {"serial ", "Program ", "applied "}),
             QStringList());
    const auto found = ListRecovery::find(s.dir.file("crashed"));
    QCOMPARE(found.size(), std::size_t(1));
    QCOMPARE(found[0].changes, 6);
    ListDocument restored(s.dir.file("crashed"));
    WindowLikePassphrases ask;
    ask.answers << Passphrase;
    ListRecovery::restore(restored, found[0], ask);
    QCOMPARE(restored.CurrentPath(), LockedFile::lockedName(plain));
    QCOMPARE(plainOf(restored, s.dir.file("restored.nrq.gpg")), expected);
}

void TestSealedRecovery::wrongPassphraseOrChangedFileKeepsTheJournal()
{
    Setup s;
    {
        ListDocument doc(s.program);
        QVERIFY(openLocked(doc, s.locked, s.known));
        doc.renameEntry(doc.entryList().entryAt(0), "Renamed");
        leaveBehind(doc, s.dir.file("crashed"));
    }
    const QString crashed = s.dir.file("crashed");
    const auto found = ListRecovery::find(crashed);
    QCOMPARE(found.size(), std::size_t(1));
    const QByteArray journal = TempDir::read(found[0].journalPath);

    ListDocument restored(s.program);
    const QString plain = s.dir.write("Open.nrq", "NRQ^Open~1\xA8");
    QVERIFY(restored.OpenList(plain));
    WindowLikePassphrases ask;
    ask.answers << "a"
                << "b"
                << "c";
    try {
        ListRecovery::restore(restored, found[0], ask);
        QFAIL("restored with wrong passphrases");
    } catch (const LockError& e) {
        QCOMPARE(e.why(), LockError::Reason::WrongPassphrase);
        QCOMPARE(e.file(), s.locked);
    }
    QCOMPARE(ask.asked.size(), 3);
    // The open list stays, and the journal waits for the next start as it was.
    QCOMPARE(restored.CurrentPath(), plain);
    QCOMPARE(ListRecovery::find(crashed).size(), std::size_t(1));
    QCOMPARE(TempDir::read(found[0].journalPath), journal);

    // The locked file someone replaced holds another list: the changes are not made on it.
    LockedFile::write(s.locked, ChangeSteps::sampleList(21), Lock{true, {}}, s.known);
    ask.answers << Passphrase;
    try {
        ListRecovery::restore(restored, found[0], ask);
        QFAIL("restored onto another list");
    } catch (const FileError& e) {
        QCOMPARE(e.file(), s.locked);
        QVERIFY2(e.reason().contains("changed"), qPrintable(e.reason()));
    }
    QCOMPARE(restored.CurrentPath(), plain);
    QCOMPARE(TempDir::read(found[0].journalPath), journal);
}

void TestSealedRecovery::damagedAppendCostsOnlyItsOwnEntries()
{
    Setup s;
    {
        ListDocument doc(s.program);
        QVERIFY(openLocked(doc, s.locked, s.known));
        EntryAppender(doc).AddEntry(ChangeSteps::handOver("First added"));
        const EntryId second = EntryAppender(doc).AddEntry(ChangeSteps::handOver("Second added"));
        doc.renameEntry(second, "Second renamed");
        doc.storeEntry(second, EntryRecord("second applied", "Co", "OS", "2"));
        leaveBehind(doc, s.dir.file("crashed"));
    }
    const QString crashed = s.dir.file("crashed");
    const auto found = ListRecovery::find(crashed);
    QCOMPARE(found.size(), std::size_t(1));
    // A byte of the first append's record flipped: the record after the two headers.
    QByteArray bytes = TempDir::read(found[0].journalPath);
    const QByteArray mark("\xC5\x9E\x4E\x72");
    qsizetype at = bytes.indexOf(mark);
    for (int k = 0; k < 2; ++k)
        at = bytes.indexOf(mark, at + 1);
    bytes[at + 30] = char(bytes[at + 30] ^ 1);
    QFile out(found[0].journalPath);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();

    ListDocument restored(crashed);
    WindowLikePassphrases ask;
    ask.answers << Passphrase;
    const ListRecovery::Result result = ListRecovery::restore(restored, found[0], ask);
    QCOMPARE(result.lost, 1);
    QCOMPARE(result.changes, 3);
    QVERIFY(!result.complete);
    // The second entry is itself: renamed, its fields applied; the first is gone.
    const QByteArray list = plainOf(restored, s.dir.file("restored.nrq.gpg"));
    QVERIFY(!list.contains("First added"));
    QVERIFY2(list.contains("^Second renamed~second applied~Co~OS~2"), list.constData());
    QCOMPARE(list.count('^'), 21);
}

void TestSealedRecovery::setAsideAndBackAgain()
{
    Setup s;
    ListDocument doc(s.program);
    QVERIFY(openLocked(doc, s.locked, s.known));
    ChangeSteps::Runner runner(doc, s.other);
    const auto steps = ChangeSteps::script();
    for (std::size_t i = 0; i < 5; ++i)
        runner.run(steps[i], int(i));
    const QByteArray expected = plainOf(doc, s.dir.file("expected.nrq.gpg"));

    const ListRecovery::Recoverable aside = SealedJournal::setAside(doc);
    QVERIFY(!doc.FileOpen());
    QCOMPARE(doc.entries().size(), std::size_t(0));
    QCOMPARE(doc.CurrentPath(), s.locked);
    QVERIFY(QFile::exists(aside.journalPath));
    QCOMPARE(aside.changes, 5);
    // Held by this program meanwhile: no other offers it.
    QVERIFY(ListRecovery::find(s.program).empty());

    WindowLikePassphrases ask;
    ask.answers << Passphrase;
    const ListRecovery::Result result = ListRecovery::restore(doc, aside, ask);
    QCOMPARE(result.changes, 5);
    QVERIFY(doc.Edited());
    QCOMPARE(plainOf(doc, s.dir.file("back.nrq.gpg")), expected);
    QVERIFY(ListRecovery::find(s.program).empty());
    // Its changes go on into the same journal.
    runner.run(steps[5], 5);
    runner.run(steps[6], 6);
    QCOMPARE(ChangeJournal::summarize(aside.journalPath).unsavedChanges, 6);
}

void TestSealedRecovery::sweepLeavesOnlyWhatWaits()
{
    Setup s;
    ListDocument doc(s.program);
    QVERIFY(openLocked(doc, s.locked, s.known));
    doc.renameEntry(doc.entryList().entryAt(0), "Renamed");
    const QString waiting = leaveBehind(doc, s.dir.file("crashed"));
    doc.markSaved();
    const QString saved = leaveBehind(doc, s.dir.file("saved"));
    for (const QString& folder : {s.dir.file("crashed"), s.dir.file("saved"), s.program})
        WorkingCopySweep::run(folder);
    QVERIFY(QFile::exists(waiting));
    QVERIFY(!QFile::exists(saved));
    // The live one stays, nothing to restore or not.
    QVERIFY(QFile::exists(doc.journalPath()));
}

QTEST_GUILESS_MAIN(TestSealedRecovery)
#include "tst_sealedrecovery.moc"

#include "storage/ChangeJournal.h"
#include "support/FilesHolding.h"
#include "support/GnupgHome.h"
#include "support/WindowFixture.h"

#include <QProcess>

#include <csignal>

namespace {
const QByteArray List("NRQ^Editor~ED-4417-SECRET~Acme Zeta~Linux~1.0^Gone~GONE-SERIAL-55~Gonecorp~~"
                      "^Old~OLD-SERIAL-77~Qwix~~\xA8");
const QByteArray Passphrase("kill pass");
const QByteArray NewPassphrase("new kill pass");
// What the child says, in order: it makes a change before the first, says the second from
// within the lock change (as the list is about to be saved), and makes a change before each
// "changed".
const QList<QByteArray> Lines{"edited\n",  "changing the lock\n", "lock changed\n",
                              "changed\n", "changed\n",           "changed\n"};

QByteArray osOf(TForm1& w, int row)
{
    ListDocument& doc = w.document();
    return doc.readEntry(doc.entryList().entryAt(row)).os();
}
} // namespace

// A program killed right around a lock change of its list (locking a plain list, removing
// a locked list's lock) leaves what the next start needs to give every change back: after
// the passphrase while the list is locked, plainly once its lock is gone.
class TestKillLockChange : public QObject
{
    Q_OBJECT
private slots:
    void changesAroundALockChangeSurviveAKill_data();
    void changesAroundALockChangeSurviveAKill();
    void aLockNotMadeLeavesThePlainJournalRecording();

private:
    GnupgHome gnupg_;
};

void TestKillLockChange::changesAroundALockChangeSurviveAKill_data()
{
    // The child's way of changing the lock: a plain list locked, a locked one locked anew
    // with another passphrase, a locked one's lock removed.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("linesBeforeKill");
    for (const QString change : {"lock", "relock", "unlock"})
        for (int lines = 1; lines <= int(Lines.size()); ++lines)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, killed after %2 lines").arg(change).arg(lines)))
                << change << lines;
}

void TestKillLockChange::changesAroundALockChangeSurviveAKill()
{
    QFETCH(QString, change);
    QFETCH(int, linesBeforeKill);
    const bool startsLocked = change != "lock";
    const bool endsLocked = change != "unlock";
    WindowFixture f;
    const QString plain = f.dir.file("keys.nrq");
    const QString locked = plain + ".gpg";
    if (!startsLocked) {
        f.listFile("keys.nrq", List);
    } else {
        QueuedPassphrases ask;
        ask.answers << Passphrase;
        LockedFile::write(locked, List, Lock{true, {}}, ask);
    }
    // The runtime and temporary folders are the test's own, to be searched too.
    const QString runtime = f.dir.file("runtime");
    const QString temporary = f.dir.file("tmp");
    QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(temporary));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NUMIRA_TEST_PASSPHRASE", QString::fromLatin1(Passphrase));
    environment.insert("NUMIRA_TEST_NEW_PASSPHRASE", QString::fromLatin1(NewPassphrase));
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("TMPDIR", temporary);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(NUMIRA_LOCK_CHANGE_CHILD),
                {f.programDir(), startsLocked ? locked : plain, change});
    QVERIFY(child.waitForStarted());
    int lines = 0;
    while (lines < linesBeforeKill) {
        QVERIFY2(child.canReadLine() || child.waitForReadyRead(60000), "the child stopped talking");
        while (lines < linesBeforeKill && child.canReadLine()) {
            QCOMPARE(child.readLine(), Lines[lines]);
            ++lines;
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const int changesAfter = std::max(0, linesBeforeKill - 3);
    const bool lockChanged = linesBeforeKill >= 3;

    // Once locked, nothing of the list is on the disk in clear: a plain list's working copy
    // and journal went with the lock.
    if (endsLocked && (lockChanged || startsLocked))
        QCOMPARE(filesHolding(f.dir.path(),
                              {"ED-4417-SECRET", "OLD-SERIAL-77", "Acme Zeta",
                               "set before the lock", "set after the lock", "ADDED-SERIAL-99"}),
                 QStringList());

    // The next start offers the list once; restored, it holds every change made. Killed
    // while the lock changed, it comes back either way, with either passphrase.
    f.prompts.choiceAnswers << 0;
    f.prompts.passphrases << NewPassphrase << Passphrase;
    TForm1& w = f.start();
    if (f.prompts.choiceOffers.isEmpty()) {
        // Nothing unsaved: the lock change's save holds every change made.
        QVERIFY2(linesBeforeKill >= 2 && changesAfter == 0, "the changes were not kept");
        QVERIFY(w.OpenList(endsLocked ? locked : plain));
    } else {
        QCOMPARE(f.prompts.choiceOffers.size(), 1);
        QVERIFY(w.document().Edited());
    }
    const bool restoredLocked = w.document().locking().isLocked();
    if (lockChanged)
        QCOMPARE(restoredLocked, endsLocked);
    else if (linesBeforeKill < 2)
        QCOMPARE(restoredLocked, startsLocked);
    QCOMPARE(w.document().CurrentPath(), restoredLocked ? locked : plain);
    QCOMPARE(osOf(w, f.rowOf("Editor")), QByteArray("OS set before the lock change"));
    if (changesAfter >= 1)
        QCOMPARE(osOf(w, f.rowOf("Old")), QByteArray("OS set after the lock change"));
    if (changesAfter >= 2)
        QVERIFY(f.rowOf("Added after the lock change") >= 0);
    if (changesAfter >= 3)
        QCOMPARE(f.rowOf("Gone"), -1);
}

void TestKillLockChange::aLockNotMadeLeavesThePlainJournalRecording()
{
    WindowFixture f;
    const QString plain = f.listFile("keys.nrq", List);
    TForm1& w = f.start({plain});
    w.document().storeEntry(w.document().entryList().entryAt(f.rowOf("Old")),
                            EntryRecord("OLD-SERIAL-77", "Qwix", "Before", ""));
    // No passphrase given: the list is not locked, and its journal goes on as it was.
    w.controller().lockWithPassphrase();
    QVERIFY(!w.document().locking().isLocked());
    QCOMPARE(w.document().CurrentPath(), plain);
    w.document().renameEntry(w.document().entryList().entryAt(f.rowOf("Gone")), "Renamed");
    w.document().syncChanges();
    QVERIFY(!w.document().journalPath().endsWith(ChangeJournal::SealedSuffix));
    QCOMPARE(ChangeJournal::summarize(w.document().journalPath()).unsavedChanges, 2);
}

QTEST_MAIN(TestKillLockChange)
#include "tst_killlockchange.moc"

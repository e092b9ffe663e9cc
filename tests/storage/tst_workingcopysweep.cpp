/*
 * Fills a temporary folder, runs WorkingCopySweep over it and checks which files are left. What
 * decides a file's fate is its name, the lock file beside it and the journal that belongs to it,
 * and each table varies one of these. Without a lock, only names ending in .nrq.rev count as
 * working copies, in any case of letters; a dead lock marks its copy for deletion whatever the
 * extension, and a live one protects it. The test for unsaved work uses a real ListDocument to
 * produce the copy and its journal.
 */
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/WorkingCopySweep.h"
#include "support/TempDir.h"

#include <QDir>
#include <QLockFile>
#include <QtTest>

class TestWorkingCopySweep : public QObject
{
    Q_OBJECT
private slots:
    void sweepsOnlyWorkingCopies_data();
    void sweepsOnlyWorkingCopies();
    void keepsTheFileItIsTold();
    void locks_data();
    void locks();
    void keepsUnsavedWork_data();
    void keepsUnsavedWork();
};

void TestWorkingCopySweep::keepsUnsavedWork_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("kept");
    QTest::newRow("opened, nothing changed") << false << false << false;
    QTest::newRow("changed, not saved") << true << false << true;
    QTest::newRow("changed and saved") << true << true << false;
}

void TestWorkingCopySweep::keepsUnsavedWork()
{
    QFETCH(bool, changed);
    QFETCH(bool, saved);
    QFETCH(bool, kept);
    TempDir dir;
    const QString list = dir.write("list.nrq", "NRQ^a~1~2~3~4^b~5~6~7~8\xA8");
    // The document works in one folder and the sweep runs on the other, so the document's own
    // files and lock play no part in the result.
    QVERIFY(QDir().mkpath(dir.file("live")));
    QVERIFY(QDir().mkpath(dir.file("left")));
    QString work;
    {
        ListDocument doc(dir.file("live"));
        QVERIFY(doc.OpenList(list));
        doc.Scan();
        if (changed)
            doc.removeRows({0});
        if (saved)
            doc.markSaved();
        // The journal is copied as a file below, so its changes have to be written out first.
        doc.syncChanges();
        // What a killed program leaves: the copy and its journal, no live lock.
        work = dir.file("left/") + QFileInfo(doc.WorkPath()).fileName();
        QVERIFY(QFile::copy(doc.WorkPath(), work));
        // The journal is named after the copied working file, not the original, because pathFor is
        // what ties the two together.
        QVERIFY(QFile::copy(doc.journalPath(), ChangeJournal::pathFor(work)));
    }
    dir.write("left/gone.nrq.rev.journal", "NRQJ");
    WorkingCopySweep::run(dir.file("left"));
    // Copy and journal share one fate: both stay for unsaved changes, both go otherwise.
    QCOMPARE(QFileInfo::exists(work), kept);
    QCOMPARE(QFileInfo::exists(ChangeJournal::pathFor(work)), kept);
    // A journal without its working copy goes in any case.
    QVERIFY(!QFileInfo::exists(dir.file("left/gone.nrq.rev.journal")));
}

// No row here has a lock file, so name and kind alone decide.
void TestWorkingCopySweep::sweepsOnlyWorkingCopies_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // file, folder or link
    QTest::addColumn<bool>("deleted");
    QTest::newRow("working copy, lower case") << "list.nrq.rev"
                                              << "file" << true;
    QTest::newRow("working copy, upper case") << "LIST.NRQ.REV"
                                              << "file" << true;
    QTest::newRow("working copy, mixed case") << "My List.Nrq.ReV"
                                              << "file" << true;
    QTest::newRow("new list's working copy") << "NewFile3.nrq.rev"
                                             << "file" << true;
    QTest::newRow("hidden working copy") << ".nrq.rev"
                                         << "file" << true;
    QTest::newRow("more after the suffix") << "notes.nrq.rev.txt"
                                           << "file" << false;
    // The same kind of name is swept in locks_data when a dead lock lies beside it; without one,
    // nothing shows that it is a working copy.
    QTest::newRow("working copy of a list not named .nrq") << "list.txt.rev"
                                                           << "file" << false;
    QTest::newRow("closed-locked mark without its journal") << "keys.nrq.gpg.sealed.closed"
                                                            << "file" << true;
    QTest::newRow("the list itself") << "list.nrq"
                                     << "file" << false;
    QTest::newRow("folder with the suffix") << "x.nrq.rev"
                                            << "folder" << false;
    QTest::newRow("link with the suffix") << "link.nrq.rev"
                                          << "link" << false;
}

void TestWorkingCopySweep::sweepsOnlyWorkingCopies()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, deleted);
    TempDir dir;
    // Serves as the link's target and, in every row, as an unrelated file that has to survive.
    const QString target = dir.write("target.bin", "keep me");
    const QString path = dir.file(name);
    if (kind == "file") {
        dir.write(name, "NRQ\xA8");
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
        dir.write(name + "/inner.nrq.rev", "NRQ\xA8");
    } else {
        QVERIFY(QFile::link(target, path));
    }

    WorkingCopySweep::run(dir.path());

    // QFileInfo::exists follows links, so for the link row this holds only while both the link and
    // its target are there.
    QCOMPARE(QFileInfo::exists(path), !deleted);
    QVERIFY(QFileInfo::exists(target));
    if (kind == "folder")
        QVERIFY2(QFileInfo::exists(path + "/inner.nrq.rev"), "the sweep must not go into folders");
}

void TestWorkingCopySweep::keepsTheFileItIsTold()
{
    TempDir dir;
    const QString open = dir.write("open.nrq.rev", "NRQ\xA8");
    const QString stale = dir.write("stale.nrq.rev", "NRQ\xA8");
    // The path is spelled with an extra "/./", so comparing it as plain text with the folder's
    // entries would not match, and the open copy would be deleted.
    WorkingCopySweep::run(dir.path(), dir.path() + "/./open.nrq.rev");
    QVERIFY(QFileInfo::exists(open));
    QVERIFY(!QFileInfo::exists(stale));
}

void TestWorkingCopySweep::locks_data()
{
    QTest::addColumn<QString>("copy"); // empty: only a lock file
    QTest::addColumn<QString>("lock"); // "dead" (a crashed program's), "live" or none
    QTest::addColumn<bool>("copySwept");
    QTest::addColumn<bool>("lockLeft");
    QTest::newRow("held by a live program") << "l.nrq.rev"
                                            << "live" << false << true;
    QTest::newRow("held by a live program, any extension") << "l.txt.2.rev"
                                                           << "live" << false << true;
    QTest::newRow("crashed program's, any extension") << "l.txt.rev"
                                                      << "dead" << true << false;
    // This name ends in .3.rev, not .nrq.rev, so it is the dead lock that gets it swept.
    QTest::newRow("crashed program's, second copy") << "l.nrq.3.rev"
                                                    << "dead" << true << false;
    QTest::newRow("a lock whose copy is gone") << ""
                                               << "dead" << true << false;
    // With no copy written, copySwept true only says that none exists afterwards. The lock stays
    // because its holder is alive.
    QTest::newRow("a live lock whose copy is gone") << ""
                                                    << "live" << true << true;
    QTest::newRow("not a working copy, no lock") << "l.txt.rev"
                                                 << "" << false << false;
}

void TestWorkingCopySweep::locks()
{
    QFETCH(QString, copy);
    QFETCH(QString, lock);
    QFETCH(bool, copySwept);
    QFETCH(bool, lockLeft);
    TempDir dir;
    // A row without a copy still needs a name for its lock file, and gone.nrq.rev supplies it.
    const QString path = dir.file(copy.isEmpty() ? QStringLiteral("gone.nrq.rev") : copy);
    if (!copy.isEmpty())
        dir.write(copy, "NRQ\xA8");
    // Constructing the QLockFile takes no lock; only tryLock does. The object has to last until
    // the checks are done, because its destructor releases a held lock and removes the file.
    QLockFile live(path + ".lock");
    if (lock == "live")
        QVERIFY(live.tryLock(0));
    else if (lock == "dead") // a process that no longer runs
        dir.write(QFileInfo(path).fileName() + ".lock", "2147483000\nnumira\n\n");

    WorkingCopySweep::run(dir.path());

    QCOMPARE(QFileInfo::exists(path), !copySwept);
    QCOMPARE(QFileInfo::exists(path + ".lock"), lockLeft);
    // Counting all files, hidden ones too, shows that the sweep leaves nothing else behind. A copy
    // held by a live program gives 1 + 1 = 2, a crashed one's 0, and a copy without a lock 1.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
             int(!copySwept) + int(lockLeft));
}

QTEST_GUILESS_MAIN(TestWorkingCopySweep)
#include "tst_workingcopysweep.moc"

/*
 * Checks that WorkingCopySweep::run() deletes leftover files ending in .nrq.rev from one folder
 * and leaves other entries alone. Each row of the first test creates one entry of a given name and
 * kind in a fresh TempDir, runs the sweep and looks whether the entry is still there. The second
 * test also passes the path of a file to spare.
 */
#include "settings/WorkingCopySweep.h"
#include "support/TempDir.h"

#include <QDir>
#include <QtTest>

class TestWorkingCopySweep : public QObject
{
    Q_OBJECT
private slots:
    void sweepsOnlyWorkingCopies_data();
    void sweepsOnlyWorkingCopies();
    void keepsTheFileItIsTold();
};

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
    // The name is nothing but the suffix and starts with a dot, so the sweep has to take in hidden
    // files.
    QTest::newRow("hidden working copy") << ".nrq.rev"
                                         << "file" << true;
    QTest::newRow("more after the suffix") << "notes.nrq.rev.txt"
                                           << "file" << false;
    QTest::newRow("working copy of a list not named .nrq") << "list.txt.rev"
                                                           << "file" << false;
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
    // Serves as the link's target and, in each row, as a bystander that must survive.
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

    // For a link, exists() follows it to the target, so this holds just when both the link and
    // target.bin are left.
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
    // The added /./ spells the same file differently, so comparing the two paths as plain text
    // would not spare it.
    WorkingCopySweep::run(dir.path(), dir.path() + "/./open.nrq.rev");
    QVERIFY(QFileInfo::exists(open));
    // Shows that the sweep did run and spared one file, not the whole folder.
    QVERIFY(!QFileInfo::exists(stale));
}

QTEST_GUILESS_MAIN(TestWorkingCopySweep)
#include "tst_workingcopysweep.moc"

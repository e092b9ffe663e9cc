/*
 * Drives whole saves and looks at the versions they leave behind. A typical test writes a sample
 * list, opens it in a document whose program folder is separate, deletes the first row before each
 * save, and keeps the bytes each save is about to replace. ListBackups::list then finds the
 * versions from the list's path and the backup settings, newest first, so its order is the reverse
 * of the order in which the bytes were collected. Other tests make the backup or the save fail and
 * check what remains on disk.
 */
#include "ChangeSteps.h"
#include "StoredEntries.h"
#include "format/FileError.h"
#include "storage/ListBackups.h"
#include "storage/ListDocument.h"
#include "storage/ListSaver.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QtTest>

// A save keeps the version it replaces; the versions can be listed and put back.
class TestListBackups : public QObject
{
    Q_OBJECT
private slots:
    void threeSavesKeepThreeVersions();
    void countTrimsTheOldest_data();
    void countTrimsTheOldest();
    void backupsAreTheOwnersOnly();
    void failingBackupStopsTheSave_data();
    void failingBackupStopsTheSave();
    void failedSaveKeepsNoVersion();
    void restoredBackupSavesBackByteForByte();
    void listsOfOneNameInAChosenFolderKeepApart();
    void saveACopyLeavesTheOpenList();
};

namespace {
// The number is the count of entries. Tests call this again to compare with a file written
// earlier, so the same number must give the same bytes.
QByteArray version(int n)
{
    return ChangeSteps::sampleList(n);
}

// Saves the open list after deleting its first row, so that every save differs.
void changeAndSave(ListDocument& doc)
{
    // Needs at least one row, so a test has to start with at least as many entries as it makes
    // saves.
    doc.removeRows({0});
    ListSaver(doc).Save(doc.CurrentPath());
    // Called apart from Save, as the document's edited state is not checked or relied on between
    // these saves.
    doc.markSaved();
}
} // namespace

void TestListBackups::threeSavesKeepThreeVersions()
{
    TempDir dir;
    const QString list = dir.write("keys.nrq", version(5));
    ListDocument doc(dir.file("prog"));
    QDir().mkpath(dir.file("prog"));
    QVERIFY(openScanned(doc, list));
    std::vector<QByteArray> replaced;
    for (int i = 0; i < 3; ++i) {
        // Must be read before the save: replaced[i] is then exactly what save i overwrites.
        replaced.push_back(TempDir::read(list));
        changeAndSave(doc);
    }
    // Only the path and the settings are passed, so the versions are found without help from the
    // open document's rows.
    const auto backups = ListBackups::list(list, doc.backupSettings());
    QCOMPARE(backups.size(), std::size_t(3));
    // Newest first, each the version its save replaced, named by the list and the date.
    const QRegularExpression name(
        QStringLiteral("^keys\\.\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d(-\\d+)?\\.nrq$"));
    // Index 0 is the newest version, matching replaced[2]. It was taken after two deletions and
    // holds 5 - 2 = 3 entries, while index 2 is the untouched list with 5.
    for (std::size_t i = 0; i < 3; ++i) {
        QCOMPARE(TempDir::read(backups[i].path), replaced[2 - i]);
        // Saves this close together can fall within one second, so the pattern allows a number
        // after the time.
        QVERIFY2(name.match(QFileInfo(backups[i].path).fileName()).hasMatch(),
                 qPrintable(backups[i].path));
        QCOMPARE(QFileInfo(backups[i].path).absolutePath(), dir.file(".numira-backups"));
        QCOMPARE(backups[i].entries, qint64(5 - (2 - i)));
        QCOMPARE(backups[i].size, qint64(replaced[2 - i].size()));
        QVERIFY(backups[i].date.isValid());
    }
    // Only the list stands beside the list; the versions are in their folder.
    QCOMPARE(filesIn(dir.path()), QStringList{"keys.nrq"});
}

// The first row's title holds only while DefaultCount is at least 4. With a smaller default the
// test would still pass, but it would be trimming.
void TestListBackups::countTrimsTheOldest_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("saves");
    QTest::newRow("default keeps all of four") << BackupSettings::DefaultCount << 4;
    QTest::newRow("two of five") << 2 << 5;
    QTest::newRow("one") << 1 << 3;
    QTest::newRow("none") << 0 << 3;
}

void TestListBackups::countTrimsTheOldest()
{
    QFETCH(int, count);
    QFETCH(int, saves);
    TempDir dir;
    const QString list = dir.write("keys.nrq", version(8));
    QDir().mkpath(dir.file("prog"));
    ListDocument doc(dir.file("prog"));
    doc.setBackupSettings({QString(), count});
    QVERIFY(openScanned(doc, list));
    std::vector<QByteArray> replaced;
    for (int i = 0; i < saves; ++i) {
        replaced.push_back(TempDir::read(list));
        changeAndSave(doc);
    }
    const auto backups = ListBackups::list(list, doc.backupSettings());
    // For a count of 2 and five saves, two versions stay: backups[0] equals replaced[4] and
    // backups[1] equals replaced[3]. With fewer saves than the count, there are only as many
    // versions as saves.
    const std::size_t kept = std::size_t(std::min(count, saves));
    QCOMPARE(backups.size(), kept);
    for (std::size_t i = 0; i < kept; ++i)
        QCOMPARE(TempDir::read(backups[i].path), replaced[replaced.size() - 1 - i]);
    // A count of 0 must not even create the folder, which an empty result from list would not
    // show.
    if (count == 0)
        QVERIFY(!QFileInfo::exists(dir.file(".numira-backups")));
}

void TestListBackups::backupsAreTheOwnersOnly()
{
    TempDir dir;
    const QString list = dir.write("keys.nrq", version(3));
    // The list is made readable to everyone first. A backup that simply took over the list's
    // permissions would then be caught below.
    QVERIFY(QFile::setPermissions(list, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QDir().mkpath(dir.file("prog"));
    ListDocument doc(dir.file("prog"));
    QVERIFY(openScanned(doc, list));
    changeAndSave(doc);
    const auto backups = ListBackups::list(list, doc.backupSettings());
    QCOMPARE(backups.size(), std::size_t(1));
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Folder and file are checked separately: the mask leaves just the group and other bits, and
    // none of them may be set.
    QCOMPARE(QFileInfo(dir.file(".numira-backups")).permissions() & others,
             QFileDevice::Permissions());
    QCOMPARE(QFileInfo(backups[0].path).permissions() & others, QFileDevice::Permissions());
    // The list itself keeps its own permissions.
    QVERIFY(QFileInfo(list).permissions() & QFileDevice::ReadOther);
}

void TestListBackups::failingBackupStopsTheSave_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::newRow("backup folder under a regular file") << false;
    // A list reached through a symbolic link is copied, not linked: the copy meets the limit.
    QTest::newRow("disk full while the backup is copied") << true;
}

// Both cases must end in a BackupError before the list is touched. In one, the backup folder would
// have to be created below a regular file; in the other, a size limit cuts the copy short.
void TestListBackups::failingBackupStopsTheSave()
{
    QFETCH(bool, fullDisk);
    TempDir dir;
    const QByteArray original = version(40);
    QString list = dir.write("keys.nrq", original);
    // The list moves to another folder and a symbolic link takes its old place. The document is
    // opened through the link, and the backup folder is expected beside the link, not beside the
    // real file.
    if (fullDisk) {
        QDir().mkpath(dir.file("real"));
        QVERIFY(QFile::rename(list, dir.file("real/keys.nrq")));
        QVERIFY(QFile::link(dir.file("real/keys.nrq"), list));
    }
    dir.write("plain", "a file");
    QDir().mkpath(dir.file("prog"));
    ListDocument doc(dir.file("prog"));
    if (!fullDisk)
        doc.setBackupSettings({dir.file("plain/backups"), 3});
    QVERIFY(openScanned(doc, list));
    doc.removeRows({0});
    try {
        // Lives inside the try block, so unwinding ends the limit before the checks run. If it
        // lasted longer, the save at the end of the test would meet it too.
        std::optional<FileSizeLimit> limit;
        if (fullDisk) {
            // Half the list's size, so that a full copy of the list cannot be written.
            limit.emplace(original.size() / 2);
            QVERIFY(limit->ok());
        }
        ListSaver(doc).Save(list);
        QFAIL("the save went on without its backup");
    } catch (const BackupError& e) {
        // The error's file is the list being saved, while its reason names the place where the
        // backup failed.
        QCOMPARE(e.file(), list);
        QVERIFY2(e.reason().contains(fullDisk ? dir.file(".numira-backups") : dir.file("plain")),
                 qPrintable(e.reason()));
    }
    QCOMPARE(TempDir::read(list), original);
    QVERIFY(doc.Edited());
    // Folders are not listed, so an extra name here would be a file that the stopped save left
    // beside the list.
    QCOMPARE(filesIn(dir.path()), (QStringList{"keys.nrq", "plain"}));
    if (fullDisk)
        QCOMPARE(filesIn(dir.file("real")), QStringList{"keys.nrq"});
    // A half-written copy must be gone. This holds whether the folder was left empty or does not
    // exist, since both list no files.
    if (fullDisk)
        QCOMPARE(filesIn(dir.file(".numira-backups")), QStringList{});

    // Saving without the backup, when the user chooses to, goes through.
    ListSaver(doc).Save(list, {}, ListSaver::Backup::Skip);
    // One of 40 entries was deleted. The list is read back with a program folder of its own, away
    // from the working copy still open in "prog".
    QCOMPARE(entriesInFile(list, dir.file("check")).size(), 39);
}

void TestListBackups::failedSaveKeepsNoVersion()
{
    TempDir dir;
    const QString list = dir.write("keys.nrq", version(3));
    QDir().mkpath(dir.file("prog"));
    ListDocument doc(dir.file("prog"));
    QVERIFY(openScanned(doc, list));
    // A name no list can hold fails the save after its backup was made.
    doc.entries().rename(doc.entryList().entryAt(0), "a^b");
    // The rename itself went through; the "^" in the name is refused only when the list is
    // written.
    QVERIFY_THROWS_EXCEPTION(FileError, ListSaver(doc).Save(list));
    QCOMPARE(TempDir::read(list), version(3));
    // The list was never replaced, so a version kept here would merely duplicate the current file
    // and use up a place in the count.
    QVERIFY(ListBackups::list(list, doc.backupSettings()).empty());
}

void TestListBackups::restoredBackupSavesBackByteForByte()
{
    TempDir dir;
    // An entry with six fields among them: kept as they stand.
    const QByteArray original = "NRQ^Six~1~2~3~4~5~6" + version(4).mid(3);
    // mid(3) drops the sample's own identifier, leaving one "NRQ" in front of five entries: Six
    // and the four of the sample.
    const QString list = dir.write("keys.nrq", original);
    QDir().mkpath(dir.file("prog"));
    ListDocument doc(dir.file("prog"));
    QVERIFY(openScanned(doc, list));
    changeAndSave(doc);
    changeAndSave(doc);
    const auto backups = ListBackups::list(list, doc.backupSettings());
    QCOMPARE(backups.size(), std::size_t(2));
    // The list is newest first, so the last element is the version from before the first save,
    // with Six still in it.
    const QString oldest = backups.back().path;
    QCOMPARE(TempDir::read(oldest), original);

    // Like opening, restoring does not fill the rows by itself; Scan has to follow.
    QVERIFY(doc.restoreBackup(oldest));
    doc.Scan();
    // The document must go on pointing at the list, not at the backup file, or the next save would
    // write over the backup. It counts as edited because the list on disk still holds the newer
    // version.
    QCOMPARE(doc.CurrentPath(), list);
    QVERIFY(doc.Edited());
    QVERIFY(!doc.Untitled());
    ListSaver(doc).Save(doc.CurrentPath());
    QCOMPARE(TempDir::read(list), original);
    // And the version it replaced is a backup in turn.
    QCOMPARE(ListBackups::list(list, doc.backupSettings()).size(), std::size_t(3));

    // A file that is no list is refused, and the open list stays.
    const QString junk = dir.write("junk.nrq", "not a list");
    QVERIFY(!doc.restoreBackup(junk));
    QCOMPARE(doc.CurrentPath(), list);
    // Still the five restored rows: the refused file must not have cleared them.
    QCOMPARE(doc.entryList().rowCount(), 5);
}

// Both lists are called keys.nrq and share one folder with room for one version each. If versions
// were told apart by file name alone, saving the second list would trim away the first one's only
// backup.
void TestListBackups::listsOfOneNameInAChosenFolderKeepApart()
{
    TempDir dir;
    QDir().mkpath(dir.file("a"));
    QDir().mkpath(dir.file("b"));
    QDir().mkpath(dir.file("prog"));
    const QString first = dir.write("a/keys.nrq", version(3));
    const QString second = dir.write("b/keys.nrq", version(6));
    const BackupSettings settings{dir.file("chosen"), 1};
    for (const QString& list : {first, second}) {
        // Made anew for each list, so the first document has ended before the second list is
        // opened.
        ListDocument doc(dir.file("prog"));
        doc.setBackupSettings(settings);
        QVERIFY(openScanned(doc, list));
        changeAndSave(doc);
    }
    const auto a = ListBackups::list(first, settings);
    const auto b = ListBackups::list(second, settings);
    QCOMPARE(a.size(), std::size_t(1));
    QCOMPARE(b.size(), std::size_t(1));
    QCOMPARE(TempDir::read(a[0].path), version(3));
    QCOMPARE(TempDir::read(b[0].path), version(6));
    QVERIFY(a[0].path.startsWith(dir.file("chosen/")));
    QVERIFY(!QFileInfo::exists(dir.file("a/.numira-backups")));
}

// The copy takes in the pending deletion and has 3 of the 4 entries, while the list on disk keeps
// its old bytes and the document stays edited under its old path.
void TestListBackups::saveACopyLeavesTheOpenList()
{
    TempDir dir;
    const QString list = dir.write("keys.nrq", version(4));
    QDir().mkpath(dir.file("prog"));
    ListDocument doc(dir.file("prog"));
    QVERIFY(openScanned(doc, list));
    doc.removeRows({0});
    doc.saveCopy(dir.file("copy.nrq"));
    QCOMPARE(doc.CurrentPath(), list);
    QVERIFY(doc.Edited());
    QCOMPARE(TempDir::read(list), version(4));
    QCOMPARE(entriesInFile(dir.file("copy.nrq"), dir.file("check")).size(), 3);
}

QTEST_GUILESS_MAIN(TestListBackups)
#include "tst_listbackups.moc"

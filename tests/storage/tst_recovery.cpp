/*
 * Plays editing sessions on a ListDocument, copies its working copy and journal to another folder
 * as a crash would leave them, and lets ListRecovery find and restore the list. Some tests first
 * cut, flip or rearrange the journal's bytes. What comes back is compared with the live session
 * through saved bytes, row names or the single changes that can be told apart. Changes must be
 * synced before the journal file is read, or the copy could lack the latest records. Further tests
 * cover undo and redo, saved lists, copies still in use and a journal that cannot grow.
 */
#include "ChangeSteps.h"
#include "StoredEntries.h"
#include "format/FileError.h"
#include "storage/ChangeJournal.h"
#include "storage/ListDocument.h"
#include "storage/ListRecovery.h"
#include "support/FileSizeLimit.h"
#include "support/LaterJournal.h"
#include "support/TempDir.h"

#include <QSignalSpy>
#include <QtTest>

using ChangeSteps::Step;

// Changes recorded beside the working copy give the list back after a crash; undo and
// redo take changes back and make them again exactly.
class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    void restoresEachKindOfChange_data();
    void restoresEachKindOfChange();
    void journalCutAtEveryByteRestoresAPrefix();
    void untitledListIsRestoredUntitled();
    void savedChangesAreNotOffered();
    void liveCopiesAreNotOffered();
    void laterKeepsTheCopyAndDiscardRemovesIt();
    void journalOfAnotherVersionIsRefusedClearly_data();
    void journalOfAnotherVersionIsRefusedClearly();
    void restoredListGoesOnRecording();
    void journalThatCannotBeWrittenIsSaidOnce();
    void undoAndRedoRestoreRowsAndBytes_data();
    void undoAndRedoRestoreRowsAndBytes();
    void undoAcrossASave();
    void restoredBackupIsRecovered();
    void damagedJournalGivesBackEveryWholeChange_data();
    void damagedJournalGivesBackEveryWholeChange();
    void damagedStartCostsOnlyTheStart_data();
    void damagedStartCostsOnlyTheStart();
    void cutBetweenAnAddAndItsSortKeepsTheOrderSeen();
    void bytesOfAnUnrecordedAppendAreCutOff();
    void recordsMetTwiceOrMissingShowEachEntryOnce_data();
    void recordsMetTwiceOrMissingShowEachEntryOnce();

private:
    // The paths of one test. They all lie inside dir, so a Setup has to outlive the documents
    // opened from it.
    struct Setup
    {
        TempDir dir;
        QString list;
        QString other;
        QString program;
    };
    // Writes a list of 20 entries to work on and one of 3 to import. The program folder, where
    // live working copies go, is kept apart from the folders that stand for a crash.
    static void prepare(Setup& s)
    {
        s.list = s.dir.write("Register.nrq", ChangeSteps::sampleList(20));
        s.other = s.dir.write("Other.nrq", ChangeSteps::sampleList(3));
        s.program = s.dir.file("prog");
        QDir().mkpath(s.program);
    }
};

namespace {
// What a program killed with the list open leaves behind, put in a folder of its own with
// no live lock: the working copy and the first journalBytes of its journal (all of it
// when negative).
QString leaveBehind(ListDocument& doc, const QString& folder, qsizetype journalBytes = -1)
{
    QDir().mkpath(folder);
    // Brings the recorded changes into the journal file before it is read below.
    doc.syncChanges();
    const QString work = folder + '/' + QFileInfo(doc.WorkPath()).fileName();
    // QFile::copy does not overwrite, so a copy from an earlier call must go first.
    QFile::remove(work);
    QFile::copy(doc.WorkPath(), work);
    QByteArray journal = TempDir::read(doc.journalPath());
    if (journalBytes >= 0)
        journal.truncate(journalBytes);
    QFile out(ChangeJournal::pathFor(work));
    // The QtTest checks return nothing from the function they stand in, and this one returns a
    // path, so a failure here ends the program. The file is closed when the function returns,
    // before a caller looks for it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(journal) != journal.size())
        qFatal("cannot write the journal");
    return work;
}

// Names in the order of the rows, so comparing two such lists also checks the sorting.
QStringList names(const ListDocument& doc)
{
    QStringList out;
    for (const EntryId id : doc.entryList().rows())
        out << QString::fromLatin1(doc.entries().name(id));
    return out;
}
} // namespace

void TestRecovery::restoresEachKindOfChange_data()
{
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<int>("changes");
    QTest::newRow("apply") << std::vector<Step>{Step::Apply} << 1;
    QTest::newRow("add") << std::vector<Step>{Step::Add} << 1;
    QTest::newRow("import") << std::vector<Step>{Step::Import} << 1;
    QTest::newRow("delete one") << std::vector<Step>{Step::DeleteOne} << 1;
    QTest::newRow("delete several") << std::vector<Step>{Step::DeleteSeveral} << 1;
    QTest::newRow("rename") << std::vector<Step>{Step::Rename} << 1;
    // Sorting is not counted as a change, hence 1, yet the restored rows must stand in the sorted
    // order.
    QTest::newRow("sort, then apply") << std::vector<Step>{Step::Sort, Step::Apply} << 1;
    QTest::newRow("sort by a column, then apply, then sort by another")
        << std::vector<Step>{Step::SortColumn, Step::Apply, Step::SortColumn} << 1;
    QTest::newRow("undo of a delete") << std::vector<Step>{Step::DeleteSeveral, Step::Undo} << 2;
    // Undo and redo are recorded as changes of their own beside the one they act on: add, undo and
    // redo make 3.
    QTest::newRow("redo of an add") << std::vector<Step>{Step::Add, Step::Undo, Step::Redo} << 3;
    QTest::newRow("the whole script") << ChangeSteps::script() << 13;
}

void TestRecovery::restoresEachKindOfChange()
{
    QFETCH(std::vector<Step>, steps);
    QFETCH(int, changes);
    Setup s;
    prepare(s);
    QByteArray expected;
    QStringList expectedNames;
    QString left;
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        ChangeSteps::Runner runner(doc, s.other);
        for (std::size_t i = 0; i < steps.size(); ++i)
            runner.run(steps[i], int(i));
        // Saved to a file of its own, so that the list file stays as it was and the document goes
        // on counting as edited.
        expected = ChangeSteps::savedBytes(doc, s.dir.file("expected.nrq"));
        expectedNames = names(doc);
        left = leaveBehind(doc, s.dir.file("crashed"));
    }

    const auto found = ListRecovery::find(s.dir.file("crashed"));
    QCOMPARE(found.size(), std::size_t(1));
    // The crash folder holds just the working copy and the journal, so the path of the list has to
    // come from what they store.
    QCOMPARE(found[0].listPath, s.list);
    QCOMPARE(found[0].changes, changes);
    QVERIFY(found[0].lastChange.isValid());
    QVERIFY(!found[0].untitled);

    ListDocument restored(s.dir.file("crashed"));
    const ListRecovery::Result result = ListRecovery::restore(restored, found[0]);
    QCOMPARE(result.changes, changes);
    QVERIFY(result.complete);
    // The restored changes are not in the list file yet, so the list must ask to be saved.
    QVERIFY(restored.Edited());
    QCOMPARE(restored.CurrentPath(), s.list);
    // Restoring goes on with the working copy that was left behind instead of making another.
    QCOMPARE(restored.WorkPath(), left);
    QCOMPARE(names(restored), expectedNames);
    QCOMPARE(ChangeSteps::savedBytes(restored, s.dir.file("restored.nrq")), expected);
    // The list file itself was never touched.
    QCOMPARE(TempDir::read(s.list), ChangeSteps::sampleList(20));
}

void TestRecovery::journalCutAtEveryByteRestoresAPrefix()
{
    Setup s;
    prepare(s);
    std::vector<QByteArray> states; // the list after each step; the first before any
    QByteArray journal;
    QString workName;
    QByteArray work;
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        ChangeSteps::Runner runner(doc, s.other);
        states.push_back(ChangeSteps::savedBytes(doc, s.dir.file("state.nrq")));
        const auto steps = ChangeSteps::script();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            runner.run(steps[i], int(i));
            states.push_back(ChangeSteps::savedBytes(doc, s.dir.file("state.nrq")));
        }
        doc.syncChanges();
        journal = TempDir::read(doc.journalPath());
        // Taken at the end of the session and used for each cut. With a shortened journal it
        // therefore also holds bytes of entries whose records are missing.
        work = TempDir::read(doc.WorkPath());
        workName = QFileInfo(doc.WorkPath()).fileName();
    }

    // Index into states of the furthest state restored so far; it does not go down as the cut
    // moves on.
    std::size_t reached = 0;
    // The upper bound is included, so the last pass has the whole journal and must reach the last
    // state.
    for (qsizetype cut = 0; cut <= journal.size(); ++cut) {
        TempDir crashed;
        const QString workPath = crashed.write(workName, work);
        // The name must be the one recovery expects beside the working copy: the copy's own name
        // with ".journal" added.
        crashed.write(workName + ".journal", journal.left(cut));
        const auto found = ListRecovery::find(crashed.path());
        // Always asked about, but where no change is whole yet and nothing was lost; nothing
        // to restore only then.
        if (found.empty() && reached == 0)
            continue;
        QCOMPARE(found.size(), std::size_t(1));
        // A journal may be unreadable only while no later state than the first has been reached.
        if (!found[0].readable) {
            QCOMPARE(reached, std::size_t(0));
            continue;
        }
        ListDocument restored(crashed.path());
        const ListRecovery::Result result = ListRecovery::restore(restored, found[0]);
        const QByteArray bytes = ChangeSteps::savedBytes(restored, crashed.file("saved.nrq"));
        // A prefix of the steps, never fewer than a shorter cut gave.
        std::size_t state = reached;
        while (state < states.size() && states[state] != bytes)
            ++state;
        QVERIFY2(state < states.size(), qPrintable(QStringLiteral("cut at %1").arg(cut)));
        reached = state;
        // When something was lost, the note for the user must say how many changes came back.
        if (!result.complete)
            QVERIFY(result.note.contains(QString::number(result.changes)));
        QCOMPARE(restored.WorkPath(), workPath);
    }
    QCOMPARE(reached, states.size() - 1);
}

void TestRecovery::untitledListIsRestoredUntitled()
{
    Setup s;
    prepare(s);
    QByteArray expected;
    {
        ListDocument doc(s.program);
        doc.NewList();
        EntryAppender(doc).AddEntry(ChangeSteps::handOver("First"));
        EntryAppender(doc).AddEntry(ChangeSteps::handOver("Second"));
        // Takes a row number, not an entry id: row 0 is "First", so "Second" remains.
        doc.removeRows({0});
        expected = ChangeSteps::savedBytes(doc, s.dir.file("expected.nrq"));
        leaveBehind(doc, s.dir.file("crashed"));
    }
    const auto found = ListRecovery::find(s.dir.file("crashed"));
    QCOMPARE(found.size(), std::size_t(1));
    QVERIFY(found[0].untitled);
    QCOMPARE(QFileInfo(found[0].listPath).fileName(), QStringLiteral("NewFile1.nrq"));
    // Two adds and one removal. The removed entry's add still counts.
    QCOMPARE(found[0].changes, 3);
    ListDocument restored(s.dir.file("crashed"));
    ListRecovery::restore(restored, found[0]);
    QVERIFY(restored.Untitled());
    QVERIFY(restored.Edited());
    QCOMPARE(names(restored), QStringList{"Second"});
    QCOMPARE(ChangeSteps::savedBytes(restored, s.dir.file("restored.nrq")), expected);
}

void TestRecovery::savedChangesAreNotOffered()
{
    Setup s;
    prepare(s);
    ListDocument doc(s.program);
    QVERIFY(openScanned(doc, s.list));
    // Opened and left alone, or changed and then saved: nothing is lost by a crash.
    leaveBehind(doc, s.dir.file("untouched"));
    // The copy and its journal do exist here; they are passed over because they hold no change.
    QVERIFY(ListRecovery::find(s.dir.file("untouched")).empty());

    ChangeSteps::Runner(doc, s.other).run(Step::Apply, 0);
    ListSaver(doc).Save(doc.CurrentPath());
    // Marks the point after which changes count as unsaved. It follows the save; the rename made
    // later is then offered as 1 change, without the Apply before it.
    doc.markSaved();
    leaveBehind(doc, s.dir.file("saved"));
    QVERIFY(ListRecovery::find(s.dir.file("saved")).empty());

    // A change after the save is offered alone.
    ChangeSteps::Runner(doc, s.other).run(Step::Rename, 1);
    leaveBehind(doc, s.dir.file("changed"));
    const auto found = ListRecovery::find(s.dir.file("changed"));
    QCOMPARE(found.size(), std::size_t(1));
    // The Apply was saved to the list file, so the rename is the one change a crash would lose.
    QCOMPARE(found[0].changes, 1);
}

void TestRecovery::liveCopiesAreNotOffered()
{
    Setup s;
    prepare(s);
    ListDocument live(s.program);
    QVERIFY(openScanned(live, s.list));
    ChangeSteps::Runner(live, s.other).run(Step::Apply, 0);
    live.syncChanges();
    // Another window starting in the same folder sees a copy a live window holds.
    QVERIFY(ListRecovery::find(s.program).empty());
    ListDocument second(s.program);
    QVERIFY(openScanned(second, s.list));
    // The second window works on a copy of its own, and opening it must not remove the first one's
    // journal.
    QVERIFY(second.WorkPath() != live.WorkPath());
    QVERIFY(QFileInfo::exists(live.journalPath()));
}

void TestRecovery::laterKeepsTheCopyAndDiscardRemovesIt()
{
    Setup s;
    prepare(s);
    const QString crashed = s.dir.file("crashed");
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        ChangeSteps::Runner(doc, s.other).run(Step::Add, 0);
        leaveBehind(doc, crashed);
    }
    const QStringList leftFiles = filesIn(crashed);
    // Later: opening the same list in that folder makes a copy of its own and leaves the
    // crashed one as it is, for the next start.
    {
        ListDocument doc(crashed);
        QVERIFY(openScanned(doc, s.list));
        // The name of the crashed copy is taken, so the new working copy must get another.
        QVERIFY(!leftFiles.contains(QFileInfo(doc.WorkPath()).fileName()));
    }
    // The document opened above has been destroyed by now and has taken its own files with it, but
    // not the ones it found there.
    QCOMPARE(filesIn(crashed), leftFiles);
    auto found = ListRecovery::find(crashed);
    QCOMPARE(found.size(), std::size_t(1));

    ListRecovery::discard(found[0]);
    // Discarding removes both the working copy and the journal, so the folder is empty.
    QCOMPARE(filesIn(crashed), QStringList{});
    QVERIFY(ListRecovery::find(crashed).empty());
}

void TestRecovery::journalOfAnotherVersionIsRefusedClearly_data()
{
    using Later = QByteArray (*)(const QByteArray&);
    QTest::addColumn<Later>("later");
    // The cast gives the value exactly the type of the column, which QtTest checks for each value
    // added.
    QTest::newRow("records under a mark of its own") << Later(&LaterJournal::withMarkOfItsOwn);
    QTest::newRow("a record of a kind of its own") << Later(&LaterJournal::withKindOfItsOwn);
}

void TestRecovery::journalOfAnotherVersionIsRefusedClearly()
{
    using Later = QByteArray (*)(const QByteArray&);
    QFETCH(Later, later);
    Setup s;
    prepare(s);
    const QString crashed = s.dir.file("crashed");
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        ChangeSteps::Runner(doc, s.other).run(Step::Add, 0);
        const QString work = leaveBehind(doc, crashed);
        const QByteArray journal = later(TempDir::read(ChangeJournal::pathFor(work)));
        QFile out(ChangeJournal::pathFor(work));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(journal), journal.size());
    }
    const auto found = ListRecovery::find(crashed);
    QCOMPARE(found.size(), std::size_t(1));
    QVERIFY(!found[0].readable);
    // Tells a journal written by another version from one that is merely damaged; problem carries
    // the text for the user.
    QVERIFY(found[0].foreign);
    QVERIFY(!found[0].problem.isEmpty());

    // A different list is opened first, so that a refusal coming too late, after the open document
    // was already replaced, would show in the checks at the end.
    ListDocument doc(s.program);
    QVERIFY(openScanned(doc, s.other));
    try {
        ListRecovery::restore(doc, found[0]);
        QFAIL("a journal of another version was restored");
    } catch (const FileError& e) {
        QCOMPARE(e.file(), found[0].journalPath);
    }
    // The open list is as it was.
    QCOMPARE(doc.CurrentPath(), s.other);
    QCOMPARE(doc.entryList().rowCount(), 3);
}

// Crashes twice. The change made after the first restore must be added to the journal found there,
// not start a new one that forgets the change before it.
void TestRecovery::restoredListGoesOnRecording()
{
    Setup s;
    prepare(s);
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        ChangeSteps::Runner(doc, s.other).run(Step::DeleteOne, 0);
        leaveBehind(doc, s.dir.file("first"));
    }
    QByteArray expected;
    {
        ListDocument doc(s.dir.file("first"));
        ListRecovery::restore(doc, ListRecovery::find(s.dir.file("first")).at(0));
        ChangeSteps::Runner(doc, s.other).run(Step::Import, 1);
        expected = ChangeSteps::savedBytes(doc, s.dir.file("expected.nrq"));
        leaveBehind(doc, s.dir.file("second"));
    }
    const auto found = ListRecovery::find(s.dir.file("second"));
    QCOMPARE(found.size(), std::size_t(1));
    // One delete from before the first crash and one import after it.
    QCOMPARE(found[0].changes, 2);
    ListDocument doc(s.dir.file("second"));
    ListRecovery::restore(doc, found[0]);
    QCOMPARE(ChangeSteps::savedBytes(doc, s.dir.file("restored.nrq")), expected);
}

void TestRecovery::journalThatCannotBeWrittenIsSaidOnce()
{
    Setup s;
    prepare(s);
    ListDocument doc(s.program);
    QVERIFY(openScanned(doc, s.list));
    QSignalSpy failed(&doc, &ListDocument::journalFailed);
    ChangeSteps::Runner runner(doc, s.other);
    runner.run(Step::Apply, 0);
    QByteArray expected;
    {
        // As on a full disk: the journal cannot grow, the editing goes on.
        FileSizeLimit limit(QFileInfo(doc.journalPath()).size());
        // The limit is the journal's present size, so what it holds stays and no record can be
        // added. It ends with this block, before the copies below are written.
        QVERIFY(limit.ok());
        runner.run(Step::Rename, 1);
        runner.run(Step::Apply, 2);
        doc.syncChanges();
        // Two changes meet the limit but the signal comes once, with the journal's path and the
        // reason.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), doc.journalPath());
        QVERIFY(!failed[0][1].toString().isEmpty());
    }
    // The rename took effect in the open list although it could not be recorded.
    QCOMPARE(names(doc).filter("Renamed").size(), 1);
    // What the journal holds is the change before the failure, readable.
    leaveBehind(doc, s.dir.file("crashed"));
    const auto found = ListRecovery::find(s.dir.file("crashed"));
    QCOMPARE(found.size(), std::size_t(1));
    // The first Apply. The rename and the second Apply came after the journal stopped growing and
    // would be lost in a crash.
    QCOMPARE(found[0].changes, 1);
}

void TestRecovery::undoAndRedoRestoreRowsAndBytes_data()
{
    QTest::addColumn<Step>("step");
    // Sorting is left out: it is not counted as a change, so there would be nothing of its own to
    // undo.
    for (const Step step :
         {Step::Apply, Step::Add, Step::Import, Step::DeleteOne, Step::DeleteSeveral, Step::Rename})
        QTest::newRow(ChangeSteps::nameOf(step)) << step;
}

void TestRecovery::undoAndRedoRestoreRowsAndBytes()
{
    QFETCH(Step, step);
    Setup s;
    prepare(s);
    ListDocument doc(s.program);
    QVERIFY(openScanned(doc, s.list));
    ChangeSteps::Runner runner(doc, s.other);
    // An applied entry first, so that undoing a second Apply gives back those fields.
    runner.run(Step::Apply, 3);
    runner.run(Step::Sort, 1);
    const QByteArray before = ChangeSteps::savedBytes(doc, s.dir.file("before.nrq"));
    const QStringList rowsBefore = names(doc);
    runner.run(step, 3);
    // A copy taken right after the step. The same change is then undone, redone and undone again,
    // so none of these may use it up.
    const ListChange change = doc.lastChange();
    const QByteArray after = ChangeSteps::savedBytes(doc, s.dir.file("after.nrq"));
    const QStringList rowsAfter = names(doc);
    // Guards the test itself: a step that changed nothing would let the comparisons below pass
    // without proving anything.
    QVERIFY(after != before);

    doc.undo(change);
    QCOMPARE(names(doc), rowsBefore);
    QCOMPARE(ChangeSteps::savedBytes(doc, s.dir.file("undone.nrq")), before);
    doc.redo(change);
    QCOMPARE(names(doc), rowsAfter);
    QCOMPARE(ChangeSteps::savedBytes(doc, s.dir.file("redone.nrq")), after);
    doc.undo(change);
    QVERIFY(doc.Edited());

    // Undo and redo are recorded: a crash now gives back the list as undone.
    leaveBehind(doc, s.dir.file("crashed"));
    ListDocument restored(s.dir.file("crashed"));
    ListRecovery::restore(restored, ListRecovery::find(s.dir.file("crashed")).at(0));
    QCOMPARE(ChangeSteps::savedBytes(restored, s.dir.file("restored.nrq")), before);
}

// The save between the change and its undo has already written the list without the deleted
// entries. Undo must bring them back all the same, and saving again must give the first file byte
// for byte.
void TestRecovery::undoAcrossASave()
{
    Setup s;
    prepare(s);
    const QByteArray original = TempDir::read(s.list);
    ListDocument doc(s.program);
    QVERIFY(openScanned(doc, s.list));
    ChangeSteps::Runner(doc, s.other).run(Step::DeleteSeveral, 0);
    const ListChange change = doc.lastChange();
    ListSaver(doc).Save(doc.CurrentPath(), {}, ListSaver::Backup::Skip);
    doc.markSaved();
    QVERIFY(TempDir::read(s.list) != original);

    doc.undo(change);
    // Saving had cleared the edited state; the undo makes the list differ from its file again.
    QVERIFY(doc.Edited());
    ListSaver(doc).Save(doc.CurrentPath(), {}, ListSaver::Backup::Skip);
    QCOMPARE(TempDir::read(s.list), original);
}

void TestRecovery::restoredBackupIsRecovered()
{
    Setup s;
    prepare(s);
    const QByteArray original = TempDir::read(s.list);
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        ChangeSteps::Runner(doc, s.other).run(Step::DeleteOne, 0);
        ListSaver(doc).Save(doc.CurrentPath());
        doc.markSaved();
        const auto backups = ListBackups::list(s.list, doc.backupSettings());
        // This save keeps the default backup setting, so the list as it was before the delete is
        // the one backup.
        QCOMPARE(backups.size(), std::size_t(1));
        QVERIFY(doc.restoreBackup(backups[0].path));
        // Restoring a backup opens it without building the rows, so the scan has to follow, as
        // after OpenList.
        doc.Scan();
        // The content comes from the backup, but the list keeps its own path, so that a later save
        // goes to the list and not to the backup.
        QCOMPARE(doc.CurrentPath(), s.list);
        QVERIFY(doc.Edited());
        leaveBehind(doc, s.dir.file("crashed"));
    }
    const auto found = ListRecovery::find(s.dir.file("crashed"));
    QCOMPARE(found.size(), std::size_t(1));
    // The delete was saved and no longer counts. Going back to the backup is the one unsaved
    // change.
    QCOMPARE(found[0].changes, 1);
    ListDocument doc(s.dir.file("crashed"));
    ListRecovery::restore(doc, found[0]);
    ListSaver(doc).Save(doc.CurrentPath(), {}, ListSaver::Backup::Skip);
    QCOMPARE(TempDir::read(s.list), original);
}

namespace {
// A session whose changes each touch an entry of their own, so that a restored list tells
// which of them came back: change n is an Add of "Added <n>" or an Apply of "applied <n>" on
// an entry of the list that no other change touches.
struct Independent
{
    QByteArray work;
    QByteArray journal;
    QString workName;
    QStringList changes; // the names the changes touched, in order
};

Independent independentSession(const QString& list, const QString& program)
{
    Independent session;
    ListDocument doc(program);
    if (!openScanned(doc, list))
        qFatal("cannot open the list");
    int applied = 0;
    // Of 24 changes, n = 3, 7, 11, 15, 19 and 23 are adds and the other 18 are applies. These use
    // rows 0 to 17 of the 20 in the list, so no entry is touched twice and the rows do not run
    // out.
    for (int n = 0; n < 24; ++n) {
        if (n % 4 == 3) {
            EntryAppender(doc).AddEntry(ChangeSteps::handOver("Added " + QByteArray::number(n)));
            session.changes << "Added " + QString::number(n);
        } else {
            const EntryId id = doc.entryList().entryAt(applied++);
            doc.storeEntry(id, EntryRecord("applied " + QByteArray::number(n), "Co", "OS", "v"));
            // Each pass adds exactly one name, so the position in changes equals n. missingChanges
            // relies on this to work out the number an entry must hold.
            session.changes << QString::fromLatin1(doc.entries().name(id));
        }
    }
    doc.syncChanges();
    session.work = TempDir::read(doc.WorkPath());
    session.journal = TempDir::read(doc.journalPath());
    session.workName = QFileInfo(doc.WorkPath()).fileName();
    return session;
}

// Which changes of the session the restored list lacks; a row that is no state the session
// ever gave its entry is a failure of its own.
QStringList missingChanges(ListDocument& doc, const Independent& session, QString& wrong)
{
    QStringList present;
    for (const EntryId id : doc.entryList().rows()) {
        const QString name = QString::fromLatin1(doc.entries().name(id));
        const EntryRecord fields = doc.readEntry(id);
        if (name.startsWith("Added ")) {
            present << name;
        } else if (const EntryRecord* applied = doc.overlay().find(id)) {
            // Position and number are the same: the fifth name, at index 4, must hold "applied 4".
            // An index below 0 means that fields were stored for an entry the session did not
            // change.
            const int n = session.changes.indexOf(name);
            if (n < 0 || applied->fields().value(0) != "applied " + QByteArray::number(n))
                wrong = name + " holds " + QString::fromLatin1(applied->fields().value(0));
            present << name;
        }
    }
    // An entry that is there but has no applied fields was not put in present, so its change
    // counts as missing. The order is that of the session, which the check for cut journals needs.
    QStringList missing;
    for (const QString& change : session.changes)
        if (!present.contains(change))
            missing << change;
    return missing;
}
} // namespace

void TestRecovery::damagedJournalGivesBackEveryWholeChange_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("one bit flipped at every byte") << false;
    QTest::newRow("cut at every byte") << true;
}

// Runs once for each byte of the journal, with a fresh crash folder each time. Both kinds of
// damage are judged by which of the 24 changes came back and by whether the result admits the
// loss.
void TestRecovery::damagedJournalGivesBackEveryWholeChange()
{
    QFETCH(bool, cut);
    Setup s;
    prepare(s);
    const Independent session = independentSession(s.list, s.program);
    int restoredAll = 0;
    qsizetype reached = 0;    // the most changes a shorter cut gave back
    bool wasReadable = false; // a shorter cut could be read
    for (qsizetype at = 0; at < session.journal.size(); ++at) {
        QByteArray journal = session.journal;
        if (cut)
            journal.truncate(at);
        else
            journal[at] = char(journal[at] ^ (1 << (at % 8)));
        const QString where = QStringLiteral("damage at %1").arg(at);
        TempDir crashed;
        crashed.write(session.workName, session.work);
        crashed.write(session.workName + ".journal", journal);
        // Always asked about, whatever the damage.
        const auto found = ListRecovery::find(crashed.path());
        if (found.empty() && cut && reached == 0)
            continue; // cut where no change is whole yet: nothing was lost, nothing to ask
        QVERIFY2(found.size() == 1, qPrintable(where));
        // One flipped bit, in the start too, never makes the journal unreadable or another
        // version's; a cut does only before anything of it is whole (Keep or Discard).
        if (!found[0].readable) {
            // Once a cut journal could be read, a longer piece of it must be readable too.
            QVERIFY2(cut && !wasReadable, qPrintable(where + ": " + found[0].problem));
            continue;
        }
        wasReadable = true;
        ListDocument restored(crashed.path());
        const ListRecovery::Result result = ListRecovery::restore(restored, found[0]);
        QString wrong;
        const QStringList missing = missingChanges(restored, session, wrong);
        QVERIFY2(wrong.isEmpty(), qPrintable(where + ": " + wrong));
        if (cut) {
            // The changes after the cut, and only those.
            QCOMPARE(missing, session.changes.mid(session.changes.size() - missing.size()));
        } else {
            // A flipped bit touches one record: every other change comes back.
            QVERIFY2(missing.size() <= 1, qPrintable(where + ": " + missing.join(", ")));
        }
        QVERIFY2(result.changes == session.changes.size() - missing.size(),
                 qPrintable(where + QStringLiteral(": %1 restored").arg(result.changes)));
        // A cut can fall between two records, where nothing shows that more had followed, so a
        // loss must be reported only for flipped bits.
        if (!missing.isEmpty() && !cut) {
            QVERIFY2(!result.complete, qPrintable(where));
            QVERIFY2(result.note.contains(QString::number(result.changes)), qPrintable(where));
        }
        restoredAll += missing.isEmpty() ? 1 : 0;
        reached = std::max<qsizetype>(reached, result.changes);
    }
    // Damage to a header's copy or to a record that the bytes give again costs nothing.
    if (!cut)
        QVERIFY(restoredAll > 0);
}

// Tries each bit of each byte of the journal's start, one test row per bit, so a failure names the
// exact place.
void TestRecovery::damagedStartCostsOnlyTheStart_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("bit");
    for (int at = 0; at < JournalBytes::StartBytes; ++at)
        for (int bit = 0; bit < 8; ++bit)
            QTest::addRow("byte %d, bit %d", at, bit) << at << bit;
}

void TestRecovery::damagedStartCostsOnlyTheStart()
{
    QFETCH(int, at);
    QFETCH(int, bit);
    Setup s;
    prepare(s);
    const Independent session = independentSession(s.list, s.program);
    QByteArray journal = session.journal;
    journal[at] = char(journal[at] ^ (1 << bit));
    TempDir crashed;
    crashed.write(session.workName, session.work);
    crashed.write(session.workName + ".journal", journal);
    const auto found = ListRecovery::find(crashed.path());
    QCOMPARE(found.size(), std::size_t(1));
    QVERIFY2(found[0].readable, qPrintable(found[0].problem));
    QCOMPARE(found[0].changes, int(session.changes.size()));
    // Nothing is lost, yet the result below is not complete: the damage lies in the start itself,
    // and the changes behind it are still read in full.
    QCOMPARE(found[0].lost, 0);

    ListDocument restored(crashed.path());
    const ListRecovery::Result result = ListRecovery::restore(restored, found[0]);
    QString wrong;
    QCOMPARE(missingChanges(restored, session, wrong), QStringList{});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(result.changes, int(session.changes.size()));
    QCOMPARE(result.lost, 0);
    // Said as damage, not passed over.
    QVERIFY(!result.complete);
    QVERIFY2(result.note.contains("damaged") &&
                 result.note.contains(QString::number(result.changes)),
             qPrintable(result.note));
    // The path of the list must survive damage to the start as well, or the restored list would
    // not know where to save.
    QCOMPARE(restored.CurrentPath(), s.list);
}

void TestRecovery::cutBetweenAnAddAndItsSortKeepsTheOrderSeen()
{
    Setup s;
    prepare(s);
    QByteArray journal;
    QByteArray work;
    QString workName;
    QStringList seen;
    {
        ListDocument doc(s.program);
        doc.setSortedAfterAppends(true);
        QVERIFY(openScanned(doc, s.list));
        doc.entryList().sortByName(true);
        EntryAppender(doc).AddEntry(ChangeSteps::handOver("Middle"));
        doc.syncChanges();
        // Read between the add and the sort, so this journal ends with the add, while the working
        // copy is taken after both.
        journal = TempDir::read(doc.journalPath());
        doc.entryList().sortByName(true);
        seen = names(doc);
        doc.syncChanges();
        work = TempDir::read(doc.WorkPath());
        workName = QFileInfo(doc.WorkPath()).fileName();
    }
    TempDir crashed;
    crashed.write(workName, work);
    crashed.write(workName + ".journal", journal);
    ListDocument restored(crashed.path());
    const ListRecovery::Result result =
        ListRecovery::restore(restored, ListRecovery::find(crashed.path()).at(0));
    QCOMPARE(result.changes, 1);
    QCOMPARE(names(restored), seen);
    // Guards the comparison above: an appended entry that was not sorted in would be the last row.
    QVERIFY(names(restored).indexOf("Middle") < names(restored).size() - 1);
}

void TestRecovery::bytesOfAnUnrecordedAppendAreCutOff()
{
    Setup s;
    prepare(s);
    const QString crashed = s.dir.file("crashed");
    QByteArray recorded;
    QString work;
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        EntryAppender(doc).AddEntry(ChangeSteps::handOver("Recorded"));
        doc.syncChanges();
        // The working copy with its end byte in place, as it has to look again after the restore.
        recorded = TempDir::read(doc.WorkPath());
        work = leaveBehind(doc, crashed);
    }
    // An import killed part-way: its bytes went over the end byte, its record never came.
    {
        QFile file(work);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // One byte before the end is the end byte, where an append starts writing.
        QVERIFY(file.seek(file.size() - 1));
        QVERIFY(file.write("^Half imported~ser") > 0);
    }
    // This document belongs to another folder, yet the copy in the crash folder is the one that
    // gets repaired, as the last check shows.
    ListDocument restored(s.program);
    const ListRecovery::Result result =
        ListRecovery::restore(restored, ListRecovery::find(crashed).at(0));
    QCOMPARE(result.changes, 1);
    // Bytes without a record were not a finished change, so cutting them off is not reported as a
    // loss.
    QVERIFY(result.complete);
    QVERIFY(names(restored).contains("Recorded"));
    QVERIFY(!names(restored).contains("Half imported"));
    QCOMPARE(TempDir::read(work), recorded);
}

namespace {
// How a journal is spoilt, given its bytes and where each record of the session begins.
using Spoil = QByteArray (*)(const QByteArray& journal, const std::vector<qsizetype>& at);
} // namespace
// Must stand outside any namespace, and before the type is used as a column.
Q_DECLARE_METATYPE(Spoil)

void TestRecovery::recordsMetTwiceOrMissingShowEachEntryOnce_data()
{
    // The session's records: 0 add First, 1 add Second, 2 rename Second, 3 delete a row,
    // 4 undo the delete; at[5] is the journal's end.
    QTest::addColumn<Spoil>("spoil");
    // One flipped bit inside record 3 loses the delete. Its undo then wants to put back a row that
    // never went away and must not show it twice. The lambda captures nothing, so it converts to
    // the function pointer type of the column.
    QTest::newRow("a removal lost, its undo kept")
        << Spoil([](const QByteArray& j, const auto& at) {
               QByteArray out = j;
               out[at[3] + 15] = char(out[at[3] + 15] ^ 0x04);
               return out;
           });
    // Record 4 is repeated behind the end of the journal: the same row is put back a second time.
    QTest::newRow("an undo met twice") << Spoil(
        [](const QByteArray& j, const auto& at) { return j + j.mid(at[4], at[5] - at[4]); });
    // Record 0 is put in again behind record 1, so the add of "First" is met once more after that
    // of "Second".
    QTest::newRow("an append met twice") << Spoil([](const QByteArray& j, const auto& at) {
        return j.left(at[2]) + j.mid(at[0], at[1] - at[0]) + j.mid(at[2]);
    });
    // Record 0 is cut out whole and the records around it join up. The bytes of "First" are still
    // in the working copy, and the entry must be shown all the same.
    QTest::newRow("an append's record gone without a trace")
        << Spoil([](const QByteArray& j, const auto& at) { return j.left(at[0]) + j.mid(at[1]); });
}

void TestRecovery::recordsMetTwiceOrMissingShowEachEntryOnce()
{
    QFETCH(Spoil, spoil);
    Setup s;
    prepare(s);
    std::vector<qsizetype> at;
    QStringList expected;
    QString work;
    const QString crashed = s.dir.file("crashed");
    {
        ListDocument doc(s.program);
        QVERIFY(openScanned(doc, s.list));
        // Notes the journal's size once all changes are in the file. The first call comes before
        // any change, so at[n] is where record n begins, and the sixth call gives the end.
        const auto mark = [&] {
            doc.syncChanges();
            at.push_back(TempDir::read(doc.journalPath()).size());
        };
        mark();
        EntryAppender(doc).AddEntry(ChangeSteps::handOver("First"));
        mark();
        const EntryId second = EntryAppender(doc).AddEntry(ChangeSteps::handOver("Second"));
        mark();
        // A rename between the add and the delete shows that later changes to an entry stay with
        // it, whichever record is repeated or missing.
        doc.renameEntry(second, "Second renamed");
        mark();
        doc.removeRows({4});
        // Taken right after the delete, so that this very change is the one undone below.
        const ListChange removal = doc.lastChange();
        mark();
        doc.undo(removal);
        mark();
        // The delete has been undone, so this is the list with both new entries and the deleted
        // row back. All the spoilt journals must lead to it.
        expected = rowEntries(doc);
        work = leaveBehind(doc, crashed);
    }
    const QString journal = ChangeJournal::pathFor(work);
    const QByteArray spoilt = spoil(TempDir::read(journal), at);
    QFile out(journal);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(spoilt), spoilt.size());
    // Closed by hand because out lives to the end of the test, and the bytes must be in the file
    // before recovery reads it.
    out.close();

    ListDocument restored(crashed);
    ListRecovery::restore(restored, ListRecovery::find(crashed).at(0));
    // Every entry once, with the changes the records still tell.
    QCOMPARE(rowEntries(restored), expected);
}

QTEST_GUILESS_MAIN(TestRecovery)

#include "tst_recovery.moc"

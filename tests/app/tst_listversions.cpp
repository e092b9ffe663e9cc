/*
 * Changes a small list through the window and compares what it holds, byte by byte, with what it
 * should hold after a step back. copyOf() reads the open list without saving it, so content,
 * edited mark and file on the disk can be checked apart. For the start-up questions the tests
 * first lay out the files a killed program leaves, then queue the answer and only then start the
 * window, since the question comes during the start. Answers are numbers that count the offered
 * choices from 0.
 */
#include "dialogs/BackupDialog.h"
#include "storage/ChangeJournal.h"
#include "storage/ListBackups.h"
#include "storage/ListRecovery.h"
#include "support/FileSizeLimit.h"
#include "support/LaterJournal.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

// The window's ways back: undo and redo of each change, the question about a list a
// crashed program left, kept versions and a copy saved elsewhere.
class TestListVersions : public QObject
{
    Q_OBJECT
private slots:
    void undoAndRedoEachChange_data();
    void undoAndRedoEachChange();
    void undoAcrossASaveMarksTheTitle();
    void recoveryQuestionAtStart_data();
    void recoveryQuestionAtStart();
    void unrestorableJournalIsKeptOrDiscarded_data();
    void unrestorableJournalIsKeptOrDiscarded();
    void failingBackupAsksAndSavesWithout();
    void restoredBackupSavesBackByteForByte();
    void saveACopyLeavesTheOpenFile();
    void completeFileOfAKilledSaveIsOffered_data();
    void completeFileOfAKilledSaveIsOffered();
};

namespace {
// The names are in order already, letter case aside, so a copy of the unchanged list must equal
// these bytes. Beta carries a serial of two lines and a sixth field, which have to come through
// undo, restore and save unharmed.
const QByteArray Sorted("NRQ^alpha~1~c~o~v^Beta~2\r\n2b~c~o~v~extra^gamma~3~c~o~v\xA8");
const QByteArray More("NRQ^delta~4~c~o~v^epsilon~5~c~o~v\xA8");

// Writes the list as it stands in memory to a file of its own and returns the bytes; the open file
// and the edited mark stay as they were. It therefore shows the effect of an undo that was not
// saved.
QByteArray copyOf(TForm1& w, const TempDir& dir, const QString& name)
{
    const QString path = dir.file(name);
    w.document().saveCopy(path);
    return TempDir::read(path);
}

// The action has to belong to the window itself, not just exist somewhere below it, for its
// shortcut to work there. A failed check leaves only this helper: the test is marked failed but
// runs on. A disabled action ignores trigger().
void trigger(TForm1& w, const char* action)
{
    auto* a = w.findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    QVERIFY2(w.actions().contains(a), action);
    a->trigger();
}

// A working copy and journal as a killed program leaves them in folder, with no live lock.
void leaveBehind(ListDocument& doc, const QString& folder)
{
    // The journal is brought up to date first, or the copy could lack the last changes. Both files
    // are copied while doc is still open, and the journal's name is derived from that of the
    // copied working file, so the two are found as a pair.
    doc.syncChanges();
    const QString work = folder + '/' + QFileInfo(doc.WorkPath()).fileName();
    QFile::copy(doc.WorkPath(), work);
    const QByteArray journal = TempDir::read(doc.journalPath());
    QFile out(ChangeJournal::pathFor(work));
    if (!out.open(QIODevice::WriteOnly) || out.write(journal) != journal.size())
        qFatal("cannot write the journal");
}
} // namespace

void TestListVersions::undoAndRedoEachChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("apply") << "apply";
    QTest::newRow("delete one") << "delete one";
    QTest::newRow("delete several") << "delete several";
    QTest::newRow("rename") << "rename";
    QTest::newRow("add") << "add";
    QTest::newRow("import") << "import";
}

void TestListVersions::undoAndRedoEachChange()
{
    // Each run makes one change, then takes one step back and one forward. A single undo must
    // therefore take back the whole change, also where it removed two rows or imported two
    // entries.
    QFETCH(QString, change);
    WindowFixture f;
    const QString list = f.listFile("keys.nrq", Sorted);
    TForm1& w = f.start({list});
    const QStringList before = f.captions();
    QVERIFY(!w.undoAction()->isEnabled());

    if (change == "apply") {
        f.click(1);
        f.child<QLineEdit>("EditCompany")->setText("Changed");
        QVERIFY(w.BitBtnApplyClick());
    } else if (change.startsWith("delete")) {
        // Rows 0 and 2 are not neighbours: alpha and gamma go and Beta stays, so undo has to put
        // entries back on both sides of it.
        f.selectRows(change == "delete one" ? QList<int>{1} : QList<int>{0, 2});
        QTest::keyClick(f.list(), Qt::Key_Delete);
    } else if (change == "rename") {
        auto* model = f.list()->model();
        // The rename goes through the model's setData.
        QVERIFY(model->setData(model->index(2, 0), "renamed"));
    } else if (change == "add") {
        EntryHandOver& h = w.controller().handOver();
        h.EntryProgram = "zeta";
        h.EntrySerial = "9";
        QVERIFY(w.controller().addHandedOver());
    } else {
        f.prompts.openFiles.enqueue(f.listFile("more.nrq", More));
        w.btnImportClick();
    }
    const QStringList changedCaptions = f.captions();
    // Kept as bytes as well as captions, because Apply changes only the company and leaves the
    // captions alike.
    const QByteArray changed = copyOf(w, f.dir, "changed.nrq");
    QVERIFY(changed != Sorted);
    QVERIFY(w.document().Edited());

    trigger(w, "undoAction");
    QCOMPARE(f.captions(), before);
    QCOMPARE(copyOf(w, f.dir, "undone.nrq"), Sorted);
    // Back at the state that was opened, the list no longer counts as edited, although two steps
    // were made to get there.
    QVERIFY(!w.document().Edited());
    QVERIFY(w.redoAction()->isEnabled());

    trigger(w, "redoAction");
    QVERIFY(w.document().Edited());
    // Neither undo nor redo writes to the list's own file.
    QCOMPARE(TempDir::read(list), Sorted);
    QCOMPARE(f.captions(), changedCaptions);
    QCOMPARE(copyOf(w, f.dir, "redone.nrq"), changed);
}

void TestListVersions::undoAcrossASaveMarksTheTitle()
{
    WindowFixture f;
    const QString list = f.listFile("keys.nrq", Sorted);
    TForm1& w = f.start({list});
    f.selectRows({0});
    QTest::keyClick(f.list(), Qt::Key_Delete);
    QVERIFY(w.isWindowModified());
    w.btnSaveClick();
    // Read after the save: the list without alpha, which is what the redo below must come back to.
    const QByteArray saved = TempDir::read(list);
    QVERIFY(!w.isWindowModified());

    // Away from the saved state the mark is set, back at it the mark goes.
    trigger(w, "undoAction");
    // The saved state is now the one without alpha, so going back to the list as it was opened
    // counts as a change. The history has to outlive the save for this.
    QVERIFY(w.isWindowModified());
    QCOMPARE(copyOf(w, f.dir, "undone.nrq"), Sorted);
    trigger(w, "redoAction");
    QVERIFY(!w.isWindowModified());
    QCOMPARE(copyOf(w, f.dir, "redone.nrq"), saved);
    trigger(w, "undoAction");
    // Saving after the undo makes the older content the saved state, so the mark goes although the
    // history was not run forward again.
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list), Sorted);
    QVERIFY(!w.isWindowModified());
}

void TestListVersions::recoveryQuestionAtStart_data()
{
    QTest::addColumn<int>("answer"); // 0 Restore, 1 Discard, 2 Later
    QTest::addColumn<bool>("withArgument");
    QTest::newRow("restore, no argument") << 0 << false;
    QTest::newRow("restore, another list as argument") << 0 << true;
    QTest::newRow("discard") << 1 << true;
    QTest::newRow("later") << 2 << false;
}

void TestListVersions::recoveryQuestionAtStart()
{
    QFETCH(int, answer);
    QFETCH(bool, withArgument);
    WindowFixture f;
    const QString list = f.listFile("keys.nrq", Sorted);
    const QString other = f.listFile("other.nrq", More);
    QByteArray changed;
    QStringList changedCaptions;
    {
        const QString elsewhere = f.dir.file("elsewhere");
        QDir().mkpath(elsewhere);
        // The document works in a folder of its own, away from the program folder, so the window
        // finds only the two files that leaveBehind() copies there.
        ListDocument doc(elsewhere + '/');
        QVERIFY(doc.OpenList(list));
        doc.Scan();
        // Two changes, the number the question must name. With alpha gone, row 0 is Beta, which
        // becomes renamed and sorts behind gamma; the captions are therefore read from the rows
        // and not written out here.
        doc.removeRows({0});
        doc.renameEntry(doc.entryList().entryAt(0), "renamed");
        for (const EntryId id : doc.entryList().rows())
            changedCaptions << QString::fromLatin1(doc.entries().name(id));
        doc.saveCopy(f.dir.file("expected.nrq"));
        changed = TempDir::read(f.dir.file("expected.nrq"));
        leaveBehind(doc, f.programDir());
    }
    f.prompts.choiceAnswers.enqueue(answer);
    TForm1& w = f.start(withArgument ? QStringList{other} : QStringList{});

    QCOMPARE(f.prompts.choiceOffers.size(), 1);
    QCOMPARE(f.prompts.choiceOffers[0], (QStringList{"Restore", "Discard", "Later"}));
    QVERIFY2(f.prompts.messages[0].text.startsWith(list + " was not closed properly. Restore "
                                                          "the 2 unsaved changes from "),
             qPrintable(f.prompts.messages[0].text));
    // Searched after the start, when the question has been answered already.
    const auto left = ListRecovery::find(f.programDir());
    if (answer == 0) {
        // The restored list is opened even when another one was given as argument.
        QCOMPARE(w.document().CurrentPath(), list);
        QVERIFY(w.document().Edited());
        QVERIFY(w.isWindowModified());
        QCOMPARE(f.captions(), changedCaptions);
        QCOMPARE(copyOf(w, f.dir, "restored.nrq"), changed);
        // The changes are back in the window only; the file keeps its old content until the user
        // saves.
        QCOMPARE(TempDir::read(list), Sorted);
        return;
    }
    // Discard and Later open what the start would open anyway.
    QCOMPARE(w.document().CurrentPath(), withArgument ? other : w.document().CurrentPath());
    QVERIFY(!w.document().Edited());
    // Later leaves the one journal to be found by the next start, Discard removes it.
    QCOMPARE(left.size(), answer == 2 ? std::size_t(1) : std::size_t(0));
}

void TestListVersions::unrestorableJournalIsKeptOrDiscarded_data()
{
    QTest::addColumn<bool>("foreign"); // else damaged beyond reading
    QTest::addColumn<int>("answer");   // 0 Keep it for later, 1 Discard
    QTest::newRow("another version, kept") << true << 0;
    QTest::newRow("another version, discarded") << true << 1;
    QTest::newRow("nothing readable, kept") << false << 0;
    QTest::newRow("nothing readable, discarded") << false << 1;
}

void TestListVersions::unrestorableJournalIsKeptOrDiscarded()
{
    QFETCH(bool, foreign);
    QFETCH(int, answer);
    WindowFixture f;
    const QString list = f.listFile("keys.nrq", Sorted);
    {
        const QString elsewhere = f.dir.file("elsewhere");
        QDir().mkpath(elsewhere);
        ListDocument doc(elsewhere + '/');
        QVERIFY(doc.OpenList(list));
        doc.Scan();
        doc.removeRows({0});
        leaveBehind(doc, f.programDir());
    }
    // The paths are noted while the journal is still whole; the checks at the end use them after
    // the window may have removed the files.
    const auto left = ListRecovery::find(f.programDir());
    QCOMPARE(left.size(), std::size_t(1));
    QByteArray journal = TempDir::read(left[0].journalPath);
    // One journal is given a mark this version does not know, the other keeps its length but none
    // of its content. Both must lead to the same two choices and differ only in the reason given.
    if (foreign)
        journal = LaterJournal::withMarkOfItsOwn(journal); // a version this one does not know
    else
        journal = QByteArray(journal.size(), 'x');
    {
        QFile out(left[0].journalPath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(journal), journal.size());
    }

    f.prompts.choiceAnswers.enqueue(answer);
    f.start({});
    QCOMPARE(f.prompts.choiceOffers.size(), 1);
    QCOMPARE(f.prompts.choiceOffers[0], (QStringList{"Keep it for later", "Discard"}));
    const QString asked = f.prompts.messages[0].text;
    QVERIFY2(asked.contains(foreign ? "another version" : "none could be read"), qPrintable(asked));
    // A journal that cannot be read still has to be found, or keeping it would mean that nobody is
    // ever asked about it again.
    QCOMPARE(ListRecovery::find(f.programDir()).size(), answer == 0 ? std::size_t(1) : 0);
    // The working copy shares the fate of its journal: both stay or both go.
    QCOMPARE(QFileInfo::exists(left[0].workPath), answer == 0);
}

void TestListVersions::failingBackupAsksAndSavesWithout()
{
    WindowFixture f;
    const QString list = f.listFile("keys.nrq", Sorted);
    // The backup folder's place is taken by a file.
    f.dir.write(".numira-backups", "a file");
    TForm1& w = f.start({list});
    f.selectRows({0});
    QTest::keyClick(f.list(), Qt::Key_Delete);
    // Taken before any save, as what the second attempt has to write.
    const QByteArray expected = copyOf(w, f.dir, "expected.nrq");

    // No: the save fails as any other, nothing is written and the list stays edited.
    f.prompts.yesNoAnswers.enqueue(false);
    // The refusal costs one question and one error message, and the deletion stays in the window,
    // unsaved.
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list), Sorted);
    QVERIFY(w.document().Edited());
    const QString question = f.prompts.texts(FakePrompts::Kind::Question).value(0);
    QVERIFY2(question.startsWith("The backup of " + list + " could not be written: ") &&
                 question.endsWith(". Save without a backup?"),
             qPrintable(question));
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Error).size(), 1);

    // Yes: saved without one.
    f.prompts.yesNoAnswers.enqueue(true);
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list), expected);
    QVERIFY(!w.document().Edited());
    // The file in the way of the folder is neither replaced nor removed.
    QCOMPARE(TempDir::read(f.dir.file(".numira-backups")), QByteArray("a file"));
}

void TestListVersions::restoredBackupSavesBackByteForByte()
{
    WindowFixture f;
    const QString list = f.listFile("keys.nrq", Sorted);
    TForm1& w = f.start({list});
    f.selectRows({0});
    QTest::keyClick(f.list(), Qt::Key_Delete);
    w.btnSaveClick(); // keeps Sorted as a version
    f.selectRows({0});
    QTest::keyClick(f.list(), Qt::Key_Delete);
    w.btnSaveClick(); // keeps the one-row-less version
    // Two saves have left one entry in the file; the versions kept hold three entries and two.
    const QByteArray newest = TempDir::read(list);

    QStringList dates;
    // Runs while the dialog would be open: it notes the third column of each row, then picks the
    // last row, the oldest version, and accepts.
    f.prompts.dialogHandler = [&](QDialog& d) {
        auto& dialog = static_cast<BackupDialog&>(d);
        QTreeWidget* table = dialog.table();
        for (int r = 0; r < table->topLevelItemCount(); ++r)
            dates << table->topLevelItem(r)->text(2);
        table->setCurrentItem(table->topLevelItem(table->topLevelItemCount() - 1));
        return int(QDialog::Accepted);
    };
    trigger(w, "restoreBackupAction");
    // Newest first: its entry counts are 2 and 3.
    QCOMPARE(dates, (QStringList{"2 entries", "3 entries"}));
    QCOMPARE(w.document().CurrentPath(), list);
    QVERIFY(w.document().Edited());
    QCOMPARE(f.captions().size(), 3);
    // Restoring fills the window and marks it edited; the file still holds its one entry until the
    // save below.
    QCOMPARE(TempDir::read(list), newest);
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list), Sorted);
}

void TestListVersions::saveACopyLeavesTheOpenFile()
{
    WindowFixture f;
    const QString list = f.listFile("keys.nrq", Sorted);
    TForm1& w = f.start({list});
    f.selectRows({1});
    QTest::keyClick(f.list(), Qt::Key_Delete);
    const QString copy = f.dir.file("copy.nrq");
    f.prompts.saveFiles.enqueue(copy);
    trigger(w, "saveCopyAction");
    // Row 1 was Beta, so the copy holds the other two entries, including the deletion that the
    // list's own file does not have yet.
    QCOMPARE(TempDir::read(copy), QByteArray("NRQ^alpha~1~c~o~v^gamma~3~c~o~v\xA8"));
    QCOMPARE(TempDir::read(list), Sorted);
    QCOMPARE(w.document().CurrentPath(), list);
    QVERIFY(w.document().Edited());

    // A file the user cannot write to is reported; the open list stays as it was.
    f.prompts.saveFiles.enqueue(f.dir.file("keys.nrq/inside.nrq"));
    trigger(w, "saveCopyAction");
    QCOMPARE(f.prompts.messages.last().kind, FakePrompts::Kind::Error);
    QCOMPARE(w.document().CurrentPath(), list);
}

void TestListVersions::completeFileOfAKilledSaveIsOffered_data()
{
    // The answer -1 stands for a question closed without a choice.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("list");            // the list file afterwards
    QTest::addColumn<QList<QByteArray>>("versions"); // the versions kept, newest first
    // Whichever content is replaced stays within reach: using the file found puts the old list
    // among the versions, and closing the question puts the found file there. Only a chosen
    // removal drops it.
    QTest::newRow("use it") << 0 << More << QList<QByteArray>{Sorted};
    QTest::newRow("remove it") << 1 << Sorted << QList<QByteArray>{};
    QTest::newRow("question closed: kept as a version") << -1 << Sorted << QList<QByteArray>{More};
}

void TestListVersions::completeFileOfAKilledSaveIsOffered()
{
    QFETCH(int, answer);
    QFETCH(QByteArray, list);
    QFETCH(QList<QByteArray>, versions);
    WindowFixture f;
    const QString path = f.listFile("keys.nrq", Sorted);
    // What a save killed between naming its file and the rename leaves, written after the list.
    const QString left = f.dir.write(".keys.nrq.Ab12Cd.saving", More);
    QFile leftFile(left);
    // The time is set by hand, one minute after the list's, because two files written so close
    // together may carry the same time. setFileTime works on an open file only.
    QVERIFY(leftFile.open(QIODevice::ReadWrite));
    QVERIFY(leftFile.setFileTime(QFileInfo(path).lastModified().addSecs(60),
                                 QFileDevice::FileModificationTime));
    leftFile.close();
    // One that is not a whole list goes unasked.
    f.dir.write(".keys.nrq.Xy34Zw.saving", "NRQ^cut~o");
    f.prompts.choiceAnswers.enqueue(answer);

    TForm1& w = f.start({path});
    // Comparing the whole list of offers shows that one question was asked, though two files were
    // left behind.
    QCOMPARE(f.prompts.choiceOffers, (QList<QStringList>{{"Use it", "Remove it"}}));
    QVERIFY(f.prompts.messages.first().text.contains(path));
    QCOMPARE(TempDir::read(path), list);
    // More has two entries, Sorted three.
    QCOMPARE(f.captions().size(), list == More ? 2 : 3);
    // Both leftovers must be gone whatever the answer, the cut one too. Their names start with a
    // dot, so they are listed only with the Hidden filter.
    QCOMPARE(QDir(f.dir.path()).entryList({".keys.nrq.*"}, QDir::Files | QDir::Hidden),
             QStringList{});
    QList<QByteArray> kept;
    for (const ListBackups::Backup& b : ListBackups::list(path, w.document().backupSettings()))
        kept << TempDir::read(b.path);
    QCOMPARE(kept, versions);
}

QTEST_MAIN(TestListVersions)
#include "tst_listversions.moc"

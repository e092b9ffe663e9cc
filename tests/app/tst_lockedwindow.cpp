#include "dialogs/BackupDialog.h"
#include "dialogs/TForm3.h"
#include "storage/ChangeJournal.h"
#include "support/FilesHolding.h"
#include "support/GnupgHome.h"
#include "support/LockedWindow.h"
#include "support/WindowFixture.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QTreeWidget>

#include <sys/prctl.h>

namespace {
// In name order, as a save writes it.
const QByteArray List("NRQ^Editor~ED-4417-SECRET~Acme Zeta~Linux~1.0^Gone~GONE-SERIAL-55~Gonecorp~~"
                      "^Old~OLD-SERIAL-77~Qwix~~\xA8");

// A journal as a killed program left it: the bytes it held put back where it stood.
void putBack(const QString& journal, const QByteArray& bytes)
{
    QFile out(journal);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot leave the journal");
}

// What a program killed while it edited the locked list at path leaves in the program
// folder: the sealed journal of a rename; returns its path.
QString leaveCrashedJournal(WindowFixture& f, const QString& path)
{
    QString journal;
    QByteArray bytes;
    {
        QueuedPassphrases ask;
        ask.answers << "pw";
        ListDocument doc(f.programDir());
        if (!doc.OpenLocked(path, ask))
            qFatal("cannot open %s", qPrintable(path));
        doc.Scan();
        doc.renameEntry(doc.entryList().entryAt(0), "Editor RENAMED-SECRET");
        doc.syncChanges();
        journal = doc.journalPath();
        bytes = TempDir::read(journal);
    }
    // The program ended without closing: its journal stays, and nobody holds it.
    putBack(journal, bytes);
    return journal;
}

void addThroughDialog(WindowFixture& f, const QStringList& e)
{
    f.prompts.dialogHandler = [e](QDialog& d) {
        auto& dialog = static_cast<TForm3&>(d);
        dialog.setProgram(e.value(0));
        dialog.setSerial(e.value(1));
        dialog.setCompany(e.value(2));
        dialog.BitBtnOKClick();
        return dialog.result();
    };
    f.form->btnAddClick();
    f.prompts.dialogHandler = {};
}
} // namespace

class TestLockedWindow : public QObject
{
    Q_OBJECT
private slots:
    void editsOfALockedListNeverReachTheDiskPlain();
    void wrongPassphrasesOpenNothing();
    void lockAndRemoveTheLock();
    void aNewListLockedIsRestoredUnderItsName();
    void crashedLockedListIsRestoredAfterItsPassphrase();
    void journalWhoseKeyDoesNotOpenIsOfferedAgain();
    void aLockedVersionIsRestoredLocked();
    void exportsAreOfferedLocked_data();
    void exportsAreOfferedLocked();

private:
    GnupgHome gnupg_;
};

void TestLockedWindow::editsOfALockedListNeverReachTheDiskPlain()
{
    WindowFixture f;
    // The runtime and temporary folders are the test's own, to be searched too.
    const QString runtime = f.dir.file("runtime");
    const QString temporary = f.dir.file("tmp");
    QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(temporary));
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto restoreEnvironment = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTemporary);
    });
    const QString path = f.dir.file("keys.nrq.gpg");
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(path, List, Lock{true, {}}, ask);
    const QString more = f.listFile("more.nrq", "NRQ^Imported~IMP-SERIAL-33~Impco~~\xA8");

    f.prompts.passphrases << "wrong"
                          << "pw";
    TForm1& w = f.start({path});
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    QCOMPARE(f.prompts.passphraseAsks.size(), 2);
    QVERIFY(f.prompts.passphraseAsks[1].retry);
    QVERIFY2(w.windowTitle().contains("(locked)"), qPrintable(w.windowTitle()));
    QVERIFY2(w.statusText().contains("locked"), qPrintable(w.statusText()));

    // A session of changes: Apply, Add, Import, Del and rename.
    f.click(f.rowOf("Editor"));
    f.child<QLineEdit>("EditOS")->setText("Linux NEWOS-SECRET-1");
    w.BitBtnApplyClick();
    addThroughDialog(f, {"Added", "ADDED-SERIAL-99", "Addco"});
    f.prompts.openFiles.enqueue(more);
    w.btnImportClick();
    f.selectRows({f.rowOf("Gone")});
    QTest::keyClick(f.list(), Qt::Key_Delete);
    QVERIFY(w.document().entryList().setData(w.document().entryList().index(f.rowOf("Old"), 0),
                                             "Renamed"));
    w.document().syncChanges();
    QFile::remove(more); // its bytes are the user's plain file, not ours
    const QList<QByteArray> secrets{"ED-4417-SECRET", "NEWOS-SECRET-1", "ADDED-SERIAL-99",
                                    "IMP-SERIAL-33",  "OLD-SERIAL-77",  "Acme Zeta",
                                    "Addco"};
    // The changes are kept for a crash, sealed: the program (state) folder is under the
    // test's folder, and so are the runtime and temporary ones.
    QVERIFY(w.document().journalPath().endsWith(ChangeJournal::SealedSuffix));
    QCOMPARE(ChangeJournal::summarize(w.document().journalPath()).unsavedChanges, 5);
    QCOMPARE(filesHolding(f.dir.path(), secrets), QStringList());
    QCOMPARE(filesHolding(qEnvironmentVariable("HOME"), secrets), QStringList());
    QCOMPARE(filesHolding(QDir::tempPath(), secrets), QStringList());

    // No core dump could carry the plain text to the disk.
    QCOMPARE(::prctl(PR_GET_DUMPABLE), 0);
    // An export is plain: the user is asked first, and No writes nothing.
    f.prompts.saveFiles.enqueue(f.dir.file("out.csv"));
    f.prompts.yesNoAnswers << false;
    w.btnExportClick();
    QVERIFY(f.prompts.texts(FakePrompts::Kind::Question).last().contains("the export is not"));
    QVERIFY(!QFile::exists(f.dir.file("out.csv")));

    // Save writes it locked as it was, asking nothing more.
    w.btnSaveClick();
    QCOMPARE(f.prompts.passphraseAsks.size(), 2);
    QCOMPARE(gnupg_.decrypt(path, "pw"),
             QByteArray("NRQ^Added~ADDED-SERIAL-99\r\n~Addco~~^Editor~ED-4417-SECRET~Acme Zeta~"
                        "Linux NEWOS-SECRET-1~1.0^Imported~IMP-SERIAL-33~Impco~~"
                        "^Renamed~OLD-SERIAL-77~Qwix~~\xA8"));
    QCOMPARE(filesHolding(f.dir.path(), secrets), QStringList());
}

void TestLockedWindow::wrongPassphrasesOpenNothing()
{
    WindowFixture f;
    const QString plain = f.listFile("plain.nrq", "NRQ^Open~1\xA8");
    const QString path = f.dir.file("keys.nrq.gpg");
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(path, List, Lock{true, {}}, ask);
    TForm1& w = f.start({plain});
    f.prompts.passphrases << "a"
                          << "b"
                          << "c";
    QVERIFY(!w.OpenList(path));
    QCOMPARE(f.prompts.passphraseAsks.size(), 3);
    // The open list stays, and the error names the file and the reason.
    QCOMPARE(f.captions(), QStringList{"Open"});
    QCOMPARE(w.document().CurrentPath(), plain);
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.last().contains("passphrase is wrong") && errors.last().contains(path),
             qPrintable(errors.last()));
}

void TestLockedWindow::lockAndRemoveTheLock()
{
    WindowFixture f;
    const QString plain = f.listFile("keys.nrq", List);
    TForm1& w = f.start({plain});
    f.prompts.passphrases << "new one";
    f.prompts.yesNoAnswers << true; // remove the plain file
    w.controller().lockWithPassphrase();
    const QString locked = plain + ".gpg";
    QCOMPARE(w.document().CurrentPath(), locked);
    QVERIFY(!QFile::exists(plain));
    QCOMPARE(f.prompts.passphraseAsks.size(), 1);
    QCOMPARE(f.prompts.passphraseAsks[0].purpose, PassphraseSource::Purpose::Lock);
    QCOMPARE(gnupg_.decrypt(locked, "new one"), List);
    // Its working copy left the disk with the lock.
    QCOMPARE(filesHolding(f.dir.path(), {"ED-4417-SECRET"}), QStringList());

    f.prompts.yesNoAnswers << true;
    w.controller().removeLock();
    QCOMPARE(w.document().CurrentPath(), plain);
    QCOMPARE(TempDir::read(plain), List);
    QVERIFY(!w.windowTitle().contains("(locked)"));
}

void TestLockedWindow::aNewListLockedIsRestoredUnderItsName()
{
    WindowFixture f;
    TForm1& w = f.start();
    QVERIFY(w.document().Untitled());
    addThroughDialog(f, {"Editor", "ED-4417-SECRET", "Acme Zeta"});
    const QString chosen = f.dir.file("mine.nrq");
    f.prompts.saveFiles.enqueue(chosen);
    f.prompts.passphrases << "pw";
    w.controller().lockWithPassphrase();
    const QString locked = chosen + ".gpg";
    QCOMPARE(w.document().CurrentPath(), locked);
    QVERIFY(!w.document().Untitled());
    w.document().renameEntry(w.document().entryList().entryAt(f.rowOf("Editor")), "Renamed");
    w.document().syncChanges();
    // The program killed now: its sealed journal stays behind.
    const QString journal = w.document().journalPath();
    const QByteArray left = TempDir::read(journal);
    f.form.reset();
    putBack(journal, left);

    // Restored, it is the file it was locked as, not a new list to be saved somewhere.
    f.prompts.choiceAnswers << 0;
    f.prompts.passphrases << "pw";
    TForm1& again = f.start();
    QCOMPARE(f.prompts.choiceOffers.size(), 1);
    QCOMPARE(again.document().CurrentPath(), locked);
    QVERIFY(!again.document().Untitled());
    QCOMPARE(f.captions(), QStringList{"Renamed"});
    again.btnSaveClick();
    QVERIFY(f.prompts.saveFiles.isEmpty());
    QVERIFY(gnupg_.decrypt(locked, "pw").startsWith("NRQ^Renamed~ED-4417-SECRET"));
}

void TestLockedWindow::crashedLockedListIsRestoredAfterItsPassphrase()
{
    WindowFixture f;
    const QString path = f.dir.file("keys.nrq.gpg");
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(path, List, Lock{true, {}}, ask);
    leaveCrashedJournal(f, path);

    // The same question as for a plain list, then the list's passphrase, once more after
    // a wrong one.
    f.prompts.choiceAnswers << 0;
    f.prompts.passphrases << "wrong"
                          << "pw";
    TForm1& w = f.start();
    QCOMPARE(f.prompts.choiceOffers.size(), 1);
    QCOMPARE(f.prompts.choiceOffers[0], (QStringList{"Restore", "Discard", "Later"}));
    const QStringList questions = f.prompts.texts(FakePrompts::Kind::Question);
    QVERIFY2(questions.last().contains(path + " was not closed properly"),
             qPrintable(questions.last()));
    QCOMPARE(f.prompts.passphraseAsks.size(), 2);
    QCOMPARE(f.prompts.passphraseAsks[0].file, path);
    QVERIFY(f.prompts.passphraseAsks[1].retry);
    QCOMPARE(f.captions(), (QStringList{"Editor RENAMED-SECRET", "Gone", "Old"}));
    QVERIFY(w.document().Edited());
    QVERIFY2(w.windowTitle().contains("(locked)"), qPrintable(w.windowTitle()));

    // Saved locked as it was, asking nothing more; the journal then has nothing unsaved.
    w.btnSaveClick();
    QCOMPARE(f.prompts.passphraseAsks.size(), 2);
    QVERIFY(gnupg_.decrypt(path, "pw").startsWith("NRQ^Editor RENAMED-SECRET~ED-4417-SECRET"));
    QCOMPARE(filesHolding(f.dir.path(), {"RENAMED-SECRET", "ED-4417-SECRET"}), QStringList());
}

void TestLockedWindow::journalWhoseKeyDoesNotOpenIsOfferedAgain()
{
    WindowFixture f;
    const QString path = f.dir.file("keys.nrq.gpg");
    QueuedPassphrases ask;
    ask.answers << "pw";
    LockedFile::write(path, List, Lock{true, {}}, ask);
    const QString journal = leaveCrashedJournal(f, path);
    const QByteArray bytes = TempDir::read(journal);

    // Three wrong passphrases: said, and nothing restored or thrown away.
    f.prompts.choiceAnswers << 0;
    f.prompts.passphrases << "a"
                          << "b"
                          << "c";
    f.start();
    QCOMPARE(f.prompts.passphraseAsks.size(), 3);
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QVERIFY(!errors.isEmpty());
    QVERIFY2(errors.last().contains("passphrase is wrong"), qPrintable(errors.last()));
    QCOMPARE(TempDir::read(journal), bytes);

    // Offered again at the next start; Later keeps it, Discard lets it go.
    for (const int answer : {2, 1}) {
        f.form->close();
        f.form.reset();
        f.prompts.choiceOffers.clear();
        f.prompts.choiceAnswers << answer;
        f.start();
        QCOMPARE(f.prompts.choiceOffers.size(), 1);
        QCOMPARE(QFile::exists(journal), answer == 2);
    }
}

void TestLockedWindow::aLockedVersionIsRestoredLocked()
{
    WindowFixture f;
    TForm1& w = startLocked(f, "keys.nrq.gpg", List);
    const QString path = w.document().CurrentPath();
    f.click(f.rowOf("Gone"));
    QTest::keyClick(f.list(), Qt::Key_Delete);
    w.btnSaveClick(); // keeps the locked file with Gone as a version
    const QByteArray saved = TempDir::read(path);
    QStringList shown;
    f.prompts.dialogHandler = [&](QDialog& d) {
        QTreeWidget* table = static_cast<BackupDialog&>(d).table();
        shown << table->topLevelItem(0)->text(2);
        table->setCurrentItem(table->topLevelItem(0));
        return int(QDialog::Accepted);
    };
    QAction* restore = f.child<QAction>("restoreBackupAction");

    // Three wrong passphrases: said, nothing restored, and the saves still lock with the
    // list's own passphrase.
    f.prompts.passphrases << "a"
                          << "b"
                          << "c";
    restore->trigger();
    QCOMPARE(shown, QStringList{"locked"});
    QCOMPARE(f.prompts.passphraseAsks.size(), 4);
    QCOMPARE(f.prompts.passphraseAsks[1].purpose, PassphraseSource::Purpose::Open);
    const QString error = f.prompts.texts(FakePrompts::Kind::Error).value(0);
    QVERIFY2(error.contains("passphrase is wrong") && !error.contains("is no list"),
             qPrintable(error));
    QCOMPARE(f.captions(), (QStringList{"Editor", "Old"}));
    QVERIFY(!w.document().Edited());
    QCOMPARE(TempDir::read(path), saved);

    // Its passphrase opens it in memory, unsaved, still locked; the file stays as saved.
    f.prompts.passphrases << "pw";
    restore->trigger();
    QCOMPARE(f.prompts.passphraseAsks.size(), 5);
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    QVERIFY(w.document().Edited());
    QCOMPARE(w.document().CurrentPath(), path);
    QVERIFY2(w.windowTitle().contains("(locked)"), qPrintable(w.windowTitle()));
    QCOMPARE(TempDir::read(path), saved);
    w.document().syncChanges();
    const QList<QByteArray> secrets{"GONE-SERIAL-55", "ED-4417-SECRET", "Gonecorp"};
    QCOMPARE(filesHolding(f.dir.path(), secrets), QStringList());
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Error).size(), 1);
    // Unlocked once, the version is counted when the dialog shows it again.
    shown.clear();
    const auto choose = f.prompts.dialogHandler;
    f.prompts.dialogHandler = [&](QDialog& d) {
        choose(d);
        return int(QDialog::Rejected);
    };
    restore->trigger();
    QCOMPARE(shown, QStringList{"3 entries, locked"});

    // Its sealed journal holds it: killed now, the next start brings the version back.
    const QString journal = w.document().journalPath();
    QVERIFY(journal.endsWith(ChangeJournal::SealedSuffix));
    const QByteArray kept = TempDir::read(journal);
    f.prompts.yesNoCancelAnswers << UserPrompts::Answer::No; // not saved: the journal goes
    QVERIFY(f.form->close());
    f.form.reset();
    QVERIFY(!QFile::exists(journal));
    putBack(journal, kept);
    f.prompts.choiceAnswers << 0;
    f.prompts.passphrases << "pw";
    TForm1& again = f.start();
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    QVERIFY(again.document().Edited());

    // Saved, it is the list again, locked as before.
    again.btnSaveClick();
    QCOMPARE(gnupg_.decrypt(path, "pw"), List);
    QCOMPARE(filesHolding(f.dir.path(), secrets), QStringList());
}

void TestLockedWindow::exportsAreOfferedLocked_data()
{
    QTest::addColumn<QString>("filter"); // the entry picked in the dialog
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("choice"); // the answer to the question, when it is asked
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QByteArray>("starts"); // how the export's plain text begins
    QTest::newRow("a locked form picked")
        << "Locked CSV Files (*.csv.gpg)"
        << "out" << -2 << "out.csv.gpg" << true << QByteArray("\xEF\xBB\xBF\"Program\",");
    QTest::newRow("a name that says locked")
        << ""
        << "out.json.gpg" << -2 << "out.json.gpg" << true << QByteArray("[");
    QTest::newRow("a workbook") << "Locked Excel Workbook (*.xlsx.gpg)"
                                << "book.xlsx" << -2 << "book.xlsx.gpg" << true << QByteArray("PK");
    QTest::newRow("plain picked, locked on the question")
        << "CSV Files (*.csv)"
        << "out.csv" << 0 << "out.csv.gpg" << true << QByteArray("\xEF\xBB\xBF\"Program\",");
    QTest::newRow("plain picked and kept plain")
        << "CSV Files (*.csv)"
        << "out.csv" << 1 << "out.csv" << false << QByteArray("\xEF\xBB\xBF\"Program\",");
    QTest::newRow("the question cancelled") << "CSV Files (*.csv)"
                                            << "out.csv" << -1 << "" << false << QByteArray();
}

void TestLockedWindow::exportsAreOfferedLocked()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(int, choice);
    QFETCH(QString, written);
    QFETCH(bool, locked);
    QFETCH(QByteArray, starts);
    WindowFixture f;
    TForm1& w = startLocked(f, "keys.nrq.gpg", List);
    f.prompts.saveFiles.enqueue(f.dir.file(typed));
    f.prompts.selectedFilters.enqueue(filter);
    if (choice > -2)
        f.prompts.choiceAnswers.enqueue(choice);
    w.btnExportClick();
    // The locked forms are offered first.
    QVERIFY(f.prompts.fileFilters.last().startsWith("Locked CSV Files (*.csv.gpg)"));
    const QStringList questions = f.prompts.texts(FakePrompts::Kind::Question);
    QCOMPARE(questions.size(), choice > -2 ? 1 : 0);
    if (choice > -2)
        QVERIFY2(questions[0].contains("the export is not"), qPrintable(questions[0]));
    const QStringList files = QDir(f.dir.path()).entryList({"out*", "book*"}, QDir::Files);
    QCOMPARE(files, written.isEmpty() ? QStringList() : QStringList{written});
    if (written.isEmpty())
        return;
    const QString file = f.dir.file(written);
    // Locked as the list is, with the passphrase it was opened with; asked once.
    const QByteArray plain = locked ? gnupg_.decrypt(file, "pw") : TempDir::read(file);
    QVERIFY2(plain.startsWith(starts), plain.left(20).toHex().constData());
    QCOMPARE(f.prompts.passphraseAsks.size(), 1);
    if (locked) {
        QCOMPARE(filesHolding(f.dir.path(), {"ED-4417-SECRET", "Acme Zeta"}), QStringList());
        if (!written.endsWith("xlsx.gpg"))
            QVERIFY(plain.contains("ED-4417-SECRET"));
    }
}

QTEST_MAIN(TestLockedWindow)
#include "tst_lockedwindow.moc"

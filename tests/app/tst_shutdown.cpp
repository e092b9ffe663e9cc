/*
 * Checks what closing and destroying the main window leave behind, and what the next start makes
 * of it: the question about unsaved changes, the saved list, the working copies, the settings and
 * the file type registration. A test that looks at the leftovers resets f.form itself, because the
 * window's destructor writes the settings and sweeps the working copies while the fixture's folder
 * has to stay. Answers and file names for dialogs are queued before the close that asks for them.
 */
#include "settings/SettingsFile.h"
#include "support/WindowFixture.h"

#include <QComboBox>

using Answer = UserPrompts::Answer;

class TestShutdown : public QObject
{
    Q_OBJECT
private slots:
    void closeQuestion_data();
    void closeQuestion();
    void yesOnUntitledWithCancelledSaveAsKeepsWindow();
    void sweepRemovesOnlyWorkingCopies();
    void recentPathsKeepTheirOrderOverRestarts();
    void registrationAtStart_data();
    void registrationAtStart();
    void closeDuringImportWaitsForIt();
};

void TestShutdown::closeQuestion_data()
{
    QTest::addColumn<bool>("untitled");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    // Cancel is queued though no question is expected: a question asked by mistake would take it
    // and keep the window open, which fails the row.
    QTest::newRow("unchanged list closes without a question")
        << false << false << int(Answer::Cancel) << false << true << false;
    // A list that was never saved under a name asks even without edits, so that it is not lost
    // unnoticed.
    QTest::newRow("new unchanged list asks; No closes")
        << true << false << int(Answer::No) << true << true << false;
    QTest::newRow("edited list, Cancel keeps everything")
        << false << true << int(Answer::Cancel) << true << false << false;
    QTest::newRow("edited list, Yes saves")
        << false << true << int(Answer::Yes) << true << true << true;
    QTest::newRow("edited list, No drops the changes")
        << false << true << int(Answer::No) << true << true << false;
}

void TestShutdown::closeQuestion()
{
    QFETCH(bool, untitled);
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    WindowFixture f;
    const QString list = f.listFile("l.nrq", "NRQ^b~1^a~2\xA8");
    TForm1& w = untitled ? f.start() : f.start({list});
    w.show();
    edited ? w.document().markEdited() : w.document().markSaved();
    // Taken now, because the document is gone with the window by the time the working copy is
    // looked for.
    const QString work = w.document().WorkPath();
    // The answer travels through the data table as an int and is turned back into the enum here.
    f.prompts.yesNoCancelAnswers.enqueue(Answer(answer));
    const bool closed = w.close();
    QCOMPARE(closed, closes);
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question).size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question)[0],
                 w.document().CurrentPath() + " has been edited.\nSave changes?");
    // Saving writes the entries in the order shown, so b, a on disk becomes a, b. The old order in
    // the other rows proves that the file was not written at all.
    if (!untitled)
        QCOMPARE(TempDir::read(list),
                 saved ? QByteArray("NRQ^a~2^b~1\xA8") : QByteArray("NRQ^b~1^a~2\xA8"));
    // Answering No closes the window but does not clear the edited mark; of the edited rows, the
    // one that saves ends up unmarked.
    QCOMPARE(w.document().Edited(), edited && !saved);
    f.form.reset(); // destruction writes the settings and sweeps
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(QFileInfo::exists(f.programDir() + "/Numira.ini"));
}

void TestShutdown::yesOnUntitledWithCancelledSaveAsKeepsWindow()
{
    WindowFixture f;
    TForm1& w = f.start();
    w.show();
    // No file name is queued for the Save as dialog, which counts as cancelling it. The Yes alone
    // must not let the window close, or the list would be lost.
    f.prompts.yesNoCancelAnswers.enqueue(Answer::Yes);
    QVERIFY(!w.close()); // the Save as dialog is cancelled
    QVERIFY(w.document().FileOpen());
    const QString target = f.dir.file("kept.nrq");
    f.prompts.yesNoCancelAnswers.enqueue(Answer::Yes);
    f.prompts.saveFiles.enqueue(target);
    QVERIFY(w.close());
    // A list without entries is still written as a complete file: the identifier and the end byte.
    QCOMPARE(TempDir::read(target), QByteArray("NRQ\xA8"));
}

void TestShutdown::sweepRemovesOnlyWorkingCopies()
{
    WindowFixture f;
    // The first four end in .nrq.rev in some mix of case and are to be swept. The last two hold
    // only a part of that ending, or have it in the middle, and must stay.
    for (const char* name : {"a.nrq.rev", "B.NRQ.REV", "c.Nrq.Rev", "NewFile7.nrq.rev",
                             "notes.nrq.rev.txt", "list.txt.rev"})
        f.dir.write(QStringLiteral("prog/") + name, "x");
    // A folder with a matching name must survive, as the sweep is meant for files.
    QDir().mkpath(f.programDir() + "/folder.nrq.rev");
    f.start({f.listFile("l.nrq", "NRQ\xA8")});
    f.form.reset();
    QStringList left = QDir(f.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The default sort puts capitals before small letters, hence the settings file in front. The
    // working copy of l.nrq is missing from the expected names because it is swept too.
    left.sort();
    QCOMPARE(left,
             (QStringList{"Numira.ini", "folder.nrq.rev", "list.txt.rev", "notes.nrq.rev.txt"}));
}

void TestShutdown::recentPathsKeepTheirOrderOverRestarts()
{
    WindowFixture f;
    const QString p = f.listFile("p.nrq", "NRQ\xA8");
    const QString q = f.listFile("q.nrq", "NRQ\xA8");
    const QString r = f.listFile("r.nrq", "NRQ\xA8");
    f.dir.write("prog/Numira.ini", ("[Main]\nReggedFileTypes=1\nLastFile=" + p +
                                    "\n[History]\nItem1=" + r + "\nItem2=" + q + "\n")
                                       .toUtf8());
    QStringList seen;
    // The first run reads the settings written above, the next two read what the run before them
    // saved. A path that moved or was doubled at each restart would show as a difference between
    // the runs.
    for (int run = 0; run < 3; ++run) {
        f.start();
        auto* box = f.child<QComboBox>("PathComboBox");
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        seen << items.join('|');
        QCOMPARE(box->currentText(), p);
        QCOMPARE(f.form->document().CurrentPath(), p);
        // Has to happen before the next start(), since the destructor writes the settings which
        // that start reads.
        f.form.reset();
    }
    // The history items r and q come first in their stored order, and the last file p, which is
    // not among them, follows. p is still the current text though it stands at the end.
    QCOMPARE(seen[0], QStringList({r, q, p}).join('|'));
    QCOMPARE(seen[1], seen[0]);
    QCOMPARE(seen[2], seen[0]);
}

void TestShutdown::registrationAtStart_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no settings file
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("installed"); // an installed program's desktop entry is found
    QTest::addColumn<int>("flagAfter");
    QTest::newRow("first start without a settings file") << QByteArray() << true << false << 1;
    QTest::newRow("a flag that is no number registers again")
        << QByteArray("[Main]\nReggedFileTypes=yes\n") << true << false << 1;
    // The flag stays at 0 when registering fails, so it never claims a registration that did not
    // happen.
    QTest::newRow("a folder that cannot be written keeps the flag at 0")
        << QByteArray() << false << false << 0;
    QTest::newRow("an installed program leaves the registration to its package")
        << QByteArray() << true << true << 0;
}

void TestShutdown::registrationAtStart()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, writable);
    QFETCH(bool, installed);
    QFETCH(int, flagAfter);
    WindowFixture f(false);
    if (!ini.isEmpty())
        f.dir.write("prog/Numira.ini", ini);
    // A data folder under a regular file cannot be made, whoever runs the test.
    const QString data = writable ? f.dir.file("xdg-data") : f.dir.write("plain", "x") + "/data";
    const QString config = f.dir.file("xdg-config");
    // The folders have to be set before make(), since the registration runs while the window is
    // built: the flag is read from disk right after it. qputenv() acts on the whole process, so
    // each row sets all three variables anew.
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    const QString system = f.dir.file("xdg-system");
    qputenv("XDG_DATA_DIRS", system.toLocal8Bit());
    if (installed) {
        QVERIFY(QDir().mkpath(system + "/applications"));
        f.dir.write("xdg-system/applications/example.quarvel.Numira.desktop",
                    "[Desktop Entry]\nType=Application\nName=Numira\nExec=numira %f\n");
    }
    f.make();
    QCOMPARE(SettingsFile(f.programDir() + "/Numira.ini").load().reggedFileTypes, flagAfter);
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    if (installed) {
        QVERIFY(errors.isEmpty());
        // Nothing may appear in the user's own folders, where an entry would take precedence over
        // the one of the package.
        QVERIFY(!QFileInfo::exists(data + "/mime"));
        QVERIFY(!QFileInfo::exists(data + "/applications"));
        QVERIFY(!QFileInfo::exists(config + "/mimeapps.list"));
    } else if (writable) {
        QVERIFY(errors.isEmpty());
        QVERIFY(QFileInfo::exists(data + "/mime/packages/numira.xml"));
        QVERIFY(QFileInfo::exists(data + "/applications/example.quarvel.Numira.desktop"));
        QVERIFY(TempDir::read(config + "/mimeapps.list")
                    .contains("application/x-numira-list=example.quarvel.Numira.desktop;"));
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(data), qPrintable(errors[0]));
    }
    // The window is usable all the same.
    f.form->FormActivate();
    QVERIFY(f.form->document().FileOpen());
}

void TestShutdown::closeDuringImportWaitsForIt()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("open.nrq", "NRQ^a~1\xA8")});
    w.show();
    // Without an edit the later close would ask nothing, and the count of questions at the end
    // would be 0.
    w.document().markEdited();
    // As an import or open does while it lets events through.
    w.BeginBusy();
    // The close is refused without a question and remembered. It is carried out after EndBusy(),
    // with no second call of close() here, so the answer is queued before that.
    QVERIFY(!w.close());
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(w.document().FileOpen());
    f.prompts.yesNoCancelAnswers.enqueue(Answer::No);
    w.EndBusy();
    // Keeps processing events until the window is hidden, as the delayed close need not happen
    // inside EndBusy().
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question).size(), 1);
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"

#include "support/WindowFixture.h"

#include <QLineEdit>
#include <QLockFile>

#include <cstdio>

using Answer = UserPrompts::Answer;

// A second window over the first one's program folder, as a second run of the program.
struct SecondWindow
{
    FakePrompts prompts;
    std::unique_ptr<TForm1> form;

    SecondWindow(const WindowFixture& f, const QStringList& arguments)
    {
        AppEnvironment env;
        env.programDir = f.programDir() + QLatin1Char('/');
        env.locations = FileLocations::inOneFolder(f.programDir());
        env.programPath = f.programDir() + QStringLiteral("/numira");
        env.arguments = arguments;
        form = std::make_unique<TForm1>(env, prompts);
        form->FormActivate();
    }
};

class TestTwoWindows : public QObject
{
    Q_OBJECT
private slots:
    void changedOnDisk_data();
    void changedOnDisk();
    void sameListTwiceKeepsBothCopies();
    void newListsTakeTheirOwnNumbers();
    void crashLeftoversSweptAtStart_data();
    void crashLeftoversSweptAtStart();
};

void TestTwoWindows::changedOnDisk_data()
{
    QTest::addColumn<bool>("viaClosing");
    QTest::addColumn<QString>("other"); // what happens to the file meanwhile
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("asked");
    QTest::newRow("Save, rewritten in place, Yes") << false << "rewritten" << true << true;
    QTest::newRow("Save, rewritten in place, No") << false << "rewritten" << false << true;
    QTest::newRow("Save, replaced by a file of the same size, No")
        << false << "replaced" << false << true;
    QTest::newRow("Save, vanished") << false << "vanished" << false << false;
    QTest::newRow("Save, untouched") << false << "" << false << false;
    QTest::newRow("closing, rewritten in place, Yes") << true << "rewritten" << true << true;
    QTest::newRow("closing, rewritten in place, No") << true << "rewritten" << false << true;
}

// Someone else wrote the list file since it was opened: the save asks before it
// overwrites, and No leaves the file and the unsaved changes as they are.
void TestTwoWindows::changedOnDisk()
{
    QFETCH(bool, viaClosing);
    QFETCH(QString, other);
    QFETCH(bool, overwrite);
    QFETCH(bool, asked);
    WindowFixture f;
    const QString list = f.listFile("l.nrq", "NRQ^a~1\xA8");
    TForm1& w = f.start({list});
    w.show();
    f.click(0);
    QTest::keyClicks(f.child<QLineEdit>("EditCompany"), "x");
    QVERIFY(w.BitBtnApplyClick());
    const QByteArray ours("NRQ^a~1~x~~\xA8");
    // In place the size differs; a file put in its place has the old size and may have
    // the same time, but is another file.
    const QByteArray theirs(other == "replaced" ? "NRQ^z~9\xA8" : "NRQ^theirs~2\xA8");
    if (other == "rewritten") {
        f.listFile("l.nrq", theirs);
    } else if (other == "replaced") {
        const QString elsewhere = f.listFile("elsewhere.nrq", theirs);
        QCOMPARE(std::rename(QFile::encodeName(elsewhere), QFile::encodeName(list)), 0);
    } else if (other == "vanished") {
        QVERIFY(QFile::remove(list));
    }
    f.prompts.yesNoAnswers.enqueue(overwrite);
    if (viaClosing) {
        f.prompts.yesNoCancelAnswers.enqueue(Answer::Yes);
        QCOMPARE(w.close(), overwrite);
    } else {
        w.btnSaveClick();
    }
    const QStringList questions = f.prompts.texts(FakePrompts::Kind::Question);
    const QString question = list + " was changed on disk since it was opened. Overwrite it?";
    QCOMPARE(questions.contains(question), asked);
    const bool written = overwrite || !asked;
    QCOMPARE(TempDir::read(list), written ? ours : theirs);
    QCOMPARE(w.document().Edited(), !written);
    if (other == "vanished" || !written)
        return;
    // Saved: the file as written is what the next save compares with.
    w.document().markEdited();
    w.btnSaveClick();
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question), questions);
}

// Two windows on one list: each works on a copy of its own, closing one leaves the
// other's, and the later save does not overwrite the earlier one unasked.
void TestTwoWindows::sameListTwiceKeepsBothCopies()
{
    WindowFixture f;
    const QString list = f.listFile("l.nrq", "NRQ^a~1^b~2\xA8");
    TForm1& first = f.start({list});
    SecondWindow second(f, {list});
    TForm1& w2 = *second.form;
    const QString work1 = first.document().WorkPath();
    const QString work2 = w2.document().WorkPath();
    QCOMPARE(work1, f.programDir() + "/l.nrq.rev");
    QCOMPARE(work2, f.programDir() + "/l.nrq.2.rev");
    QCOMPARE(TempDir::read(work2), QByteArray("NRQ^a~1^b~2\xA8"));

    // A third window's start sweeps nothing of theirs.
    {
        SecondWindow third(f, {f.dir.file("missing.nrq")});
    }
    QVERIFY(QFileInfo::exists(work1));
    QVERIFY(QFileInfo::exists(work2));

    // The first saves a change; the second, saving later, is asked and says No.
    first.document().entryList().removeRowsAt({1});
    first.document().markEdited();
    first.btnSaveClick();
    QCOMPARE(TempDir::read(list), QByteArray("NRQ^a~1\xA8"));
    w2.document().markEdited();
    second.prompts.yesNoAnswers.enqueue(false);
    w2.btnSaveClick();
    QCOMPARE(second.prompts.texts(FakePrompts::Kind::Question).size(), 1);
    QCOMPARE(TempDir::read(list), QByteArray("NRQ^a~1\xA8"));

    // Closing the first removes its copy and lock only; the second reads on.
    QVERIFY(first.close());
    f.form.reset();
    QVERIFY(!QFileInfo::exists(work1));
    QVERIFY(!QFileInfo::exists(work1 + ".lock"));
    QCOMPARE(TempDir::read(work2), QByteArray("NRQ^a~1^b~2\xA8"));
    QVERIFY(QFileInfo::exists(work2 + ".lock"));
    const QString copy = f.dir.file("copy.nrq");
    second.prompts.saveFiles.enqueue(copy);
    QVERIFY(w2.btnSaveAsClick());
    QCOMPARE(TempDir::read(copy), QByteArray("NRQ^a~1^b~2\xA8"));
    second.form.reset();
    QCOMPARE(QDir(f.programDir()).entryList(QDir::Files), QStringList{"Numira.ini"});
}

void TestTwoWindows::newListsTakeTheirOwnNumbers()
{
    WindowFixture f;
    TForm1& first = f.start();
    SecondWindow second(f, {});
    QCOMPARE(first.document().CurrentPath(), f.programDir() + "/NewFile1.nrq");
    QCOMPARE(second.form->document().CurrentPath(), f.programDir() + "/NewFile2.nrq");
    // New in the first window: its own old number is still taken while it chooses.
    first.btnNewClick();
    QCOMPARE(first.document().CurrentPath(), f.programDir() + "/NewFile3.nrq");
    QVERIFY(!QFileInfo::exists(f.programDir() + "/NewFile1.nrq.rev"));
    QVERIFY(QFileInfo::exists(f.programDir() + "/NewFile2.nrq.rev"));
}

void TestTwoWindows::crashLeftoversSweptAtStart_data()
{
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("lock"); // "dead", "live" or "" (none)
    QTest::addColumn<bool>("swept");
    QTest::newRow("crashed window, list of any extension") << "l.txt.rev"
                                                           << "dead" << true;
    QTest::newRow("crashed window, .nrq list") << "l.nrq.rev"
                                               << "dead" << true;
    QTest::newRow("left by an earlier run, no lock") << "l.nrq.rev"
                                                     << "" << true;
    QTest::newRow("held by a live window") << "l.txt.rev"
                                           << "live" << false;
    QTest::newRow("no working copy of ours") << "l.txt.rev"
                                             << "" << false;
}

void TestTwoWindows::crashLeftoversSweptAtStart()
{
    QFETCH(QString, copy);
    QFETCH(QString, lock);
    QFETCH(bool, swept);
    WindowFixture f;
    const QString path = f.dir.write("prog/" + copy, "NRQ^kept~1\xA8");
    QLockFile live(path + ".lock");
    if (lock == "dead") // what a window that crashed leaves: its process is gone
        f.dir.write("prog/" + copy + ".lock", "2147483000\nnumira\n\n");
    else if (lock == "live")
        QVERIFY(live.tryLock(0));
    f.make(); // before any list is opened
    QCOMPARE(QFileInfo::exists(path), !swept);
    QCOMPARE(QFileInfo::exists(path + ".lock"), lock == "live");
}

QTEST_MAIN(TestTwoWindows)
#include "tst_twowindows.moc"

/*
 * Drives the main window through WindowFixture and compares the bytes of the saved list with the
 * expected ones after edits, adds, imports, Save as and a failing save. Adds and imports collect
 * in the working copy first and reach the list file with a save, which writes the entries in the
 * order shown. Questions and file dialogs take their answers from the queues in f.prompts, which
 * have to be filled before the button handler is called, and addThroughDialog() plays the user in
 * the add dialog.
 */
#include "dialogs/TForm3.h"
#include "support/FileSizeLimit.h"
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolBar>

#include <csignal>
#include <sys/resource.h>

using Answer = UserPrompts::Answer;

class TestSaving : public QObject
{
    Q_OBJECT
private slots:
    void unchangedSortedListSavesByteIdentical();
    void everyKindOfChangeReachesTheFile();
    void saveOnUntitledGoesThroughSaveAs();
    void saveAsToOwnPathAsksAndReplaces_data();
    void saveAsToOwnPathAsksAndReplaces();
    void failingSaveKeepsOldFileAndEdited();
    void yesToTheOpenQuestionSaves();
    void bounceLoopAddsEachEntry();
    void addWithEmptyNameOrCancelAddsNothing();
    void importAppendsAndReports_data();
    void importAppendsAndReports();
    void importWrongIdentifier();
};

// Sorted without regard to case: compared by bytes, Beta would come before alpha and the saved
// file would differ. The list also holds a serial of two lines, a sixth field and an entry with a
// name only, which have to pass through a save unchanged.
const QByteArray Sorted("NRQ^alpha~1~c~o~v^Beta~2\r\n2b~c~o~v~extra^gamma\xA8");

void TestSaving::unchangedSortedListSavesByteIdentical()
{
    WindowFixture f;
    const QString list = f.listFile("sorted.nrq", Sorted);
    TForm1& w = f.start({list});
    w.document().markEdited();
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list), Sorted);
    QVERIFY(!w.document().Edited());
    QCOMPARE(w.statusText(), "Saving changes in file " + list);
    QCOMPARE(f.child<QComboBox>("PathComboBox")->itemText(0), list);
    // Shown order is saved order.
    w.ListView1ColumnClick(0);
    // Clicking the column of an ascending list turns it round; the new order reaches the file
    // without a further markEdited().
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list),
             QByteArray("NRQ^gamma^Beta~2\r\n2b~c~o~v~extra^alpha~1~c~o~v\xA8"));
    // Lists the folder itself and no subfolders, so the working copy in the program folder does
    // not count, while a temporary file left beside the list would.
    const QStringList leftovers = QDir(f.dir.path()).entryList(QDir::Files);
    QCOMPARE(leftovers, QStringList{"sorted.nrq"});
}

// Answers the add dialog once per entry; an entry gives program, serial, company, system and
// version, and value() makes missing ones empty. lastOutcome is the button for the last entry.
static void addThroughDialog(WindowFixture& f, const QList<QStringList>& entries, int lastOutcome)
{
    int shown = 0;
    f.prompts.dialogHandler = [&, entries, lastOutcome](QDialog& d) {
        auto& dialog = static_cast<TForm3&>(d);
        if (shown < entries.size()) {
            const QStringList& e = entries[shown];
            dialog.setProgram(e.value(0));
            dialog.setSerial(e.value(1));
            dialog.setCompany(e.value(2));
            dialog.setOS(e.value(3));
            dialog.setVersion(e.value(4));
            ++shown;
            // Bounce adds the entry and opens the dialog again, so each entry but the last needs
            // it. With three entries and OutcomeBounce the dialog opens a fourth time, where the
            // branch below cancels it and ends the loop.
            if (shown < entries.size() || lastOutcome == TForm3::OutcomeBounce)
                dialog.BitBtnBounceClick();
            else if (lastOutcome == TForm3::OutcomeOK)
                dialog.BitBtnOKClick();
            else
                dialog.BitBtnCancelClick();
        } else {
            dialog.BitBtnCancelClick();
        }
        return dialog.result();
    };
    f.form->btnAddClick();
}

void TestSaving::everyKindOfChangeReachesTheFile()
{
    WindowFixture f;
    const QString list =
        f.listFile("l.nrq", "NRQ^del~x^keep~1~2~3~4~5~6^old~o^plain^app~a~b~c~d\xA8");
    const QString other = f.listFile("other.nrq", "NRQ^imp~i1~i2\xA8");
    TForm1& w = f.start({list});
    // delete
    f.selectRows({f.rowOf("del")});
    // Rows are looked up by name before each step, since a delete or rename can move them.
    QTest::keyClick(f.list(), Qt::Key_Delete);
    // rename
    QVERIFY(
        w.document().entryList().setData(w.document().entryList().index(f.rowOf("old"), 0), "new"));
    // apply
    f.click(f.rowOf("app"));
    f.child<QLineEdit>("EditOS")->insert("!");
    w.BitBtnApplyClick();
    // add
    addThroughDialog(f, {{"added", "s1\ns2", "co", "Windows 95", "9"}}, TForm3::OutcomeOK);
    QCOMPARE(w.statusText(), QStringLiteral("Successfully added program added to list."));
    // import
    f.prompts.openFiles.enqueue(other);
    w.btnImportClick();
    QVERIFY(w.document().Edited());
    w.btnSaveClick();
    // Entries come out in shown order. The typed serial gets a CR LF after each of its two lines,
    // and keep, imp and plain retain their seven, three and one fields.
    QCOMPARE(TempDir::read(list),
             QByteArray("NRQ^added~s1\r\ns2\r\n~co~Windows 95~9^app~a~b~c!~d^imp~i1~i2"
                        "^keep~1~2~3~4~5~6^new~o^plain\xA8"));
    // Reopening gives the same entries.
    w.OpenList(list);
    QCOMPARE(f.captions(), (QStringList{"added", "app", "imp", "keep", "new", "plain"}));
}

void TestSaving::saveOnUntitledGoesThroughSaveAs()
{
    WindowFixture f;
    TForm1& w = f.start();
    // Read now, because the save replaces the path; it must end up second in the path box.
    const QString provisional = w.document().CurrentPath();
    const QString target = f.dir.file("chosen.nrq");
    f.prompts.saveFiles.enqueue(target);
    w.btnSaveClick();
    QCOMPARE(TempDir::read(target), QByteArray("NRQ\xA8"));
    QCOMPARE(w.document().CurrentPath(), target);
    QVERIFY(!w.document().Untitled());
    QCOMPARE(w.statusText(), "Saved file as " + target);
    auto* box = f.child<QComboBox>("PathComboBox");
    QCOMPARE(box->currentText(), target);
    QCOMPARE(box->itemText(0), target);
    QCOMPARE(box->itemText(1), provisional);
    // A cancelled dialog changes nothing.
    w.document().markEdited();
    w.btnSaveAsClick();
    QCOMPARE(w.document().CurrentPath(), target);
    QVERIFY(w.document().Edited());
}

void TestSaving::saveAsToOwnPathAsksAndReplaces_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("Yes replaces") << true;
    QTest::newRow("No keeps the file") << false;
}

void TestSaving::saveAsToOwnPathAsksAndReplaces()
{
    QFETCH(bool, overwrite);
    WindowFixture f;
    const QString list = f.listFile("own.nrq", "NRQ^b~2^a~1\xA8");
    TForm1& w = f.start({list});
    f.prompts.saveFiles.enqueue(list);
    f.prompts.yesNoAnswers.enqueue(overwrite);
    w.btnSaveAsClick();
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question),
             QStringList{"File " + list + " already exists! Overwrite?"});
    // The file holds b before a and the window shows a before b, so the order in the file tells
    // whether it was written.
    QCOMPARE(TempDir::read(list),
             overwrite ? QByteArray("NRQ^a~1^b~2\xA8") : QByteArray("NRQ^b~2^a~1\xA8"));
}

void TestSaving::failingSaveKeepsOldFileAndEdited()
{
    WindowFixture f;
    // This makes about 90 KB, so the limit of 4096 bytes stops the save part of the way.
    QByteArray big = "NRQ";
    for (int i = 0; i < 2000; ++i)
        big += "^entry" + QByteArray::number(i) + "~serial-serial-serial~company~os~1.0";
    big += '\xA8';
    const QString list = f.listFile("big.nrq", big);
    TForm1& w = f.start({list});
    w.document().markEdited();

    {
        // The file-size limit cuts the new content short.
        const FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        w.btnSaveClick();
    }

    QCOMPARE(TempDir::read(list), big);
    QVERIFY(w.document().Edited());
    QVERIFY(w.statusText().contains("fail", Qt::CaseInsensitive));
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(list), qPrintable(errors[0]));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{"big.nrq"});
    QVERIFY(!w.isBusy());
    QVERIFY(f.child<QToolBar>("ToolBar1")->isEnabled());

    // Save as into a folder that cannot exist keeps the old path.
    f.prompts.saveFiles.enqueue(list + "/inside.nrq");
    QVERIFY(!w.btnSaveAsClick());
    QCOMPARE(w.document().CurrentPath(), list);
    QVERIFY(w.document().Edited());
}

void TestSaving::yesToTheOpenQuestionSaves()
{
    WindowFixture f;
    const QString first = f.listFile("first.nrq", "NRQ^b~2^a~1\xA8");
    const QString second = f.listFile("second.nrq", "NRQ^z~1\xA8");
    TForm1& w = f.start({first});
    w.document().markEdited();
    f.prompts.yesNoCancelAnswers.enqueue(Answer::Yes);
    QVERIFY(w.OpenList(second));
    // The order a, b shows that the first list was saved as the window showed it before the second
    // took its place.
    QCOMPARE(TempDir::read(first), QByteArray("NRQ^a~1^b~2\xA8"));
    QCOMPARE(w.document().CurrentPath(), second);
}

void TestSaving::bounceLoopAddsEachEntry()
{
    WindowFixture f;
    TForm1& w = f.start();
    w.ListView1ColumnClick(0); // descending before the adds
    addThroughDialog(f, {{"c"}, {"a"}, {"b"}}, TForm3::OutcomeBounce);
    QCOMPARE(f.captions(), (QStringList{"a", "b", "c"}));
    QCOMPARE(w.statusText(), QStringLiteral("Successfully added program b to list."));
    // Adds are appended to the working copy in the order they were made; an entry with only a name
    // still gets its four separators.
    QCOMPARE(TempDir::read(w.document().WorkPath()), QByteArray("NRQ^c~~~~^a~~~~^b~~~~\xA8"));
    QCOMPARE(w.Form3().Tag, int(TForm3::OutcomeCancel));
    // Tags point at each entry's serial.
    f.click(f.rowOf("a"));
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QStringLiteral("a"));
    // The tag is an offset in the working copy. NRQ^c~~~~ fills 0 to 8 and ^a~ fills 9 to 11, so
    // the empty serial of a starts at 12.
    QCOMPARE(w.document().entries().tag(w.document().entryList().entryAt(0)), 12);
    // One click gives descending order, so the adds had set the sorting back to ascending.
    w.ListView1ColumnClick(0);
    QCOMPARE(f.captions(), (QStringList{"c", "b", "a"}));
}

void TestSaving::addWithEmptyNameOrCancelAddsNothing()
{
    WindowFixture f;
    TForm1& w = f.start();
    addThroughDialog(f, {{"", "serial"}}, TForm3::OutcomeOK);
    addThroughDialog(f, {{"x", "serial"}}, TForm3::OutcomeCancel);
    QVERIFY(f.captions().isEmpty());
    QVERIFY(!w.document().Edited());
    // An add reaches the working copy at once, so that is where a stray entry would show.
    QCOMPARE(TempDir::read(w.document().WorkPath()), QByteArray("NRQ\xA8"));
}

void TestSaving::importAppendsAndReports_data()
{
    QTest::addColumn<QByteArray>("open");
    QTest::addColumn<QByteArray>("imported"); // "SELF" imports the open list's own file
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("status"); // %1 stands for the imported path
    QTest::newRow("only the identifier and end byte")
        << QByteArray("NRQ^a~1\xA8") << QByteArray("NRQ\xA8") << QStringList{"a"}
        << "0 program added from %1, now totally 1 entries";
    // The entries b and a are read again from the list's own file and added to themselves, which
    // doubles each name.
    QTest::newRow("the open list's own file")
        << QByteArray("NRQ^b~1^a~2\xA8") << QByteArray("SELF") << QStringList{"a", "a", "b", "b"}
        << "2 program added from %1, now totally 4 entries";
    // The last field runs to the end of the file here and must not lose its final character.
    QTest::newRow("file without the end byte")
        << QByteArray("NRQ^a~1\xA8") << QByteArray("NRQ^c~3~last") << QStringList{"a", "c"}
        << "1 program added from %1, now totally 2 entries";
}

void TestSaving::importAppendsAndReports()
{
    QFETCH(QByteArray, open);
    QFETCH(QByteArray, imported);
    QFETCH(QStringList, rows);
    QFETCH(QString, status);
    WindowFixture f;
    const QString list = f.listFile("open.nrq", open);
    const QString source = imported == "SELF" ? list : f.listFile("in.nrq", imported);
    TForm1& w = f.start({list});
    f.prompts.openFiles.enqueue(source);
    w.btnImportClick();
    QCOMPARE(f.captions(), rows);
    QCOMPARE(w.statusText(), status.arg(source));
    // Holds for the row with 0 entries added too: an accepted import marks the list as edited
    // whatever it brought.
    QVERIFY(w.document().Edited());
    QVERIFY(!w.isBusy());
    QCOMPARE(f.child<QProgressBar>("ProgressBar1")->value(), 100);
    // Every imported entry shows its own fields.
    if (imported == "NRQ^c~3~last") {
        f.click(f.rowOf("c"));
        QCOMPARE(f.child<QLineEdit>("EditCompany")->text(), QStringLiteral("last"));
    }
}

void TestSaving::importWrongIdentifier()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("open.nrq", "NRQ^a~1\xA8")});
    const QString bad = f.listFile("bad.nrq", "XYZ^b~1\xA8");
    f.prompts.openFiles.enqueue(bad);
    w.btnImportClick();
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Information),
             QStringList{"Identifier XYZis no NRQ file!"});
    QCOMPARE(w.statusText(), QStringLiteral("Error loading file - not NRQ file format"));
    QCOMPARE(f.captions(), QStringList{"a"});
    QVERIFY(!w.document().Edited());
}

QTEST_MAIN(TestSaving)
#include "tst_saving.moc"

/*
 * Drives the main window through its entry list and the panel for one entry, checking what the
 * panel shows, how the list sorts, deletes and renames, and what Apply and Undo do. Each test
 * writes a small list file, opens it in a fresh WindowFixture, acts through direct calls, signals
 * or key events, and then compares the panel, the list and the document. In these files "^" starts
 * an entry, "~" separates its fields and byte A8 ends the list. Applied edits go to an overlay
 * looked up by entry id, while the working copy on disk keeps its bytes.
 */
#include "support/WindowFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

class TestEntryPanel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in order and calls a test once for each row of its _data slot. Each
    // call builds its own fixture, so no test depends on what another left behind.
    void showFromWorkingCopy_data();
    void showFromWorkingCopy();
    void multiSelectionShowsFirstInListOrder();
    void headerClicksToggleOrder();
    void deleteRows_data();
    void deleteRows();
    void renameInPlace_data();
    void renameInPlace();
    void typingEnablesApplyAndUndo();
    void applyStoresPerEntryAndUndoShowsIt();
    void unchangedSerialStaysUnchanged();
    void extraFieldLinesBelongToTheShownEntry();
    void equalNamesKeepSeparateEdits();
    void renamedEntryKeepsAppliedFields();
    void applyRefusesSeparators_data();
    void applyRefusesSeparators();
    void releasingAnArrowKeyShowsTheNewRow();
};

struct Panel
{
    // panelOf fills these by position, and since all five are strings, a changed order would still
    // compile.
    QString program, memo, company, os, version;
};

static Panel panelOf(WindowFixture& f)
{
    // The texts are copied out, so a Panel stays as it was when the window later shows another
    // entry. The memo separates its lines with a plain \n, whatever the file used.
    return {f.child<QLineEdit>("EditProgram")->text(),
            f.child<QPlainTextEdit>("MemoSerial")->toPlainText(),
            f.child<QLineEdit>("EditCompany")->text(), f.child<QLineEdit>("EditOS")->text(),
            f.child<QLineEdit>("EditVersion")->text()};
}

// Read for its enabled state only. The tests apply by calling BitBtnApplyClick directly, which
// runs even while the button is disabled.
static QPushButton* apply(WindowFixture& f)
{
    return f.child<QPushButton>("BitBtnApply");
}
static QPushButton* undo(WindowFixture& f)
{
    return f.child<QPushButton>("BitBtnUndo");
}

// Types text as a user would (any character), then releases a key there.
static void typeInto(QWidget* w, const QString& text)
{
    // insert adds at the cursor and keeps the text already there, so typing "X" after "c" gives
    // "cX".
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->insert(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        memo->insertPlainText(text);
    // insert and insertPlainText send no key events; Shift supplies the press and release without
    // adding a character.
    QTest::keyClick(w, Qt::Key_Shift);
}

// Each entry is named p, and the columns expected are what the other four widgets show. Missing
// fields show as empty text.
void TestEntryPanel::showFromWorkingCopy_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QStringList>("shown"); // memo, company, os, version
    QTest::newRow("four fields") << QByteArray("^p~S-1~Acme~Win~2.0")
                                 << QStringList{"S-1", "Acme", "Win", "2.0"};
    QTest::newRow("serial only") << QByteArray("^p~S-1") << QStringList{"S-1", "", "", ""};
    // The CR LF inside the serial shows as one line break in the memo.
    QTest::newRow("multi-line serial")
        << QByteArray("^p~line1\r\nline2~c~o~v") << QStringList{"line1\nline2", "c", "o", "v"};
    QTest::newRow("six fields") << QByteArray("^p~s~c~o~v~five~six")
                                << QStringList{"s\n???five\n???six", "c", "o", "v"};
    QTest::newRow("no field at all") << QByteArray("^p") << QStringList{"", "", "", ""};
    // The file holds code page 1252 bytes: E9 is é and 80 is the euro sign.
    QTest::newRow("accented text decoded") << QByteArray("^p~\xE9t\xE9~\x80uro~o~v")
                                           << QStringList{QString::fromUtf8("\u00E9t\u00E9"),
                                                          QString::fromUtf8("\u20ACuro"), "o", "v"};
}

void TestEntryPanel::showFromWorkingCopy()
{
    QFETCH(QByteArray, entry);
    QFETCH(QStringList, shown);
    WindowFixture f;
    // The neighbour q has other values in its fields, so showing the wrong row would fail the
    // comparison.
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ" + entry + "^q~other~x~y~z\xA8")});
    f.click(f.rowOf("p"));
    const Panel p = panelOf(f);
    QCOMPARE(p.program, QStringLiteral("p"));
    QCOMPARE((QStringList{p.memo, p.company, p.os, p.version}), shown);
    // Filling the widgets from an entry must not count as typing, or each click on a row would
    // leave changes to apply.
    QVERIFY(!apply(f)->isEnabled());
    QVERIFY(!undo(f)->isEnabled());
    QVERIFY(!f.child<QPlainTextEdit>("MemoSerial")->document()->isModified());
    QCOMPARE(w.shownEntry(), f.form->document().entryList().entryAt(f.rowOf("p")));
}

void TestEntryPanel::multiSelectionShowsFirstInListOrder()
{
    WindowFixture f;
    f.start({f.listFile("l.nrq", "NRQ^a~1^b~2^c~3\xA8")});
    // Rows count from 0, so 1 and 2 are b and c. The panel takes b, the upper one, although c was
    // selected first.
    f.selectRows({2, 1}); // selected last-to-first
    f.form->ListView1Click();
    QCOMPARE(panelOf(f).program, QStringLiteral("b"));
    // A click that leaves nothing selected changes nothing.
    f.selectRows({});
    f.form->ListView1Click();
    QCOMPARE(panelOf(f).program, QStringLiteral("b"));
}

// Every pair of neighbouring rows is in the order the list's compare gives.
static bool inCompareOrder(TForm1& w)
{
    // With no rows or one row there is no pair, and the answer is true. Equal names compare as 0
    // and pass in either order.
    const int rows = w.document().entryList().rowCount();
    for (int r = 0; r + 1 < rows; ++r)
        if (w.ListView1Compare(r, r + 1) > 0)
            return false;
    return true;
}

void TestEntryPanel::headerClicksToggleOrder()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^b~1^C~2^a~3^_x~4^Z1~5^\xE9~6^\xC9~7^B~8\xA8")});
    // ASCII letters compare as capitals: "Z" (5A) comes before "_" (5F), which a lower-case "z"
    // (7A) would not. Accented letters are not folded, so É (C9) comes before é (E9). The equal
    // names b and B stay in file order.
    QCOMPARE(f.captions(), (QStringList{"a", "b", "B", "C", "Z1", "_x", QString::fromUtf8("\u00C9"),
                                        QString::fromUtf8("\u00E9")}));
    QVERIFY(inCompareOrder(w));
    emit f.list()->header()->sectionClicked(0);
    QCOMPARE(f.captions().first(), QString::fromUtf8("\u00E9"));
    QVERIFY(inCompareOrder(w));
    // The compare follows the current direction: a negative result means the first row belongs
    // above the second as the list is sorted now.
    QVERIFY(w.ListView1Compare(0, 1) < 0); // descending now: é before É
    emit f.list()->header()->sectionClicked(0);
    QCOMPARE(f.captions().first(), QStringLiteral("a"));
    QVERIFY(inCompareOrder(w));
    w.OpenList(w.document().CurrentPath());
    // Rows 3 to 7 are C, Z1, _x, É and é, so just a and the equal pair b and B remain.
    w.document().entryList().removeRowsAt({3, 4, 5, 6, 7});
    QCOMPARE(f.captions(), (QStringList{"a", "b", "B"}));
    w.ListView1ColumnClick(0);
    w.ListView1ColumnClick(0);
    w.ListView1ColumnClick(0);
    // Three clicks end in descending order. Simply reversing the rows would give B, b, a, so equal
    // names must be kept in order in this direction too.
    QCOMPARE(f.captions(), (QStringList{"b", "B", "a"})); // equal names keep their order
    w.ListView1ColumnClick(0);
    QCOMPARE(f.captions(), (QStringList{"a", "b", "B"}));
    // Fields stay with their rows.
    f.click(2);
    // Row 2 is B, the last entry in the file, and its serial is still 8 after all the sorting.
    QCOMPARE(panelOf(f).memo, QStringLiteral("8"));
    // A new open sorts ascending again, and the next click descends.
    w.OpenList(w.document().CurrentPath());
    QCOMPARE(f.captions().first(), QStringLiteral("a"));
    w.ListView1ColumnClick(0);
    QCOMPARE(f.captions().last(), QStringLiteral("a"));
}

void TestEntryPanel::deleteRows_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("left");
    // The status text says "entries" for any count, also for 1.
    QTest::newRow("two of three") << QList<int>{0, 2} << "Removed 2 entries. 1 entries remaining."
                                  << QStringList{"b"};
    QTest::newRow("all rows") << QList<int>{0, 1, 2} << "Removed 3 entries. 0 entries remaining."
                              << QStringList{};
    QTest::newRow("nothing selected")
        << QList<int>{} << "Removed 0 entries. 3 entries remaining." << QStringList{"a", "b", "c"};
}

void TestEntryPanel::deleteRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(QString, status);
    QFETCH(QStringList, left);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~1^b~2^c~3\xA8")});
    // Shows b first, so the "all rows" case can check that the panel keeps it. The selection this
    // click makes is replaced by the next line, which for an empty list leaves no row selected.
    f.click(1);
    f.selectRows(selected);
    QTest::keyClick(f.list(), Qt::Key_Delete);
    QCOMPARE(w.statusText(), status);
    QCOMPARE(f.captions(), left);
    // Expected for each data row, including the one that removes nothing.
    QVERIFY(w.document().Edited());
    if (left.isEmpty()) {
        QVERIFY(!f.list()->selectionModel()->hasSelection());
        QCOMPARE(panelOf(f).program, QStringLiteral("b")); // keeps the last entry shown
    }
    // The bytes stay in the working copy.
    QCOMPARE(TempDir::read(w.document().WorkPath()), QByteArray("NRQ^a~1^b~2^c~3\xA8"));
}

void TestEntryPanel::renameInPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("new name") << "renamed";
    // An empty name would sort above "a", so this row also shows that renaming leaves the entry in
    // its place.
    QTest::newRow("empty name") << "";
}

void TestEntryPanel::renameInPlace()
{
    QFETCH(QString, typed);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~1^b~2\xA8")});
    // The in-place editor is found through the focus widget, and there is one only while a window
    // of the application is active.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.list()->setFocus();
    f.click(1);
    QTest::keyClick(f.list(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    // keyClicks with an empty string sends no key at all, so the selected old name is removed with
    // Backspace.
    if (typed.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The edit may reach the list only after further events, so this compares again until it
    // matches or time runs out.
    QTRY_COMPARE(f.captions(), (QStringList{"a", typed})); // not re-sorted
    QVERIFY(w.document().Edited());
}

void TestEntryPanel::typingEnablesApplyAndUndo()
{
    WindowFixture f;
    f.start({f.listFile("l.nrq", "NRQ^a~1~c~o~v\xA8")});
    // Nothing shown: typing enables nothing.
    typeInto(f.child<QLineEdit>("EditCompany"), "x");
    QVERIFY(!apply(f)->isEnabled());
    f.click(0);
    // Left moves the cursor and releases a key, which alone must not count as a change.
    QTest::keyClick(f.child<QLineEdit>("EditOS"), Qt::Key_Left); // no change, no flag
    QVERIFY(!apply(f)->isEnabled());
    typeInto(f.child<QLineEdit>("EditVersion"), "2");
    QVERIFY(apply(f)->isEnabled());
    QVERIFY(undo(f)->isEnabled());
    // The field reads "v2" by now; Undo brings back "v" and turns the buttons off again.
    f.form->BitBtnUndoClick();
    QCOMPARE(panelOf(f).version, QStringLiteral("v"));
    QVERIFY(!apply(f)->isEnabled());
}

void TestEntryPanel::applyStoresPerEntryAndUndoShowsIt()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~1~c~o~v^b~2\xA8")});
    f.click(0);
    typeInto(f.child<QLineEdit>("EditCompany"), "X");
    w.BitBtnApplyClick();
    typeInto(f.child<QLineEdit>("EditCompany"), "Y");
    // The second Apply replaces what the first stored: the company went from "c" to "cX" and now
    // to "cXY".
    w.BitBtnApplyClick();
    QCOMPARE(w.statusText(), QStringLiteral("Stored information on entry a"));
    QVERIFY(w.document().Edited());
    QVERIFY(!apply(f)->isEnabled());
    const EntryId a = w.document().entryList().entryAt(0);
    // The overlay holds all fields of the entry, changed or not, without its name.
    QCOMPARE(w.document().overlay().find(a)->joined(), QByteArray("1~cXY~o~v"));
    // Another entry, then back: shown from the overlay, Undo does not reach past Apply.
    f.click(1);
    QCOMPARE(panelOf(f).company, QString());
    f.click(0);
    QCOMPARE(panelOf(f).company, QStringLiteral("cXY"));
    typeInto(f.child<QLineEdit>("EditCompany"), "Z");
    // Undo takes "cXYZ" back to "cXY", the last applied text, and not to the "c" in the file.
    w.BitBtnUndoClick();
    QCOMPARE(panelOf(f).company, QStringLiteral("cXY"));
    QCOMPARE(TempDir::read(w.document().WorkPath()), QByteArray("NRQ^a~1~c~o~v^b~2\xA8"));
}

void TestEntryPanel::unchangedSerialStaysUnchanged()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~l1\r\nl2~c~o~v\xA8")});
    f.click(0);
    // Nothing was typed, yet Apply stores the fields. The memo holds plain \n, so the CR LF has to
    // be restored for the bytes to match.
    w.BitBtnApplyClick();
    // This time the fields come from the overlay, so a second round must not alter the line ends
    // either.
    f.click(0);
    w.BitBtnApplyClick();
    QCOMPARE(w.document().overlay().find(w.document().entryList().entryAt(0))->joined(),
             QByteArray("l1\r\nl2~c~o~v"));
    // A line typed in the memo is stored with CR LF.
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    // The memo's cursor starts at the top, where the new line would land before "l1".
    memo->moveCursor(QTextCursor::End);
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "l3");
    w.BitBtnApplyClick();
    QCOMPARE(w.document().overlay().find(w.document().entryList().entryAt(0))->joined(),
             QByteArray("l1\r\nl2\r\nl3~c~o~v"));
}

void TestEntryPanel::extraFieldLinesBelongToTheShownEntry()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~s~c~o~v~x5^p\xA8")});
    f.click(f.rowOf("a"));
    // An entry without fields shows no "???" line, so one typed there is serial text.
    f.click(f.rowOf("p"));
    typeInto(f.child<QPlainTextEdit>("MemoSerial"), "???typed");
    QVERIFY(w.BitBtnApplyClick());
    const EntryId p = w.document().entryList().entryAt(f.rowOf("p"));
    // The typed line is the serial, followed by three empty fields. Taken as an extra field it
    // would come after four empty ones.
    QCOMPARE(w.document().overlay().find(p)->joined(), QByteArray("???typed~~~"));
}

void TestEntryPanel::equalNamesKeepSeparateEdits()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^same~1~c1^same~2~c2\xA8")});
    f.click(f.rowOf("same", 0));
    // Read from the panel, so the test need not assume which of the two equal names is listed
    // first.
    const QString firstSerial = panelOf(f).memo;
    typeInto(f.child<QLineEdit>("EditOS"), "first");
    w.BitBtnApplyClick();
    f.click(f.rowOf("same", 1));
    QVERIFY(panelOf(f).memo != firstSerial);
    QCOMPARE(panelOf(f).os, QString()); // not the other entry's edit
    typeInto(f.child<QLineEdit>("EditOS"), "second");
    w.BitBtnApplyClick();
    f.click(f.rowOf("same", 0));
    QCOMPARE(panelOf(f).os, QStringLiteral("first"));
    f.click(f.rowOf("same", 1));
    QCOMPARE(panelOf(f).os, QStringLiteral("second"));
}

void TestEntryPanel::renamedEntryKeepsAppliedFields()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~1~c~o~v\xA8")});
    f.click(0);
    typeInto(f.child<QLineEdit>("EditOS"), "!");
    w.BitBtnApplyClick();
    // Renames through the list model without the in-place editor. The applied fields are found by
    // entry id, so the new name does not lose them.
    QVERIFY(w.document().entryList().setData(w.document().entryList().index(0, 0), "renamed"));
    f.click(0);
    QCOMPARE(panelOf(f).program, QStringLiteral("renamed"));
    QCOMPARE(panelOf(f).os, QStringLiteral("o!"));
}

// Each typed character would break the file: "~" and "^" separate, the diaeresis is byte A8, which
// ends the list, and U+0416 has no byte in code page 1252. The last column is the field name the
// error must mention.
void TestEntryPanel::applyRefusesSeparators_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("tilde in company") << "EditCompany"
                                      << "~"
                                      << "Company";
    QTest::newRow("caret in OS") << "EditOS"
                                 << "^"
                                 << "OS";
    QTest::newRow("diaeresis in version")
        << "EditVersion" << QString::fromUtf8("\u00A8") << "Version";
    QTest::newRow("outside the code page in serial")
        << "MemoSerial" << QString::fromUtf8("\u0416") << "Serial";
}

void TestEntryPanel::applyRefusesSeparators()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, named);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~1~c~o~v\xA8")});
    f.click(0);
    QWidget* target = f.child<QWidget>(field.toLatin1().constData());
    if (auto* memo = qobject_cast<QPlainTextEdit*>(target))
        memo->moveCursor(QTextCursor::End);
    typeInto(target, typed);
    w.BitBtnApplyClick();
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(named) && errors[0].contains(typed), qPrintable(errors[0]));
    // A refused Apply stores nothing, not even the three fields that were in order.
    QVERIFY(!w.document().Edited());
    QVERIFY(w.document().overlay().isEmpty());
    QVERIFY(w.statusText().contains(named));
    // The typed text stays in the panel and can still be applied once corrected.
    QVERIFY(apply(f)->isEnabled());
    const Panel p = panelOf(f);
    // "|" is none of the typed characters, so joining with it cannot cause a false match.
    QVERIFY((QStringList{p.memo, p.company, p.os, p.version}.join('|')).contains(typed));
}

void TestEntryPanel::releasingAnArrowKeyShowsTheNewRow()
{
    WindowFixture f;
    f.start({f.listFile("l.nrq", "NRQ^a~1^b~2\xA8")});
    f.click(0);
    typeInto(f.child<QLineEdit>("EditCompany"), "unapplied");
    // Down moves on from the current row, so row 0 must be current for it to reach b.
    f.list()->setCurrentIndex(f.list()->model()->index(0, 0));
    // The typing is not thrown away unasked; No drops it.
    f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No);
    // The answer is queued beforehand because the question comes up while this call is still
    // running. The press moves to b, and the release makes the panel follow.
    QTest::keyClick(f.list(), Qt::Key_Down);
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question),
             QStringList{"Apply the changes to entry a?"});
    QCOMPARE(panelOf(f).program, QStringLiteral("b"));
    QCOMPARE(panelOf(f).company, QString());
}

// Supplies main with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestEntryPanel)
#include "tst_entrypanel.moc"

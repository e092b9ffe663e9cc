/*
 * Drives the real window through the ways of leaving an entry whose panel holds typed but
 * unapplied text, and checks the question asked and what each answer does. A Typed builds a fresh
 * window over a two-entry list; a table of actions pairs each way of leaving with a test for
 * whether it took effect, and one data-driven test runs that table against Yes, No and Cancel.
 * Answers and file names are queued in the fake prompts before an action runs, because the action
 * takes them while it is running. The remaining tests cover search results, text that cannot be
 * stored, Ctrl+Return and edits made without a key.
 */
#include "support/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <functional>

using Answer = UserPrompts::Answer;

namespace {

// Entries are parted by ^ and their fields by ~, name first and company third, so Applied differs
// from Original only in a's company: c has become cX.
const QByteArray Original("NRQ^a~1~c~o~v^b~2~c2~o2~v2\xA8");
const QByteArray Applied("NRQ^a~1~cX~o~v^b~2~c2~o2~v2\xA8");
const QString Question = QStringLiteral("Apply the changes to entry a?");

// A window with "a" shown and "X" typed at the end of its company, not applied.
struct Typed
{
    // Building a Typed only opens the window. The tests call type() themselves, since some must
    // search first or type other text.
    WindowFixture f;
    QString list;
    QString other;
    QString target;
    int dialogs = 0;
    // Taken once at the start, so the entry can still be looked up after its row is gone. It means
    // nothing once another list is open.
    EntryId a = NoEntry;

    Typed()
    {
        list = f.listFile("l.nrq", Original);
        other = f.listFile("other.nrq", "NRQ^z~9\xA8");
        // Only a name: no such file exists until an action writes it, so its existence shows that
        // the action ran.
        target = f.dir.file("copy.nrq");
        f.start({list});
        f.form->show();
        a = f.form->document().entryList().entryAt(0);
        // Rejecting each dialog keeps a modal one from blocking the test, and the count shows that
        // it opened. The handler holds this, so a Typed must stay where it was built.
        f.prompts.dialogHandler = [this](QDialog&) {
            ++dialogs;
            return int(QDialog::Rejected);
        };
    }
    TForm1& w() { return *f.form; }
    QLineEdit* company() { return f.child<QLineEdit>("EditCompany"); }
    bool applyEnabled() { return f.child<QPushButton>("BitBtnApply")->isEnabled(); }
    // Clicking row 0 shows a, whose company is c; the typed X makes it cX. Nothing reaches the
    // document yet.
    void type()
    {
        f.click(0);
        QTest::keyClicks(company(), "X");
    }
    // The stored change of a, or null while nothing has been applied to it.
    const EntryRecord* applied() { return w().document().overlay().find(a); }
};

// One way of leaving the typed text. The table fills it by position, so the order of the fields
// matters.
struct Action
{
    const char* name;
    std::function<void(Typed&)> run;
    // Must be false after Cancel and true after both Yes and No, so it may not depend on the typed
    // text having been stored.
    std::function<bool(Typed&)> wentOn;
    // After Yes, the list file holds the applied change (the save question is answered Yes).
    bool savesOnYes;
    // The panel's company afterwards, after Yes and after No; null: not looked at.
    const char* companyAfterYes;
    // An empty string is a real expectation, a cleared panel; only null skips the check.
    const char* companyAfterNo;
};

const Action Actions[] = {
    {"Save", [](Typed& t) { t.w().btnSaveClick(); },
     [](Typed& t) { return t.w().statusText().startsWith("Saving changes in file"); }, true, "",
     ""},
    {"Save as",
     [](Typed& t) {
         // After Cancel this name stays in the queue unused, as no file dialog may open.
         t.f.prompts.saveFiles.enqueue(t.target);
         t.w().btnSaveAsClick();
     },
     [](Typed& t) { return QFileInfo::exists(t.target); }, false, "cX", "c"},
    {"New", [](Typed& t) { t.w().btnNewClick(); },
     [](Typed& t) { return t.w().document().Untitled(); }, true, "", ""},
    {"Load",
     [](Typed& t) {
         t.f.prompts.openFiles.enqueue(t.other);
         t.w().btnLoadClick();
     },
     [](Typed& t) { return t.w().document().CurrentPath() == t.other; }, true, "", ""},
    {"picking a path",
     [](Typed& t) {
         // Setting the index from code does not emit QComboBox::activated, so the handler is
         // called directly.
         auto* box = t.f.child<QComboBox>("PathComboBox");
         box->insertItem(0, t.other);
         box->setCurrentIndex(0);
         t.w().PathComboBoxClick();
     },
     [](Typed& t) { return t.w().document().CurrentPath() == t.other; }, true, "", ""},
    {"Import",
     [](Typed& t) {
         // The other list holds one entry, z, so a successful import leaves three captions: a, b
         // and z.
         t.f.prompts.openFiles.enqueue(t.other);
         t.w().btnImportClick();
     },
     [](Typed& t) { return t.f.captions().size() == 3; }, false, "", ""},
    {"Export",
     [](Typed& t) {
         t.f.prompts.saveFiles.enqueue(t.target + ".csv");
         t.w().btnExportClick();
     },
     [](Typed& t) {
         // The export must agree with the document: cX is in the file after Yes, when a has a
         // stored change, and absent after No.
         const QString out = t.target + ".csv";
         return QFileInfo::exists(out) && TempDir::read(out).contains("cX") == bool(t.applied());
     },
     false, "cX", "c"},
    {"dropping a list",
     [](Typed& t) {
         // Both events only point to this data. sendEvent delivers them before it returns, so a
         // local object lives long enough.
         QMimeData mime;
         mime.setUrls({QUrl::fromLocalFile(t.other)});
         QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                               Qt::NoModifier);
         QCoreApplication::sendEvent(&t.w(), &enter);
         QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
         QCoreApplication::sendEvent(&t.w(), &drop);
     },
     [](Typed& t) { return t.w().document().CurrentPath() == t.other; }, true, "", ""},
    {"Add", [](Typed& t) { t.w().btnAddClick(); }, [](Typed& t) { return t.dialogs == 1; }, false,
     "cX", "c"},
    {"closing", [](Typed& t) { t.w().close(); }, [](Typed& t) { return !t.w().isVisible(); }, true,
     "cX", "c"},
    {"search mode", [](Typed& t) { t.w().btnSearchClick(); },
     [](Typed& t) { return t.w().SearchMode(); }, false, "cX", "c"},
    {"a search", [](Typed& t) { t.w().SpeedButton1Click(); },
     [](Typed& t) { return t.w().statusText().startsWith("Found"); }, false, "", ""},
    {"About", [](Typed& t) { t.w().btnAboutClick(); }, [](Typed& t) { return t.w().aboutShown(); },
     false, "Quarvel AB", "Quarvel AB"},
    {"a click on another row", [](Typed& t) { t.f.click(t.f.rowOf("b")); },
     [](Typed& t) { return t.f.child<QLineEdit>("EditProgram")->text() == "b"; }, false, "c2",
     "c2"},
    {"an arrow key", [](Typed& t) { QTest::keyClick(t.f.list(), Qt::Key_Down); },
     [](Typed& t) { return t.f.child<QLineEdit>("EditProgram")->text() == "b"; }, false, "c2",
     "c2"},
    {"typing a name", [](Typed& t) { QTest::keyClicks(t.f.list(), "B"); },
     [](Typed& t) { return t.f.child<QLineEdit>("EditProgram")->text() == "b"; }, false, "c2",
     "c2"},
    {"deleting rows", [](Typed& t) { QTest::keyClick(t.f.list(), Qt::Key_Delete); },
     [](Typed& t) { return t.f.captions() == QStringList{"b"}; }, false, nullptr, nullptr},
};

} // namespace

class TestUnappliedEdits : public QObject
{
    Q_OBJECT
private slots:
    void everyActionAsks_data();
    void everyActionAsks();
    void aResultAsksToo_data();
    void aResultAsksToo();
    void sameEntryKeepsTheTyping();
    void yesWithTextThatCannotBeStoredStays();
    void controlReturnApplies_data();
    void controlReturnApplies();
    void pastingEnablesApply();
};

void TestUnappliedEdits::everyActionAsks_data()
{
    // The row carries an index into Actions and the answer as an int, so no type of ours has to be
    // registered with Qt for a test column.
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("answer");
    // Three rows for each action, named like "Save as, No".
    for (int i = 0; i < int(std::size(Actions)); ++i)
        for (const auto& [answer, name] :
             {std::pair{Answer::Yes, "Yes"}, std::pair{Answer::No, "No"},
              std::pair{Answer::Cancel, "Cancel"}})
            QTest::addRow("%s, %s", Actions[i].name, name) << i << int(answer);
}

// Typing in the panel, then any action that would drop it: Yes stores it and goes on,
// No drops it and goes on, Cancel leaves everything as it was.
void TestUnappliedEdits::everyActionAsks()
{
    QFETCH(int, action);
    QFETCH(int, answer);
    const Action& a = Actions[action];
    Typed t;
    t.type();
    QVERIFY(t.applyEnabled());
    // The first answer goes to the apply question, the second to the save question if the action
    // asks one. Swapping them would answer the wrong question.
    t.f.prompts.yesNoCancelAnswers << Answer(answer) << Answer::Yes; // then: save the list
    a.run(t);

    const QStringList questions = t.f.prompts.texts(FakePrompts::Kind::Question);
    QVERIFY(!questions.isEmpty());
    QCOMPARE(questions[0], Question);
    if (Answer(answer) == Answer::Cancel) {
        // One question only: after Cancel the save question must not follow, and the second queued
        // answer stays unused.
        QCOMPARE(questions.size(), 1);
        QVERIFY(!a.wentOn(t));
        QCOMPARE(TempDir::read(t.list), Original);
        QVERIFY(!QFileInfo::exists(t.target));
        QVERIFY(!QFileInfo::exists(t.target + ".csv"));
        QCOMPARE(t.f.captions(), (QStringList{"a", "b"}));
        QCOMPARE(t.w().document().CurrentPath(), t.list);
        QVERIFY(!t.applied());
        QCOMPARE(t.company()->text(), QStringLiteral("cX"));
        QVERIFY(t.applyEnabled());
        // Matters most for the click, arrow and typing actions, which move the selection: it has
        // to be back on a alone, in step with the panel.
        QCOMPARE(t.f.list()->selectionModel()->selectedRows(),
                 QModelIndexList{t.f.list()->model()->index(0, 0)});
        QCOMPARE(t.w().shownEntry(), t.w().document().entryList().entryAt(0));
        QVERIFY(t.w().isVisible());
        QVERIFY(!t.w().SearchMode());
        QVERIFY(!t.w().aboutShown());
        // The buttons have a checked state of their own, so they are checked apart from the modes
        // they stand for.
        QVERIFY(!t.f.child<QToolButton>("btnSearch")->isChecked());
        QVERIFY(!t.f.child<QToolButton>("btnAbout")->isChecked());
        QCOMPARE(t.dialogs, 0);
        QVERIFY(t.f.prompts.fileFilters.isEmpty()); // no file dialog either
        return;
    }
    const bool yes = Answer(answer) == Answer::Yes;
    QVERIFY(a.wentOn(t));
    QVERIFY(!t.applyEnabled());
    // The list changes only when the change was stored and the action also saves. Save as with Yes
    // puts cX in the new file and leaves this one as it was.
    QCOMPARE(TempDir::read(t.list), yes && a.savesOnYes ? Applied : Original);
    if (QString(a.name) == "Save as")
        QCOMPARE(TempDir::read(t.target), yes ? Applied : Original);
    // New, Load, picking a path and dropping a list end on another path, where the id of a no
    // longer applies. Deleting rows stays here, so the stored change must still be found after a's
    // row is gone.
    if (t.w().document().CurrentPath() == t.list) {
        // Still the same list: the typing is stored after Yes, gone after No.
        if (yes)
            QCOMPARE(t.applied()->joined(), QByteArray("1~cX~o~v"));
        else
            QVERIFY(!t.applied());
    }
    if (const char* company = yes ? a.companyAfterYes : a.companyAfterNo)
        QCOMPARE(t.company()->text(), QString::fromLatin1(company));
}

void TestUnappliedEdits::aResultAsksToo_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("selectedResult");
    QTest::newRow("Yes") << int(Answer::Yes) << "b" << 0;
    QTest::newRow("No") << int(Answer::No) << "b" << 0;
    // Cancel keeps a in the panel and takes the selection off the result again; -1 stands for no
    // selected row.
    QTest::newRow("Cancel") << int(Answer::Cancel) << "a" << -1;
}

void TestUnappliedEdits::aResultAsksToo()
{
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(int, selectedResult);
    Typed t;
    // The search runs before anything is typed, because a search with unapplied text asks a
    // question itself and would use up the queued answer.
    t.w().btnSearchClick();
    t.f.child<QComboBox>("ComboBox1")->setEditText("b");
    t.w().SpeedButton1Click();
    QCOMPARE(t.f.captions("ListView2"), QStringList{"b"});
    t.type();
    t.f.prompts.yesNoCancelAnswers.enqueue(Answer(answer));
    t.f.selectRows({0}, "ListView2");
    t.w().ListView2Click();
    QCOMPARE(t.f.prompts.texts(FakePrompts::Kind::Question), QStringList{Question});
    QCOMPARE(t.f.child<QLineEdit>("EditProgram")->text(), shown);
    auto* results = t.f.child<EntryListView>("ListView2");
    const QModelIndexList selected = results->selectionModel()->selectedRows();
    QCOMPARE(selected.isEmpty() ? -1 : selected[0].row(), selectedResult);
    QCOMPARE(bool(t.applied()), Answer(answer) == Answer::Yes);
}

// A click on the row already shown, or a key released in the list, shows nothing new:
// the typing stays and nobody is asked.
void TestUnappliedEdits::sameEntryKeepsTheTyping()
{
    Typed t;
    t.type();
    t.f.click(0);
    QTest::keyClick(t.f.list(), Qt::Key_Shift);
    // Checks messages of every kind, not just questions, so an error would fail here too.
    QVERIFY(t.f.prompts.messages.isEmpty());
    QCOMPARE(t.company()->text(), QStringLiteral("cX"));
    QVERIFY(t.applyEnabled());
    QVERIFY(t.w().hasUnappliedEdits());
    // Undo throws it away without a question.
    t.w().BitBtnUndoClick();
    QVERIFY(t.f.prompts.messages.isEmpty());
    QCOMPARE(t.company()->text(), QStringLiteral("c"));
    QVERIFY(!t.w().hasUnappliedEdits());
}

void TestUnappliedEdits::yesWithTextThatCannotBeStoredStays()
{
    Typed t;
    t.f.click(0);
    // The ~ parts the fields in the file, so a company of c~ cannot be stored.
    QTest::keyClicks(t.company(), "~");
    // The second Yes is there for a save question that must not come: the failed apply has to stop
    // the save, which the single question below proves.
    t.f.prompts.yesNoCancelAnswers << Answer::Yes << Answer::Yes;
    t.w().btnSaveClick();
    QCOMPARE(t.f.prompts.texts(FakePrompts::Kind::Question), QStringList{Question});
    const QStringList errors = t.f.prompts.texts(FakePrompts::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains("Company"), qPrintable(errors[0]));
    QCOMPARE(TempDir::read(t.list), Original);
    QCOMPARE(t.company()->text(), QStringLiteral("c~"));
    QVERIFY(t.applyEnabled());
    QVERIFY(!t.w().document().Edited());
}

void TestUnappliedEdits::controlReturnApplies_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::newRow("in the company, Return") << "EditCompany" << int(Qt::Key_Return);
    QTest::newRow("in the memo, Enter") << "MemoSerial" << int(Qt::Key_Enter);
    QTest::newRow("on the read-only name") << "EditProgram" << int(Qt::Key_Return);
    // Here Return could also press the focused button; the typing must be applied, not undone.
    QTest::newRow("on the Undo button") << "BitBtnUndo" << int(Qt::Key_Return);
}

void TestUnappliedEdits::controlReturnApplies()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    Typed t;
    t.type();
    const QString memoBefore = t.f.child<QPlainTextEdit>("MemoSerial")->toPlainText();
    QTest::keyClick(t.f.child<QWidget>(qPrintable(field)), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(t.applied()->joined(), QByteArray("1~cX~o~v"));
    QVERIFY(!t.applyEnabled());
    QVERIFY(t.w().document().Edited());
    // No line break went into the memo.
    QCOMPARE(t.f.child<QPlainTextEdit>("MemoSerial")->toPlainText(), memoBefore);
    // With nothing typed it does nothing.
    t.w().document().markSaved();
    // The document was just marked saved, so a needless second apply would show up as Edited.
    QTest::keyClick(t.company(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!t.w().document().Edited());
}

// A change made without a key in the field (a paste from the mouse's menu) counts too.
void TestUnappliedEdits::pastingEnablesApply()
{
    Typed t;
    t.f.click(0);
    QVERIFY(!t.applyEnabled());
    // With the modified flag cleared and the text left alone, only the textEdited signal can
    // enable Apply.
    t.company()->setModified(false);
    QMetaObject::invokeMethod(t.company(), "textEdited", Q_ARG(QString, "pasted"));
    QVERIFY(t.applyEnabled());
    t.f.click(0);
    auto* memo = t.f.child<QPlainTextEdit>("MemoSerial");
    t.w().BitBtnUndoClick();
    QVERIFY(!t.applyEnabled());
    // Inserting from code sends no key event, so Apply has to follow the memo's text itself.
    memo->insertPlainText("more");
    QVERIFY(t.applyEnabled());
}

QTEST_MAIN(TestUnappliedEdits)
#include "tst_unappliededits.moc"

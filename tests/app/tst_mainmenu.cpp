/*
 * Drives the real window through simulated keys and triggered actions, then looks at what its
 * menus, prompts and focus have become. Each test builds its own WindowFixture, so no list,
 * selection or open menu passes from one test to the next. Tests that send keys show the window
 * and wait for it to be active first, because shortcuts and the focus widget depend on that. The
 * checks of captions and keys walk the actions themselves.
 */
#include "app/MainMenu.h"
#include "app/MainToolBar.h"
#include "app/UserGuideWindow.h"
#include "dialogs/TForm3.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

// Every command of the window reached from the keyboard through its menus.
class TestMainMenu : public QObject
{
    Q_OBJECT
private slots:
    void everyToolbarCommandIsOnAMenuWithItsKey();
    void altAndLetterOpensEachMenu_data();
    void altAndLetterOpensEachMenu();
    void addHasAKeyScreenReadersLeaveAlone_data();
    void addHasAKeyScreenReadersLeaveAlone();
    void quitAsksTheClosingQuestions();
    void itemsSayTheirKeysAndF10OpensFile();
    void menuCommandsActOnTheWindow();
};

// The entries are stored as gamma, Alpha, beta, but the window gives their captions as Alpha,
// gamma once beta is deleted. Find a row by its caption, not by its place here.
const QByteArray List("NRQ^gamma~g^Alpha~a~c~o~v^beta~b\xA8");

// Goes one level deep: a submenu would give its own action but not the items inside it. Separators
// are in the result too, and a top entry without a menu is passed over.
static QList<QAction*> menuActions(QMenuBar* bar)
{
    QList<QAction*> out;
    for (QAction* top : bar->actions())
        if (top->menu())
            out << top->menu()->actions();
    return out;
}

void TestMainMenu::everyToolbarCommandIsOnAMenuWithItsKey()
{
    WindowFixture f;
    TForm1& w = f.make();
    // The actions are compared by pointer, so a menu must hold the very action the toolbar holds;
    // a second one with the same text would not count.
    const QList<QAction*> onMenus = menuActions(w.menuBar());
    auto* toolBar = f.child<MainToolBar>("ToolBar1");
    int commands = 0;
    for (QAction* action : toolBar->actions()) {
        // The test for a null widget matters to the lines below, which read the button's text
        // without asking again.
        if (action->isSeparator() || !toolBar->widgetForAction(action) ||
            qobject_cast<QComboBox*>(toolBar->widgetForAction(action)))
            continue;
        ++commands;
        QVERIFY2(onMenus.contains(action), qPrintable(action->objectName()));
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->objectName()));
        // The button keeps its caption; the menu shows the key beside its own.
        QVERIFY(!toolBar->widgetForAction(action)->property("text").toString().contains('&'));
        QVERIFY(action->text().contains('&'));
    }
    // Without this the test would pass on a toolbar where the loop skipped everything.
    QVERIFY(commands > 0);
}

void TestMainMenu::altAndLetterOpensEachMenu_data()
{
    QTest::addColumn<QString>("menu");
    QTest::newRow("File") << "FileMenu";
    QTest::newRow("Edit") << "EditMenu";
    QTest::newRow("View") << "ViewMenu";
    QTest::newRow("Help") << "HelpMenu";
}

void TestMainMenu::altAndLetterOpensEachMenu()
{
    QFETCH(QString, menu);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* m = f.child<QMenu>(qPrintable(menu));
    const QString title = m->menuAction()->text();
    const qsizetype amp = title.indexOf('&');
    QVERIFY(amp >= 0 && amp + 1 < title.size());
    // A title such as "&File" has its '&' at 0, so the letter is 'F' and the key sent is
    // Qt::Key_F. The check above keeps at() inside the text when '&' is missing or last.
    const QKeySequence letter = QKeySequence::fromString(title.at(amp + 1).toUpper());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(letter[0].key()), Qt::AltModifier);
    QTRY_VERIFY(m->isVisible());
    // No two menus share a letter.
    QSet<QChar> letters;
    for (QAction* top : w.menuBar()->actions()) {
        const QString t = top->text();
        letters.insert(t.at(t.indexOf('&') + 1).toLower());
    }
    // The set drops repeats, so the sizes agree only when each menu brought a new letter. Lower
    // case makes 'F' and 'f' count as one.
    QCOMPARE(letters.size(), w.menuBar()->actions().size());
    m->close();
}

void TestMainMenu::addHasAKeyScreenReadersLeaveAlone_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::newRow("Ctrl+Shift+N") << (Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    // The row needs the column's exact type, so the bare key is wrapped; the row above already has
    // it from joining modifiers and key.
    QTest::newRow("Insert") << QKeyCombination(Qt::Key_Insert);
}

void TestMainMenu::addHasAKeyScreenReadersLeaveAlone()
{
    QFETCH(QKeyCombination, key);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    int dialogs = 0;
    // Set before the key is sent, so that the dialog is counted and answered as rejected within
    // the key click, and the test can go on.
    f.prompts.dialogHandler = [&](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    QTest::keyClick(f.list(), key.key(), key.keyboardModifiers());
    QCOMPARE(dialogs, 1);
    // The key the menu shows is not Insert, the screen readers' own modifier.
    QVERIFY(f.child<QAction>("btnAdd")->shortcut() != QKeySequence(Qt::Key_Insert));
}

void TestMainMenu::quitAsksTheClosingQuestions()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // An unedited list would give the window nothing to ask about, and the counts below would
    // fail.
    w.document().markEdited();
    // Cancel: the window stays.
    QTest::keyClick(f.list(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(f.prompts.messages.first().kind, FakePrompts::Kind::Question);
    QVERIFY(w.isVisible());
    // No: it closes without saving.
    f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No);
    QTest::keyClick(f.list(), Qt::Key_Q, Qt::ControlModifier);
    // The messages add up over the test: the second Ctrl+Q must ask one more question, not reuse
    // the first answer.
    QCOMPARE(f.prompts.messages.size(), 2);
    QVERIFY(!w.isVisible());
}

void TestMainMenu::menuCommandsActOnTheWindow()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The cast is unchecked, so the window's menu bar has to be a MainMenu for the calls below to
    // hold.
    auto* menu = static_cast<MainMenu*>(w.menuBar());
    f.click(f.rowOf("beta"));
    // Rename: the name is edited in place.
    menu->edit()->aboutToShow();
    QVERIFY(menu->renameAction()->isEnabled());
    menu->renameAction()->trigger();
    QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    // Leaves the editor without a new name, so the next step still finds a row called "beta".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Delete: the selected row goes.
    f.click(f.rowOf("beta"));
    menu->deleteAction()->trigger();
    QCOMPARE(f.captions(), (QStringList{"Alpha", "gamma"}));
    // Find: search mode with the cursor in the find box.
    menu->findAction()->trigger();
    QVERIFY(w.SearchMode());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ComboBox1"));
    menu->edit()->aboutToShow();
    QVERIFY(!menu->deleteAction()->isEnabled());
    // User guide: the read-me in a window of its own, the focus in its text.
    f.dir.write(QStringLiteral("prog/ReadMe.txt"), "Numira\n======\n\nThe guide.\n");
    menu->userGuideAction()->trigger();
    QVERIFY(w.userGuide() && w.userGuide()->isVisible());
    QVERIFY(!w.aboutShown());
    // Focus reaches the text only once the new window is active, which may come after the trigger
    // returns.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("GuideText"));
}

void TestMainMenu::itemsSayTheirKeysAndF10OpensFile()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // What a screen reader reads of an item: its caption, which ends with its key.
    int keyed = 0;
    for (QAction* action : menuActions(w.menuBar())) {
        if (action->shortcut().isEmpty())
            continue;
        ++keyed;
        // With the shortcut Ctrl+Q, a text such as "&Quit\tCtrl+Q" passes. Qt draws what follows
        // the tab in the menu's key column.
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        QVERIFY2(action->text().endsWith(u'\t' + key), qPrintable(action->text()));
    }
    // At least six items must have a key, so a menu that lost its shortcuts cannot pass by being
    // skipped.
    QVERIFY(keyed > 5);
    QTest::keyClick(f.list(), Qt::Key_F10);
    QTRY_VERIFY(f.child<QMenu>("FileMenu")->isVisible());
    f.child<QMenu>("FileMenu")->close();
}

QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"

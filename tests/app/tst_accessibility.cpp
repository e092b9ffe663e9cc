/*
 * Checks what assistive tools get from the windows and dialogs: names, roles, descriptions, the
 * focus and the spoken messages. A typical test starts a window on a small list file through
 * WindowFixture, acts by keys or by calling the form's slots, and then either queries the
 * accessible interfaces or reads the events logged by AccessibleEvents. The log is created or
 * cleared just before the step under test, so that set-up does not count. Pending events are often
 * processed before it is read, since some reports come only once control is back in the event
 * loop. Dialogs are answered by handlers and queues in the fixture's prompts.
 */
#include "app/AboutPanel.h"
#include "dialogs/BackupDialog.h"
#include "dialogs/ColumnMapDialog.h"
#include "dialogs/TForm3.h"
#include "support/AccessibleEvents.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

// Qt Test runs the private slots as tests. A slot whose name ends in _data is no test itself: it
// fills the rows for the slot of the same name, which then runs once for each row. A new test must
// be a private slot, or it is not run.
class TestAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void listReadsAsATableWithItsHeader_data();
    void listReadsAsATableWithItsHeader();
    void headerSortsFromTheKeyboard_data();
    void headerSortsFromTheKeyboard();
    void movingThroughRowsReportsTheFocusedRow();
    void comboBoxesKeepTheirNames();
    void tabOrder_data();
    void tabOrder();
    void emptyListShowsTheWay();
    void statusMessagesAreAnnounced_data();
    void statusMessagesAreAnnounced();
    void listTakingTheFocusNamesItsCurrentRow();
    void headerDescribesTheSort();
    void serialBoxIsReadFromItsFirstLine();
    void aboutTakesTheFocusAndGivesItBack();
    void addDialogFieldsAreNamedByTheirLabels();
    void renameEditorIsNamed();
    void progressShowsOnlyWhileWorkRuns();
    void longWorkIsHeardOnceItEnds_data();
    void longWorkIsHeardOnceItEnds();
    void undoAndRedoSayWhatTheyDid();
    void deleteReportsTheRowThatFollows();
    void addedEntryIsCurrent();
    void choicesSpeakTheirValue();
    void findBoxAndResultsReachEachOther();
    void backupDialogIsReadOnOpening();
    void headerSpeaksItsSectionsAndHasAMenu();
    void applyKeepsTheFocusInThePanel();
};

// Three entries, each begun by ^ with its fields parted by ~, in the order program, serial,
// company, OS, version. They stand unsorted in the file (gamma, Alpha, beta) and with mixed case,
// so the order Alpha, beta, gamma in the tests shows a sort that ignores case. All three names
// contain an "a", so a search for it finds more than one row.
const QByteArray List("NRQ^gamma~g^Alpha~a~c~o~v^beta~b\xA8");

// Reads the first column through the accessible table, as a tool would, so that it can be compared
// with the captions the view shows. The interface must have a table part, since it is used without
// a check here.
static QStringList tableCells(QAccessibleInterface* list)
{
    QStringList out;
    QAccessibleTableInterface* table = list->tableInterface();
    for (int r = 0; r < table->rowCount(); ++r)
        out << table->cellAt(r, 0)->text(QAccessible::Name);
    return out;
}

void TestAccessibility::listReadsAsATableWithItsHeader_data()
{
    // The first column is the view's object name, the second the name a screen reader should say
    // for it.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("name");
    QTest::newRow("entry list") << "ListView1"
                                << "Programs";
    QTest::newRow("result list") << "ListView2"
                                 << "Search results";
}

// The accessible tree of a list is the header as child 0, then one cell for each row, so row r is
// child 1 + r. The test checks this numbering in both directions, as tools go from parent to child
// and back and lose their place when the two disagree.
void TestAccessibility::listReadsAsATableWithItsHeader()
{
    QFETCH(QString, list);
    QFETCH(QString, name);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    // The result list has rows only after a search, so one is made first; without it the row
    // checks below would have nothing to run on.
    if (list == "ListView2") {
        w.btnSearchClick();
        f.child<QComboBox>("ComboBox1")->setEditText("a");
        w.SpeedButton1Click();
    }
    auto* view = f.child<EntryListView>(qPrintable(list));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    QVERIFY(iface && iface->isValid());
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), name);
    // The table part is checked for null before tableCells() uses it.
    QAccessibleTableInterface* table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(tableCells(iface), f.captions(qPrintable(list)));
    // With the three entries of List this is 4: the header and three cells.
    QCOMPARE(iface->childCount(), 1 + table->rowCount());
    // The header comes first and can be reached, focused and pressed.
    QAccessibleInterface* header = iface->child(0);
    QVERIFY(header);
    QCOMPARE(header->role(), QAccessible::ColumnHeader);
    QCOMPARE(header->text(QAccessible::Name), QStringLiteral("Program"));
    QVERIFY(header->state().focusable);
    QCOMPARE(header->parent(), iface);
    QCOMPARE(iface->indexOfChild(header), 0);
    QVERIFY(header->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    // Every cell knows its place and its header.
    for (int r = 0; r < table->rowCount(); ++r) {
        QAccessibleInterface* cell = table->cellAt(r, 0);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(iface->child(1 + r), cell);
        QCOMPARE(iface->indexOfChild(cell), 1 + r);
        QCOMPARE(cell->parent(), iface);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), r);
        QCOMPARE(cell->tableCellInterface()->columnHeaderCells(),
                 QList<QAccessibleInterface*>{header});
    }
    // One past the last row gives null rather than a cell that stands for nothing.
    QVERIFY(!table->cellAt(table->rowCount(), 0));
    // Selection as a tool would do it.
    QVERIFY(table->selectRow(1));
    QVERIFY(table->isRowSelected(1));
    QCOMPARE(table->selectedRows(), QList<int>{1});
    QVERIFY(table->cellAt(1, 0)->state().selected);
}

void TestAccessibility::headerSortsFromTheKeyboard_data()
{
    // No Qt key has the value 0, so it is free to stand for the press action in the same column.
    QTest::addColumn<int>("key"); // 0: the accessible press action
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("press action") << 0;
}

// The list starts sorted upwards, so the first press has to turn it round and the second has to
// bring the first order back. The four rows cover the ways to press, which should all do the same.
void TestAccessibility::headerSortsFromTheKeyboard()
{
    QFETCH(int, key);
    WindowFixture f;
    f.start({f.listFile("l.nrq", List)});
    QHeaderView* header = f.list()->header();
    QVERIFY(header->focusPolicy() & Qt::TabFocus);
    const auto press = [&] {
        if (key == 0)
            QAccessible::queryAccessibleInterface(header)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
        else
            QTest::keyClick(header, Qt::Key(key));
    };
    QCOMPARE(f.captions(), (QStringList{"Alpha", "beta", "gamma"}));
    press();
    QCOMPARE(f.captions(), (QStringList{"gamma", "beta", "Alpha"}));
    press();
    QCOMPARE(f.captions(), (QStringList{"Alpha", "beta", "gamma"}));
}

// Sends real keys to an active window and asks the list's interface for its focused child after
// each one. Without waiting for the window to be active, the focus would not be settled and the
// answers would depend on timing.
void TestAccessibility::movingThroughRowsReportsTheFocusedRow()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    EntryListView* view = f.list();
    view->setFocus();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    // What a screen reader asks the list on each focus report: the row now focused.
    const QList<std::pair<Qt::Key, QString>> moves{
        {Qt::Key_Home, "Alpha"}, {Qt::Key_Down, "beta"}, {Qt::Key_End, "gamma"}};
    // Each key is judged by the row it leads to: Home to Alpha, Down to beta, End to gamma. The
    // row found must also agree with the view's current index, shifted by one for the header.
    for (const auto& [key, caption] : moves) {
        QTest::keyClick(view, key);
        QAccessibleInterface* row = iface->focusChild();
        QVERIFY(row);
        QCOMPARE(row->text(QAccessible::Name), caption);
        QVERIFY(row->state().focused);
        QCOMPARE(iface->indexOfChild(row), 1 + view->currentIndex().row());
        QCOMPARE(iface->child(1 + view->currentIndex().row()), row);
    }
    // Only one row is focused at a time, and none once the header has the focus.
    QVERIFY(!iface->tableInterface()->cellAt(0, 0)->state().focused);
    // With the focus on the header, the list must name child 0, the header, as its focused child
    // instead of the row that is still current.
    view->header()->setFocus();
    QCOMPARE(iface->focusChild(), iface->child(0));
}

// An editable combo box must keep its label as its name and give the typed text as its value;
// otherwise a user would hear the text and not learn which box it is in. Two searches are run, so
// that a name that changes with the text or with the history would show.
void TestAccessibility::comboBoxesKeepTheirNames()
{
    WindowFixture f;
    const QString path = f.listFile("l.nrq", List);
    TForm1& w = f.start({path});
    w.btnSearchClick();
    auto* find = f.child<QComboBox>("ComboBox1");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(find);
    const QString findName = iface->text(QAccessible::Name);
    QVERIFY(!findName.isEmpty());
    find->setEditText("gam");
    QTest::keyClick(find, Qt::Key_Return);
    find->setEditText("bet");
    QTest::keyClick(find, Qt::Key_Return);
    iface = QAccessible::queryAccessibleInterface(find);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QCOMPARE(iface->text(QAccessible::Name), findName);
    QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("bet"));
    QVERIFY(iface->state().editable);
    // The path box likewise keeps its name whatever path it holds.
    auto* paths = f.child<QComboBox>("PathComboBox");
    iface = QAccessible::queryAccessibleInterface(paths);
    const QString pathsName = iface->text(QAccessible::Name);
    QVERIFY(!pathsName.isEmpty());
    // The path is added and set as the text too, so that the name is compared while the box holds
    // something that could have replaced it.
    paths->addItem(path);
    paths->setEditText(path);
    iface = QAccessible::queryAccessibleInterface(paths);
    QCOMPARE(iface->text(QAccessible::Name), pathsName);
    QCOMPARE(iface->text(QAccessible::Value), path);
}

void TestAccessibility::tabOrder_data()
{
    QTest::addColumn<bool>("search");
    QTest::addColumn<QStringList>("order");
    // Object names in the order Tab should visit them. The search mode adds the find box, its
    // button and the check box before the header, and has ListView2 in the place of ListView1.
    QTest::newRow("entry list") << false
                                << QStringList{"PathComboBox", "Header",     "ListView1",
                                               "EditProgram",  "MemoSerial", "CopySerial",
                                               "EditCompany",  "EditOS",     "EditVersion"};
    QTest::newRow("search mode") << true
                                 << QStringList{"PathComboBox",   "ComboBox1",  "SpeedButton1",
                                                "CheckAllFields", "Header",     "ListView2",
                                                "EditProgram",    "MemoSerial", "CopySerial",
                                                "EditCompany",    "EditOS",     "EditVersion"};
}

// Walks the window with Tab from the path box and notes the object name of each widget that has
// the focus. The order must match whole, so a new control that takes the focus needs its place in
// the data rows above.
void TestAccessibility::tabOrder()
{
    QFETCH(bool, search);
    QFETCH(QStringList, order);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.click(0);
    if (search)
        w.btnSearchClick();
    f.child<QWidget>("PathComboBox")->setFocus();
    QStringList visited;
    // One step more than there are controls: with 9 names there are 10 visits, and the tenth must
    // be the first control again. This shows that nothing else takes the focus in between.
    for (int i = 0; i < order.size() + 1; ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Round and back to the start.
    QCOMPARE(visited, order + QStringList{order.first()});
    // Every control that takes the focus has a name for screen readers.
    for (const QString& name : order) {
        QWidget* control = f.child<QWidget>(qPrintable(name));
        QVERIFY2(!QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty(),
                 qPrintable(name));
    }
}

// An empty list shows a hint that names the keys to begin with. The hint must be drawn and be read
// as the list's description, yet never count as a row, and it must come and go with the entries.
void TestAccessibility::emptyListShowsTheWay()
{
    WindowFixture f;
    const QString path = f.listFile("l.nrq", "NRQ\xA8");
    TForm1& w = f.start({path});
    EntryListView* view = f.list();
    const QString hint = view->emptyText();
    // The window's own keys for adding and loading.
    for (const char* action : {"btnAdd", "btnLoad"}) {
        // The key is taken from the action itself, in the spelling of the platform, so the hint
        // has to follow when a shortcut changes.
        const QString key =
            f.form->findChild<QAction*>(action)->shortcut().toString(QKeySequence::NativeText);
        QVERIFY2(hint.contains(key), qPrintable(hint + " / " + key));
    }
    // The hint speaks of dropping a file exactly when the window accepts drops.
    QCOMPARE(hint.contains("drop a list file"), w.acceptDrops());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    // Compares the hint's text, the accessible description and the painted picture with what is
    // expected. The checks are macros that return on failure, and in here they leave the lambda
    // only: the failure is recorded, but the test goes on.
    const auto shows = [&](bool hinted) {
        QCOMPARE(view->shownHint(), hinted ? hint : QString());
        QCOMPARE(iface->text(QAccessible::Description), hinted ? hint : QString());
        // Drawn by the view: the viewport looks different without the hint's text.
        view->resize(400, 300);
        // Both pictures are taken at the same fixed size and differ only in whether the hint text
        // is set. If entries cover the hint, they must be equal. The text is put back afterwards,
        // as later calls compare against it.
        const QImage with = view->viewport()->grab().toImage();
        view->setEmptyText(QString());
        const QImage without = view->viewport()->grab().toImage();
        view->setEmptyText(hint);
        QCOMPARE(with != without, hinted);
    };
    // Shown, and no row: not counted, not a cell, not found.
    shows(true);
    QCOMPARE(view->model()->rowCount(), 0);
    QCOMPARE(iface->tableInterface()->rowCount(), 0);
    // Only the header is left as a child when there are no rows.
    QCOMPARE(iface->childCount(), 1);
    w.btnSearchClick();
    f.child<QComboBox>("ComboBox1")->setEditText("entries");
    w.SpeedButton1Click();
    QCOMPARE(w.statusText(), QStringLiteral("Found 0 matching item(s)"));
    // Leaves the search mode again, so that the add and the delete below work on the entry list.
    w.btnSearchClick();
    // Gone with the first entry.
    f.prompts.dialogHandler = [](QDialog& d) {
        auto& dialog = static_cast<TForm3&>(d);
        dialog.setProgram("first");
        dialog.setSerial("s");
        dialog.BitBtnOKClick();
        return dialog.result();
    };
    w.btnAddClick();
    QCOMPARE(f.captions(), QStringList{"first"});
    shows(false);
    // Back when the last one is deleted, and never saved.
    f.selectRows({0});
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(view->model()->rowCount(), 0);
    shows(true);
    // An entry was added and deleted before this save, so the file must again hold the bytes it
    // began with and no trace of the hint.
    w.btnSaveClick();
    QCOMPARE(TempDir::read(path), QByteArray("NRQ\xA8"));
}

void TestAccessibility::statusMessagesAreAnnounced_data()
{
    QTest::addColumn<QString>("action");
    // Roles are carried as int, for which Qt Test needs no metatype declaration. A plain outcome
    // is a notification, a failure an alert, which screen readers may treat as more urgent.
    QTest::addColumn<int>("role");
    QTest::newRow("search") << "search" << int(QAccessible::Notification);
    QTest::newRow("delete") << "delete" << int(QAccessible::Notification);
    QTest::newRow("failed open") << "open missing" << int(QAccessible::AlertMessage);
}

// Status messages reach a screen reader as a show event on an object whose name is the message.
// The test does one action and checks that the last such event has the words of the status line
// and the role expected for that outcome.
void TestAccessibility::statusMessagesAreAnnounced()
{
    QFETCH(QString, action);
    QFETCH(int, role);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    AccessibleEvents events;
    if (action == "search") {
        w.btnSearchClick();
        f.child<QComboBox>("ComboBox1")->setEditText("a");
        w.SpeedButton1Click();
    } else if (action == "delete") {
        f.selectRows({0});
        QTest::keyClick(f.list(), Qt::Key_Delete);
    } else {
        w.OpenList(f.dir.file("missing.nrq"));
    }
    // Told once the focus has settled.
    QCoreApplication::processEvents();
    QVERIFY(!w.statusText().isEmpty());
    // Shown once more, with the words of the status line: what a screen reader speaks.
    QList<AccessibleEvents::Event> shown;
    // Other objects send show events too, so only those with one of the two message roles are
    // kept.
    for (const auto& e : events.of(QAccessible::ObjectShow))
        if (e.role == QAccessible::Notification || e.role == QAccessible::AlertMessage)
            shown << e;
    QVERIFY(!shown.isEmpty());
    QCOMPARE(int(shown.last().role), role);
    QCOMPARE(shown.last().name, w.statusText());
    // Each message once.
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY(shown[i].name != shown[i - 1].name);
}

// When a list takes the focus, the user should hear the row they are on, not just the name of the
// list. The last focus event must therefore carry the current row's name and the role of a cell,
// though its object is the list view.
void TestAccessibility::listTakingTheFocusNamesItsCurrentRow()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    EntryListView* view = f.list();
    // Current from the start, not selected: no entry is shown before the user asks.
    QCOMPARE(view->currentIndex().row(), 0);
    QVERIFY(!view->selectionModel()->hasSelection());
    // The focus is moved away before the log is made, so that the list really gains it below and
    // the log holds only what that causes.
    f.child<QWidget>("PathComboBox")->setFocus();
    AccessibleEvents events;
    view->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    const auto focus = events.of(QAccessible::Focus);
    QVERIFY(!focus.isEmpty());
    // The last report names the row, in the list that tells its name and size.
    QCOMPARE(focus.last().object.data(), view);
    QCOMPARE(int(focus.last().role), int(QAccessible::Cell));
    QCOMPARE(focus.last().name, QStringLiteral("Alpha"));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Programs"));
    QCOMPARE(list->tableInterface()->rowCount(), 3);
    // The first Down goes to the second row, past the one just heard.
    events.clear();
    QTest::keyClick(view, Qt::Key_Down);
    // Beta, not Alpha: the first row was already current when the list took the focus, so Down
    // must not spend a key on it.
    QCOMPARE(events.of(QAccessible::Focus).last().name, QStringLiteral("beta"));
}

// The header tells the direction of the sort in its description. It starts at A to Z, so three
// presses of Space give Z to A, A to Z and Z to A. Reading the right text is not enough: each
// press must also send a change event, or a screen reader already on the header would stay silent.
void TestAccessibility::headerDescribesTheSort()
{
    WindowFixture f;
    f.start({f.listFile("l.nrq", List)});
    QHeaderView* header = f.list()->header();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(header);
    QVERIFY(iface->text(QAccessible::Description).contains("A to Z"));
    AccessibleEvents events;
    for (const char* order : {"Z to A", "A to Z", "Z to A"}) {
        events.clear();
        QTest::keyClick(header, Qt::Key_Space);
        const QString description = iface->text(QAccessible::Description);
        QVERIFY2(description.contains(order), qPrintable(description));
        // The change is told, so a screen reader on the header speaks it.
        bool told = false;
        // Other objects may report changed descriptions as well, so the event has to come from the
        // header.
        for (const auto& e : events.of(QAccessible::DescriptionChanged))
            told = told || e.object == header;
        QVERIFY(told);
    }
}

// The serial in the file has a Windows line break, which the box holds as a plain newline. The
// cursor must be at 0 after the entry is shown, because screen readers begin at the cursor and
// would otherwise skip the first line.
void TestAccessibility::serialBoxIsReadFromItsFirstLine()
{
    WindowFixture f;
    f.start({f.listFile("l.nrq", "NRQ^two lines~first\r\nsecond~c~o~v\xA8")});
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    f.click(0);
    QCOMPARE(memo->toPlainText(), QStringLiteral("first\nsecond"));
    QCOMPARE(memo->textCursor().position(), 0);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(memo)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->cursorPosition(), 0);
}

// Follows one visit to the about panel from the keyboard: F1 moves the focus into it, Tab goes
// through its texts, and Esc or F1 closes it with the focus back in the list.
void TestAccessibility::aboutTakesTheFocusAndGivesItBack()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.list()->setFocus();
    auto* about = f.child<AboutPanel>("AboutPanel");
    AccessibleEvents events;
    QTest::keyClick(f.list(), Qt::Key_F1);
    QVERIFY(w.aboutShown());
    QVERIFY(about->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(events.of(QAccessible::Focus).last().object.data(), QApplication::focusWidget());
    // Tab reaches every text, the link last, named by its address.
    QStringList reached;
    // Ends at the link without pressing Tab on it, so that the focus is still inside the panel for
    // Esc below. The loop also ends if the focus leaves the panel early, and then the count of 4
    // fails.
    for (QWidget* focus = QApplication::focusWidget(); about->isAncestorOf(focus);
         focus = QApplication::focusWidget()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(focus);
        reached << iface->text(QAccessible::Name);
        if (iface->role() == QAccessible::Link)
            break;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(reached.size(), 4);
    QVERIFY(reached.first().startsWith("Numira"));
    QVERIFY(reached.contains(f.child<QLabel>("Label6")->text()));
    QVERIFY(reached.last().contains(about->url()));
    QVERIFY(about->url().startsWith("https://"));
    // Esc closes it, and the focus is back in the list, on its row.
    events.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!w.aboutShown());
    QCOMPARE(QApplication::focusWidget(), f.list());
    // The list's own report of its row may follow the focus change, so pending events are handled
    // before the last one is read.
    QCoreApplication::processEvents();
    QCOMPARE(events.of(QAccessible::Focus).last().object.data(), f.list());
    // F1 closes it as well.
    QTest::keyClick(f.list(), Qt::Key_F1);
    QVERIFY(w.aboutShown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(!w.aboutShown());
    QCOMPARE(QApplication::focusWidget(), f.list());
}

// A field's accessible name should be its visible label without the & that marks the shortcut and
// without the colon, so a label "&Program:" would give "Program". The expected names are read from
// the labels, so a changed caption needs no change here.
void TestAccessibility::addDialogFieldsAreNamedByTheirLabels()
{
    TForm3 dialog;
    const QList<std::pair<const char*, const char*>> fields{{"EditProgram", "LabelProgram"},
                                                            {"MemoSerial", "LabelSerial"},
                                                            {"EditCompany", "LabelCompany"},
                                                            {"ComboBoxOS", "LabelOS"},
                                                            {"EditVersion", "LabelVersion"}};
    for (const auto& [field, label] : fields) {
        auto* w = dialog.findChild<QWidget*>(field);
        QString caption = dialog.findChild<QLabel*>(label)->text();
        caption.remove('&');
        caption.remove(':');
        QCOMPARE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name), caption);
    }
    // Typing in the OS box does not rename it.
    dialog.findChild<QComboBox*>("ComboBoxOS")->setEditText("Linux");
    QCOMPARE(QAccessible::queryAccessibleInterface(dialog.findChild<QWidget*>("ComboBoxOS"))
                 ->text(QAccessible::Name),
             QStringLiteral("OS"));
}

// F2 opens an editor inside the list that has no label of its own. The test finds it as the widget
// with the focus, checks that it is a line edit and then that it has a name that says what is
// being typed.
void TestAccessibility::renameEditorIsNamed()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.selectRows({0});
    f.list()->setFocus();
    QTest::keyClick(f.list(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name),
             QStringLiteral("Rename entry"));
}

// The bar must be hidden before the work, shown during it and hidden after it. The middle state
// passes within OpenList(), so it is seen from the progress signal and kept in a flag for the
// check afterwards.
void TestAccessibility::progressShowsOnlyWhileWorkRuns()
{
    WindowFixture f;
    // make() is used in place of start(), so that the list is opened by the test itself, with the
    // signal connected and the log running.
    TForm1& w = f.make();
    w.show();
    auto* bar = f.child<QProgressBar>("ProgressBar1");
    QVERIFY(!bar->isVisibleTo(&w));
    bool shownWhileBusy = false;
    connect(&w.controller(), &ListController::progressChanged, bar, [&] {
        // One report that finds the bar shown is enough, since the flag is only ever raised.
        if (w.isBusy())
            shownWhileBusy = shownWhileBusy || bar->isVisibleTo(&w);
    });
    AccessibleEvents events;
    w.OpenList(f.listFile("l.nrq", List));
    QVERIFY(shownWhileBusy);
    QVERIFY(!bar->isVisibleTo(&w));
    // The value is told as it changes.
    bool told = false;
    for (const auto& e : events.of(QAccessible::ValueChanged))
        told = told || e.object == bar;
    QVERIFY(told);
}

// The announcements a screen reader would speak (status messages), oldest first.
static QStringList announced(const AccessibleEvents& events)
{
    QStringList out;
    for (const auto& e : events.of(QAccessible::ObjectShow))
        if (e.role == QAccessible::Notification || e.role == QAccessible::AlertMessage)
            out << e.name;
    return out;
}

// The position of the last event of a type in the log, -1 when there is none.
static qsizetype lastOf(const AccessibleEvents& events, QAccessible::Event type)
{
    for (qsizetype i = events.events().size() - 1; i >= 0; --i)
        if (events.events()[i].type == type)
            return i;
    return -1;
}

void TestAccessibility::longWorkIsHeardOnceItEnds_data()
{
    QTest::addColumn<QString>("work");
    // Only the beginning is compared, as what follows may depend on the file. The numbers come
    // from the data used below: two entries in more.nrq, one row under the headings in in.csv,
    // three entries in List.
    QTest::addColumn<QString>("status"); // how the outcome begins
    QTest::newRow("save") << "save"
                          << "Saving changes in file";
    QTest::newRow("import a list") << "import list"
                                   << "2 program added";
    QTest::newRow("import through the column dialog") << "import csv"
                                                      << "1 program added";
    QTest::newRow("open") << "open"
                          << "3 program entries found";
}

// Runs a longer piece of work while the focus is in a field and checks what is heard. The order
// matters: a screen reader drops what it is saying when the focus moves, so the outcome must be
// the last event, after the focus has come back to a row of the list.
void TestAccessibility::longWorkIsHeardOnceItEnds()
{
    QFETCH(QString, work);
    QFETCH(QString, status);
    WindowFixture f;
    const QString path = f.listFile("l.nrq", List);
    TForm1& w = f.start({path});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The user is in a field of the entry panel, which the work empties.
    f.click(0);
    auto* company = f.child<QLineEdit>("EditCompany");
    company->setFocus();
    // Marks the list as changed, so that the save has something to write and the open has
    // something to ask about.
    w.document().markEdited();
    // Events left over from the set-up are handled before the log is made, so they do not count as
    // part of the work.
    QCoreApplication::processEvents();
    AccessibleEvents events;
    if (work == "save") {
        w.btnSaveClick();
    } else if (work == "import list") {
        f.prompts.openFiles.enqueue(f.listFile("more.nrq", "NRQ^delta~d^epsilon~e\xA8"));
        w.btnImportClick();
    } else if (work == "import csv") {
        f.prompts.openFiles.enqueue(f.listFile("in.csv", "Title;Key\r\nZed;k1\r\n"));
        // Stands in for the user of the column dialog: it makes the first column, headed Title,
        // fill Program and accepts. Any other dialog is rejected, so an unexpected one makes the
        // status check fail.
        f.prompts.dialogHandler = [&events](QDialog& d) {
            auto* dialog = qobject_cast<ColumnMapDialog*>(&d);
            if (!dialog)
                return int(QDialog::Rejected);
            QComboBox* first = dialog->columnBox(0);
            first->setCurrentIndex(first->findText("Program"));
            // What the import sends from here on; the dialog was heard as the user went.
            events.clear();
            return int(QDialog::Accepted);
        };
        w.btnImportClick();
    } else {
        // Queued for the question asked before the open; No lets the open go on without saving.
        f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No);
        w.OpenList(path);
    }
    QCoreApplication::processEvents();
    QVERIFY2(w.statusText().startsWith(status), qPrintable(w.statusText()));
    // Few enough for a screen reader to take in whole.
    QVERIFY2(events.events().size() < 50, qPrintable(QString::number(events.events().size())));
    // The outcome once, and last: after the focus has come back to the list's row.
    const QStringList said = announced(events);
    QCOMPARE(said, QStringList{w.statusText()});
    const qsizetype focus = lastOf(events, QAccessible::Focus);
    QVERIFY(focus >= 0);
    QCOMPARE(events.events()[focus].object.data(), f.list());
    QCOMPARE(int(events.events()[focus].role), int(QAccessible::Cell));
    // The show event is the last entry of the log, so neither a focus event nor any other can cut
    // the message short.
    QCOMPARE(lastOf(events, QAccessible::ObjectShow), events.events().size() - 1);
    QCOMPARE(QApplication::focusWidget(), f.list());
}

// Undo and redo change rows the user may not be looking at, so they say what was done by name.
// Each step must first report the row the user is on and then speak the message exactly once.
void TestAccessibility::undoAndRedoSayWhatTheyDid()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.click(f.rowOf("gamma"));
    f.list()->setFocus();
    QTest::keyClick(f.list(), Qt::Key_Delete);
    QCOMPARE(f.captions(), (QStringList{"Alpha", "beta"}));
    AccessibleEvents events;
    // Undo, redo and undo again: the third step shows that a change that was redone can be undone
    // under the same name, and leaves gamma back in the list for the check after the loop.
    const QList<std::pair<QKeySequence, QString>> steps{
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "Undid: Delete gamma"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Redid: Delete gamma"},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "Undid: Delete gamma"}};
    for (const auto& [keys, text] : steps) {
        // Cleared in each round, so the texts and positions compared belong to this step alone.
        events.clear();
        QTest::keySequence(f.list(), keys);
        QCoreApplication::processEvents();
        QCOMPARE(announced(events), QStringList{text});
        QCOMPARE(w.statusText(), text);
        // The row the user is on is told before.
        const qsizetype focus = lastOf(events, QAccessible::Focus);
        QVERIFY(focus >= 0);
        QCOMPARE(events.events()[focus].name, f.list()->currentIndex().data().toString());
        QVERIFY(focus < lastOf(events, QAccessible::ObjectShow));
    }
    QCOMPARE(f.captions(), (QStringList{"Alpha", "beta", "gamma"}));
    // Other changes by their names and counts.
    f.selectRows({0, 1});
    QTest::keyClick(f.list(), Qt::Key_Delete);
    events.clear();
    QTest::keySequence(f.list(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCoreApplication::processEvents();
    QCOMPARE(announced(events), QStringList{"Undid: Delete 2 entries"});
}

// After a delete the user should be on the row that moved up into the gap. Beta goes from the
// middle of Alpha, beta, gamma, so gamma must become current and selected and be told before the
// message about the delete.
void TestAccessibility::deleteReportsTheRowThatFollows()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.click(f.rowOf("beta"));
    f.list()->setFocus();
    AccessibleEvents events;
    QTest::keyClick(f.list(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    QCOMPARE(f.list()->currentIndex().data().toString(), QStringLiteral("gamma"));
    QVERIFY(f.list()->selectionModel()->isRowSelected(f.rowOf("gamma"), {}));
    const qsizetype focus = lastOf(events, QAccessible::Focus);
    QVERIFY(focus >= 0);
    QCOMPARE(events.events()[focus].name, QStringLiteral("gamma"));
    QVERIFY(focus < lastOf(events, QAccessible::ObjectShow));
    QCOMPARE(announced(events), QStringList{w.statusText()});
}

// Adds two entries in one go from the add dialog. The last one, Aardvark, sorts to the very top,
// so the test also shows that the row made current is found by entry and not by the place where it
// was added.
void TestAccessibility::addedEntryIsCurrent()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.list()->setFocus();
    QStringList names{"delta", "Aardvark"};
    // Called once for each name. The first call takes delta and, as a name is left, confirms with
    // BitBtnBounceClick(), after which the dialog is asked for again; the second takes Aardvark
    // and ends with OK. A third call would find the list of names empty.
    f.prompts.dialogHandler = [&](QDialog& d) {
        // What a dialog's own event loop would deliver meanwhile.
        QCoreApplication::processEvents();
        auto& dialog = static_cast<TForm3&>(d);
        dialog.setProgram(names.takeFirst());
        names.isEmpty() ? dialog.BitBtnOKClick() : dialog.BitBtnBounceClick();
        return dialog.result();
    };
    AccessibleEvents events;
    w.btnAddClick();
    QCoreApplication::processEvents();
    QCOMPARE(f.captions(), (QStringList{"Aardvark", "Alpha", "beta", "delta", "gamma"}));
    // The last one added is the row the user is on, selected and shown.
    EntryListView* view = f.list();
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view->selectionModel()->selectedRows().first().row(), 0);
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QStringLiteral("Aardvark"));
    QVERIFY(view->visualRect(view->currentIndex()).intersects(view->viewport()->rect()));
    // Each outcome once, after the row it made.
    QCOMPARE(announced(events), (QStringList{"Successfully added program delta to list.",
                                             "Successfully added program Aardvark to list."}));
    // The message for the second entry is the last event, so nothing that follows the add talks
    // over it.
    QCOMPARE(lastOf(events, QAccessible::ObjectShow), events.events().size() - 1);
}

// Combo boxes speak their choice in different ways. In the column dialog the name is the label and
// the choice together, and a change is told as a changed name. In the add dialog the OS box keeps
// its name and carries its text in the description.
void TestAccessibility::choicesSpeakTheirValue()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    f.prompts.openFiles.enqueue(f.listFile("in.csv", "Title;Key\r\nZed;k1\r\n"));
    QStringList heard;
    QStringList names;
    QStringList expected;
    QString described;
    // The checks on the dialog itself happen in here, while it exists. The results are gathered in
    // the lists outside and compared after the import returns, since a failed check would leave
    // only the lambda.
    f.prompts.columnsHandler = [&](CsvPreview& preview, const UserPrompts::StartMap& start) {
        ColumnMapDialog d(preview, start);
        ColumnMapDialog* dialog = &d;
        // It tells which file it reads.
        described = QAccessible::queryAccessibleInterface(dialog)->text(QAccessible::Description);
        QList<QComboBox*> boxes{dialog->separatorBox(), dialog->encodingBox()};
        for (qsizetype c = 0; c < dialog->columnCount(); ++c)
            boxes << dialog->columnBox(c);
        for (QComboBox* box : boxes)
            names << QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name);
        expected.clear();
        for (QComboBox* box : boxes)
            expected << box->accessibleName() + ": " + box->currentText();
        // A change of choice is told with the new one.
        dialog->show();
        AccessibleEvents events;
        QComboBox* separator = dialog->separatorBox();
        const auto heardOf = [&](QComboBox* box) {
            for (const auto& e : events.of(QAccessible::NameChanged))
                if (e.object == box)
                    heard << e.name;
        };
        // With a comma as the separator, the heading line "Title;Key" is one column, which is why
        // the box is later heard as "Column 1 (Title;Key)".
        separator->setCurrentIndex(separator->findData(int(',')));
        heardOf(separator);
        QCoreApplication::processEvents(); // the column boxes made anew are shown
        // Fetched after the change of separator, as the column boxes were made anew; the pointers
        // gathered in boxes before it must not be used for columns any more.
        QComboBox* first = dialog->columnBox(0);
        events.clear();
        first->setCurrentIndex(first->findText("Company"));
        heardOf(first);
        // An empty result means cancelled, so nothing is imported.
        return std::optional<ImportRequest>();
    };
    w.btnImportClick();
    QCOMPARE(names.size(), 4); // separator, encoding and two columns
    QCOMPARE(names, expected);
    QVERIFY2(described.contains("in.csv"), qPrintable(described));
    QCOMPARE(heard, (QStringList{"Separator: Comma (,)", "Column 1 (Title;Key) fills: Company"}));

    // The add dialog's OS box describes itself by its text, and a pick is told.
    TForm3 dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* os = dialog.findChild<QComboBox*>("ComboBoxOS");
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(os);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("OS"));
    os->setFocus();
    AccessibleEvents events;
    os->setCurrentIndex(2);
    QCOMPARE(iface->text(QAccessible::Description), os->itemText(2));
    // The new choice is said to the user who made it.
    QCOMPARE(announced(events), QStringList{os->itemText(2)});
    os->setEditText("Linux");
    QCOMPARE(iface->text(QAccessible::Description), QStringLiteral("Linux"));
}

// Search by keyboard alone: Return runs it, Down goes from the find box to the first result, and
// Esc comes back to the box without ending the search. The first result must also be shown in the
// entry panel, as if it had been clicked.
void TestAccessibility::findBoxAndResultsReachEachOther()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.showFindBox();
    auto* find = f.child<QComboBox>("ComboBox1");
    QCOMPARE(QApplication::focusWidget(), find);
    find->setEditText("a");
    QTest::keyClick(find, Qt::Key_Return);
    auto* results = f.child<EntryListView>("ListView2");
    QVERIFY(results->model()->rowCount() >= 2);
    // Down: the first result, chosen and shown.
    QTest::keyClick(find, Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), results);
    QCOMPARE(results->currentIndex().row(), 0);
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(),
             results->model()->index(0, 0).data().toString());
    // Esc: back in the box, still searching.
    QTest::keyClick(results, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), find);
    QVERIFY(w.SearchMode());
    // The path box says that only a picked path opens.
    QVERIFY(!QAccessible::queryAccessibleInterface(f.child<QWidget>("PathComboBox"))
                 ->text(QAccessible::Description)
                 .isEmpty());
}

// A user who opens the backup dialog should hear what it is about before pressing a key: the file,
// the number of versions and the first version. The backup is made up in memory; the test reads
// its details from the dialog and does not open the path.
void TestAccessibility::backupDialogIsReadOnOpening()
{
    ListBackups::Backup only;
    only.path = "/nowhere/l.nrq.1";
    only.date = QDateTime(QDate(2026, 12, 24), QTime(18, 30));
    only.size = 2048;
    only.entries = 12;
    BackupDialog dialog("/lists/l.nrq", {only});
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&dialog);
    const QString description = iface->text(QAccessible::Description);
    QVERIFY2(description.contains("/lists/l.nrq") && description.contains("1 version"),
             qPrintable(description));
    QTreeWidget* table = dialog.table();
    QCOMPARE(table->topLevelItem(0)->text(2), QStringLiteral("12 entries"));
    // The list says its first version as it takes the focus.
    const QString listDescription =
        QAccessible::queryAccessibleInterface(table)->text(QAccessible::Description);
    // The columns hold the details of the version, so the description must contain the text of all
    // three.
    for (int column = 0; column < 3; ++column)
        QVERIFY2(listDescription.contains(table->topLevelItem(0)->text(column)),
                 qPrintable(listDescription));
    // Its one version is told once the list has the focus.
    AccessibleEvents events;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), table);
    bool told = false;
    // The event must come from the table and carry the version's first column, so a report that
    // names only the table does not count.
    for (const auto& e : events.of(QAccessible::Focus))
        told = told || (e.object == table && e.name == table->topLevelItem(0)->text(0));
    QVERIFY(told);
    // The first version is chosen from the start, with no key pressed.
    QCOMPARE(dialog.chosenPath(), only.path);
}

// With a second column shown, the header is one widget with several sections, so its name must
// follow the section the arrow keys have reached. The test then sorts by that section, opens the
// header's menu from the keyboard and shows a column from it.
void TestAccessibility::headerSpeaksItsSectionsAndHasAMenu()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.child<QAction>("actionColumnCompany")->setChecked(true);
    QHeaderView* header = f.list()->header();
    header->setFocus();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(header);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Program"));
    QVERIFY(iface->text(QAccessible::Description).contains("A to Z"));
    AccessibleEvents events;
    QTest::keyClick(header, Qt::Key_Right);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Company"));
    // The rows are still sorted by Program at this point; moving to Company must not claim a sort
    // for it.
    QVERIFY(!iface->text(QAccessible::Description).contains("Sorted"));
    bool told = false;
    for (const auto& e : events.of(QAccessible::NameChanged))
        told = told || (e.object == header && e.name == "Company");
    QVERIFY(told);
    // Sorting says how the rows now stand.
    events.clear();
    QTest::keyClick(header, Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(announced(events), QStringList{"Sorted by Company, A to Z"});
    QVERIFY(iface->text(QAccessible::Description).contains("A to Z"));
    QTest::keyClick(header, Qt::Key_Space);
    QCoreApplication::processEvents();
    QCOMPARE(w.statusText(), QStringLiteral("Sorted by Company, Z to A"));
    // Shift+F10 and the Menu key open the header's menu.
    auto* menu = header->findChild<QMenu*>("HeaderMenu");
    QVERIFY(menu);
    // Both keys must open the menu. It is given time to appear and closed again, so that the
    // second key is not answered by the menu left by the first.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::SHIFT | Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        QTest::keyClick(header, key.key(), key.keyboardModifiers());
        QTRY_VERIFY(menu->isVisible());
        menu->close();
    }
    // An item toggled there is its menu's own, and the View menu's item stays its own.
    QAction* os = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "OS")
            os = a;
    QVERIFY(os);
    // Triggering the item in the header's menu must also check the action of the View menu and
    // show the section; sections 0, 1 and 2 are Program, Company and OS.
    os->trigger();
    QVERIFY(f.child<QAction>("actionColumnOS")->isChecked());
    QVERIFY(!header->isSectionHidden(2));
    auto* columns = f.child<QMenu>("ColumnsMenu");
    // Both menus have an OS item, and each must have its own accessible object: a shared one could
    // name only one of the menus as its parent, and a tool would lose its place in the other.
    for (QMenu* m : {menu, columns}) {
        QAccessibleInterface* menuIface = QAccessible::queryAccessibleInterface(m);
        bool found = false;
        for (int i = 0; i < menuIface->childCount(); ++i) {
            QAccessibleInterface* item = menuIface->child(i);
            if (item->text(QAccessible::Name) != "OS")
                continue;
            found = true;
            QCOMPARE(item->parent(), menuIface);
            QVERIFY(item->state().checked);
        }
        QVERIFY2(found, qPrintable(m->objectName()));
    }
}

// Pressing Apply disables the button that has the focus, and Qt then moves the focus on. It must
// land within the entry panel, or a keyboard user would be thrown out of the entry they are
// editing.
void TestAccessibility::applyKeepsTheFocusInThePanel()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.click(0);
    auto* company = f.child<QLineEdit>("EditCompany");
    company->setFocus();
    company->insert("x");
    // insert() changes the text without any key event, so a key that types nothing is sent after
    // it to give the box a press and a release.
    QTest::keyClick(company, Qt::Key_Shift);
    auto* apply = f.child<QPushButton>("BitBtnApply");
    QVERIFY(apply->isEnabled());
    apply->setFocus();
    QTest::keyClick(apply, Qt::Key_Space);
    QVERIFY(!apply->isEnabled());
    QVERIFY(f.child<QWidget>("PanelProgram")->isAncestorOf(QApplication::focusWidget()));
}

// Makes the application object and runs the tests. The class is declared in a .cpp file, so its
// moc file has to be included below; without it the program would not link.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"

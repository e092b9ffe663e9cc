/*
 * Checks the main window from its first showing on: toolbar, labels, names for screen readers, tab
 * order, the choice of the list to open, the title, and opening or creating lists. f.make() builds
 * the window without opening a list, and FormActivate() or the first show then makes the choice
 * once; f.start() gives a window that has already made it. File dialogs and questions are answered
 * from queues in f.prompts, filled before the action that needs them. NamedControls serves two
 * tests, so a control added there is checked for its name and for being unlike the others.
 */
#include "dialogs/TForm3.h"
#include "support/LayoutChecks.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProgressBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using Answer = UserPrompts::Answer;

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void toolbarButtonsAreNamedAndHaveKeys();
    void toolbarButtonRunsItsAction_data();
    void toolbarButtonRunsItsAction();
    void windowAndFieldLabels();
    void accessibleNames_data();
    void accessibleNames();
    void accessibleNamesTellControlsApart();
    void entryPanelTabOrder();
    void busyWindowTakesNoToolbarAction();
    void startupChoice_data();
    void startupChoice();
    void startsOnFirstShowWithoutActivation();
    void titleNamesListAndChanges_data();
    void titleNamesListAndChanges();
    void openShowsSortedNamesAndCount();
    void wrongIdentifierIsReported();
    void newListNumbering_data();
    void newListNumbering();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void loadOfVanishedFile();
    void pickingAMissingPathDoesNothing();
    void openFailureNamesFileAndKeepsWindowUsable();
};

// The file order zebra, Apple, mango differs from the sorted order Apple, mango, zebra, so a test
// can tell whether it sees the file's order or the shown one.
const QByteArray ThreeEntries("NRQ^zebra~1~c~o~v^Apple~2~c~o~v^mango~3\xA8");

// A reader's name for a text: without the shortcut mark and a closing colon.
static QString spoken(QString text)
{
    // A text such as "&Name:" becomes "Name".
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Every button of the toolbar shows a caption under its picture, explains itself in a
// tooltip, is named for screen readers as it is shown, and has a key of its own.
void TestStartup::toolbarButtonsAreNamedAndHaveKeys()
{
    WindowFixture f;
    f.make();
    auto* bar = f.child<QToolBar>("ToolBar1");
    QList<QKeySequence> keys;
    int buttons = 0;
    for (QAction* a : bar->actions()) {
        // Separators and other widgets on the bar give no tool button and are skipped.
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        if (a->isSeparator() || !b)
            continue;
        // Counted so that a bar without a single button fails at the end, where the loop alone
        // would pass without checking anything.
        ++buttons;
        const QString name = a->objectName();
        // With the action as its default action, the button takes text, icon, tooltip and enabled
        // state from it, and a click and the shortcut trigger the same thing.
        QCOMPARE(b->defaultAction(), a);
        QVERIFY2(!b->text().isEmpty(), qPrintable(name));
        QVERIFY2(!b->toolTip().isEmpty(), qPrintable(name));
        QVERIFY2(!b->icon().isNull(), qPrintable(name));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b);
        QVERIFY(face);
        QCOMPARE(face->text(QAccessible::Name), spoken(b->text()));
        QVERIFY2(!a->shortcut().isEmpty(), qPrintable(name));
        // Qt treats a shortcut held by two actions of one window as ambiguous and triggers
        // neither, so a repeated key would disable both.
        QVERIFY2(!keys.contains(a->shortcut()), qPrintable(name));
        keys << a->shortcut();
    }
    QVERIFY(buttons > 0);
}

void TestStartup::toolbarButtonRunsItsAction_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("byKey"); // its shortcut, else a click on the button
    // Each name gives two rows, 18 in all. A name added here also needs a branch at the end of the
    // test, or its rows fail.
    for (const char* name : {"btnNew", "btnLoad", "btnSave", "btnSaveAs", "btnAdd", "btnImport",
                             "btnExport", "btnSearch", "btnAbout"}) {
        QTest::addRow("%s clicked", name) << name << false;
        QTest::addRow("%s by key", name) << name << true;
    }
}

// One press of a toolbar button, by the mouse or by its key, does what the user asked
// for, seen in the window and in the files.
void TestStartup::toolbarButtonRunsItsAction()
{
    QFETCH(QString, name);
    QFETCH(bool, byKey);
    WindowFixture f;
    const QString list = f.listFile("three.nrq", ThreeEntries);
    const QString other = f.listFile("other.nrq", "NRQ^other~1\xA8");
    const QString written = f.dir.file(name == "btnExport" ? "out.csv" : "copy.nrq");
    TForm1& w = f.start({list});
    // Has to be queued before the press, because the file dialog takes its answer while the action
    // runs.
    if (name == "btnLoad" || name == "btnImport")
        f.prompts.openFiles.enqueue(other);
    if (name == "btnSaveAs" || name == "btnExport")
        f.prompts.saveFiles.enqueue(written);
    // Makes the later check that the document is no longer edited mean something: a list just
    // opened would pass it without being saved.
    if (name == "btnSave")
        w.document().markEdited();
    if (name == "btnAdd") {
        // Plays the user in the Add dialog: enters a name, presses OK and hands back the result.
        // The cast relies on the Add action opening a TForm3, so the handler is set for btnAdd
        // alone.
        f.prompts.dialogHandler = [](QDialog& d) {
            auto& dialog = static_cast<TForm3&>(d);
            dialog.setProgram(QStringLiteral("added"));
            dialog.BitBtnOKClick();
            return dialog.result();
        };
    }

    auto* button = f.child<QToolButton>(qPrintable(name));
    if (byKey) {
        // Shortcuts reach an action only in an active window, so this path shows the window and
        // waits. The focus goes to the list so that no edit field takes the keys. The mouse click
        // is sent straight to the button and needs none of this.
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        f.list()->setFocus();
        QTest::keySequence(&w, button->defaultAction()->shortcut());
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }

    const ListDocument& doc = w.document();
    if (name == "btnNew") {
        QVERIFY(doc.Untitled());
        QVERIFY(f.captions().isEmpty());
    } else if (name == "btnLoad") {
        // Load replaces the three entries by the one in the other file, whereas Import below adds
        // it to them, giving 3 + 1 = 4.
        QCOMPARE(doc.CurrentPath(), other);
        QCOMPARE(f.captions(), QStringList{"other"});
    } else if (name == "btnSave") {
        // The list is written in the order shown.
        QVERIFY(!doc.Edited());
        QCOMPARE(TempDir::read(list), QByteArray("NRQ^Apple~2~c~o~v^mango~3^zebra~1~c~o~v\xA8"));
    } else if (name == "btnSaveAs") {
        QCOMPARE(doc.CurrentPath(), written);
        QVERIFY(QFileInfo::exists(written));
    } else if (name == "btnAdd") {
        QVERIFY(f.captions().contains("added"));
    } else if (name == "btnImport") {
        QVERIFY(f.captions().contains("other"));
        QCOMPARE(f.captions().size(), 4);
    } else if (name == "btnExport") {
        QVERIFY(TempDir::read(written).contains("zebra"));
    } else if (name == "btnSearch") {
        QVERIFY(w.SearchMode());
        QVERIFY(f.child<QWidget>("Panel3")->isVisibleTo(&w));
    } else if (name == "btnAbout") {
        QVERIFY(w.aboutShown());
        QVERIFY(f.child<QWidget>("AboutPanel")->isVisibleTo(&w));
    } else {
        // Reached by a name in the data table without a branch here, which would otherwise pass
        // unchecked.
        QFAIL("no check for this button");
    }
    QVERIFY2(f.prompts.texts(FakePrompts::Kind::Error).isEmpty(),
             qPrintable(f.prompts.texts(FakePrompts::Kind::Error).join('\n')));
}

void TestStartup::windowAndFieldLabels()
{
    WindowFixture f;
    // No list is opened yet, so the title is the bare program name and version.
    TForm1& w = f.make();
    QCOMPARE(w.windowTitle(), QStringLiteral("Numira v" NUMIRA_TEST_VERSION));
    QVERIFY(f.child<QLineEdit>("EditProgram")->isReadOnly());
    // Shown, the window fits the screen and shows the list and the entry panel whole,
    // each field with its label beside it.
    w.show();
    settleLayout(&w);
    // frameGeometry() includes the title bar and borders, and availableGeometry() leaves out
    // panels and docks of the desktop, so the whole window is reachable.
    QVERIFY(w.screen()->availableGeometry().contains(w.frameGeometry()));
    const QStringList faults = layoutFaults(&w, {"ListView1", "PanelProgram"});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    const QStringList fields{"EditProgram", "MemoSerial", "EditCompany", "EditOS", "EditVersion"};
    auto* panel = f.child<QWidget>("PanelProgram");
    for (const QString& name : fields) {
        auto* field = panel->findChild<QWidget*>(name);
        QVERIFY2(field, qPrintable(name));
        // A label knows its buddy but a field does not know its label, so the labels of the panel
        // are searched for the one that points to this field.
        QLabel* label = nullptr;
        for (QLabel* l : panel->findChildren<QLabel*>())
            if (l->buddy() == field)
                label = l;
        QVERIFY2(label, qPrintable(name));
        const QString fault = labelBesideFault(label, field);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    QCOMPARE(f.list()->model()->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Program"));
    // One column, the list's whole width.
    QCOMPARE(f.list()->header()->sectionSize(0), f.list()->viewport()->width());
    QCOMPARE(f.list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Search controls, results and About start out hidden. isVisibleTo() asks about each widget
    // itself, apart from whether the window is on screen.
    QVERIFY(!f.child<QWidget>("Panel3")->isVisibleTo(&w));
    QVERIFY(!f.child<QWidget>("ListView2")->isVisibleTo(&w));
    QVERIFY(!f.child<QWidget>("AboutPanel")->isVisibleTo(&w));
}

// The controls a screen reader names, and how each name must read: as its label
// beside it ("label"), as the text it shows ("shown"), or a name of its own that stays
// whatever the control holds ("own").
static const char* const NamedControls[][2] = {
    {"btnNew", "shown"},      {"btnSaveAs", "shown"},   {"btnAbout", "shown"},
    {"PathComboBox", "own"},  {"ComboBox1", "label"},   {"SpeedButton1", "own"},
    {"ListView1", "own"},     {"ListView2", "own"},     {"EditProgram", "label"},
    {"MemoSerial", "label"},  {"EditCompany", "label"}, {"EditOS", "label"},
    {"EditVersion", "label"}, {"BitBtnApply", "shown"}, {"BitBtnUndo", "shown"},
    {"UrlLabel", "own"},
};

void TestStartup::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    // The control's name also serves as the row's name, so a failure says which control it is
    // about.
    for (const auto& row : NamedControls)
        QTest::newRow(row[0]) << row[0] << row[1];
}

// What a screen reader hears for each control.
void TestStartup::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    WindowFixture f;
    f.make();
    QWidget* w = f.child<QWidget>(qPrintable(name));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    QVERIFY(face);
    // Kept for the checks below: a name of its own must still be the same after the control's
    // content has changed.
    const QString heard = face->text(QAccessible::Name);
    QVERIFY(!heard.isEmpty());
    if (kind == "label") {
        QLabel* label = nullptr;
        for (QLabel* l : f.form->findChildren<QLabel*>())
            if (l->buddy() == w)
                label = l;
        QVERIFY(label);
        QCOMPARE(heard, spoken(label->text()));
    } else if (kind == "shown") {
        auto* button = qobject_cast<QAbstractButton*>(w);
        QVERIFY(button);
        QCOMPARE(heard, spoken(button->text()));
    } else if (auto* box = qobject_cast<QComboBox*>(w)) {
        // Puts the same text in as an item and as the edit text, then asks for the name again: it
        // must neither change nor be that text. The two lists and SpeedButton1 reach neither this
        // branch nor the next, so for them a name that is not empty is enough.
        box->addItem(QStringLiteral("held text"));
        box->setEditText(QStringLiteral("held text"));
        QCOMPARE(face->text(QAccessible::Name), heard);
        QVERIFY(heard != box->currentText());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        QVERIFY(heard != label->text()); // a link is named for where it leads, not its address
    }
}

// No two controls sound the same to a screen reader.
void TestStartup::accessibleNamesTellControlsApart()
{
    WindowFixture f;
    f.make();
    QStringList heard;
    for (const auto& row : NamedControls) {
        const QString name = QAccessible::queryAccessibleInterface(f.child<QWidget>(row[0]))
                                 ->text(QAccessible::Name);
        // Names collected so far are compared with the new one before it is added, so each pair is
        // covered once.
        QVERIFY2(!heard.contains(name), qPrintable(name));
        heard << name;
    }
}

void TestStartup::entryPanelTabOrder()
{
    WindowFixture f;
    f.make();
    const QStringList expected{"EditProgram", "MemoSerial",  "CopySerial", "EditCompany",
                               "EditOS",      "EditVersion", "BitBtnUndo", "BitBtnApply"};
    QStringList order;
    QWidget* w = f.child<QWidget>("EditProgram");
    // The focus chain is a ring of all widgets in the window, also those that Tab passes over, so
    // the focus policy picks out the real stops. The walk starts at the program field, counts it
    // too, and ends after eight stops.
    while (order.size() < expected.size()) {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(order, expected);
}

// An open or import lets events through; no toolbar action may start meanwhile,
// by its button or by its shortcut, and all of them work again afterwards.
void TestStartup::busyWindowTakesNoToolbarAction()
{
    WindowFixture f;
    TForm1& w = f.start();
    w.show();
    // Without an active window the shortcuts would do nothing anyway, and the count of 0 below
    // would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* bar = f.child<QToolBar>("ToolBar1");
    const QList<QAction*> actions = bar->actions();
    QVERIFY(!actions.isEmpty());
    int triggered = 0;
    // Counts triggers on the actions themselves, so a press by mouse and one by key are both seen,
    // whatever the action does afterwards.
    for (QAction* a : actions)
        connect(a, &QAction::triggered, &w, [&] { ++triggered; });
    const auto pressAll = [&] {
        for (QAction* a : actions) {
            if (!a->shortcut().isEmpty())
                QTest::keySequence(&w, a->shortcut());
            // A button that the bar hides, for lack of room for example, is left out; its shortcut
            // has been pressed already.
            if (QWidget* button = bar->widgetForAction(a); button && a->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    w.BeginBusy();
    pressAll();
    QCOMPARE(triggered, 0);
    // An empty list means that no file dialog was asked for either.
    QVERIFY(f.prompts.fileFilters.isEmpty());
    QVERIFY(!w.SearchMode());
    w.EndBusy();
    QVERIFY(!w.isBusy());
    QTest::mouseClick(bar->widgetForAction(f.child<QAction>("btnSearch")), Qt::LeftButton);
    QVERIFY(w.SearchMode());
    // Exactly 1: the click after EndBusy() works, and the presses made while the window was busy
    // were dropped, not kept and run later.
    QCOMPARE(triggered, 1);
}

// The rows follow the order of choice: argument, last file, default list, new list. Each row
// leaves out one more of the sources, and "LAST" in the last column stands for the last file.
void TestStartup::startupChoice_data()
{
    QTest::addColumn<QString>("argument"); // "LIST" stands for the list file, "" for none
    QTest::addColumn<bool>("lastFileSet");
    QTest::addColumn<bool>("defaultListExists");
    QTest::addColumn<QString>("opened"); // "LIST", "DEFAULT", "NEW" or "" (nothing)
    QTest::newRow("argument naming a list wins") << "LIST" << true << true << "LIST";
    // A wrong argument does not fall back to the last file or the default list, although both
    // exist here.
    QTest::newRow("argument naming no file opens nothing") << "missing.nrq" << true << true << "";
    QTest::newRow("last file used") << "" << true << true << "LAST";
    QTest::newRow("default list beside the program") << "" << false << true << "DEFAULT";
    QTest::newRow("otherwise a new list") << "" << false << false << "NEW";
}

void TestStartup::startupChoice()
{
    QFETCH(QString, argument);
    QFETCH(bool, lastFileSet);
    QFETCH(bool, defaultListExists);
    QFETCH(QString, opened);
    WindowFixture f;
    const QString list = f.listFile("list.nrq", "NRQ^fromArgument~1\xA8");
    const QString last = f.listFile("last.nrq", "NRQ^fromLast~1\xA8");
    const QString defaultList = f.programDir() + "/Numira.nrq";
    if (defaultListExists)
        f.dir.write("prog/Numira.nrq", "NRQ^fromDefault~1\xA8");
    QStringList args;
    if (argument == "LIST")
        args << list;
    else if (!argument.isEmpty())
        args << f.dir.file(argument);
    // make() and not start(), as the path box has to be filled before FormActivate() makes the
    // choice. Its text plays the part of the last file stored in the settings.
    TForm1& w = f.make(args);
    auto* pathBox = f.child<QComboBox>("PathComboBox");
    if (lastFileSet) {
        pathBox->insertItem(0, last);
        pathBox->setEditText(last);
    }
    w.FormActivate();
    ListDocument& doc = w.document();
    if (opened.isEmpty()) {
        QVERIFY(!doc.FileOpen());
        QVERIFY(f.captions().isEmpty());
        QCOMPARE(pathBox->currentText(), lastFileSet ? last : QString());
    } else if (opened == "NEW") {
        // Nothing in the program folder uses a number yet, so the first new list gets 1.
        QCOMPARE(doc.CurrentPath(), f.programDir() + "/NewFile1.nrq");
        QVERIFY(doc.Untitled());
        QCOMPARE(pathBox->currentText(), doc.CurrentPath());
    } else {
        const QString expected = opened == "LIST" ? list : opened == "LAST" ? last : defaultList;
        QCOMPARE(doc.CurrentPath(), expected);
        // Each of the three possible lists holds a single entry, so the path tells which one was
        // opened and the count tells that it was read.
        QCOMPARE(f.captions().size(), 1);
        if (opened == "DEFAULT") {
            // The default list was in neither the box nor the arguments, so opening it adds it to
            // the box as the first item.
            QCOMPARE(pathBox->itemText(0), defaultList);
            QCOMPARE(pathBox->currentText(), defaultList);
        } else {
            // The path box keeps its own text.
            QCOMPARE(pathBox->currentText(), lastFileSet ? last : QString());
        }
    }
    // Activation chooses only once.
    w.FormActivate();
    // In the row that opened nothing, a second choice would show here as an open list.
    QCOMPARE(doc.FileOpen(), !opened.isEmpty());
}

// Without a window manager, or on a desktop that keeps new windows from taking the
// focus, the window is never activated: the list opens all the same, once.
void TestStartup::startsOnFirstShowWithoutActivation()
{
    WindowFixture f;
    const QString list = f.listFile("three.nrq", ThreeEntries);
    TForm1& w = f.make({list});
    // Asks the desktop not to activate the window, which leaves the first show as the only cause
    // for opening the list.
    w.setAttribute(Qt::WA_ShowWithoutActivating);
    w.show();
    QVERIFY(!w.document().FileOpen()); // queued: the window shows first
    // Only the window's own queued calls run here, no activation.
    QVERIFY(!w.isActiveWindow());
    // Delivers the queued calls of this window and no other events, so an activation arriving from
    // the desktop cannot open the list in its place.
    QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
    QCOMPARE(w.document().CurrentPath(), list);
    // Three entries, as in the file: the list was not read twice.
    QCOMPARE(f.captions().size(), 3);
    // Shown again or activated later: no second choice.
    w.document().markEdited();
    w.hide();
    w.show();
    QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
    w.FormActivate();
    QVERIFY(f.prompts.messages.isEmpty());
    // With the edit mark set, opening again would have asked about the changes or cleared the
    // mark. No message and a mark still set show that neither happened.
    QVERIFY(w.document().Edited());
}

void TestStartup::titleNamesListAndChanges_data()
{
    QTest::addColumn<QString>("file");   // empty: no list is open
    QTest::addColumn<QString>("change"); // "edited", "typed", "saved" or nothing
    QTest::addColumn<QString>("shown");
    // The dash is followed by program name and version; the star for unsaved changes belongs right
    // after the file name, before this part.
    const QString app = QStringLiteral(" \u2014 Numira v" NUMIRA_TEST_VERSION);
    QTest::newRow("no list") << ""
                             << ""
                             << "Numira v" NUMIRA_TEST_VERSION;
    QTest::newRow("list as opened") << "real.nrq"
                                    << ""
                                    << "real.nrq" + app;
    QTest::newRow("unsaved changes") << "real.nrq"
                                     << "edited"
                                     << "real.nrq*" + app;
    QTest::newRow("unapplied typing") << "real.nrq"
                                      << "typed"
                                      << "real.nrq*" + app;
    QTest::newRow("saved again") << "real.nrq"
                                 << "saved"
                                 << "real.nrq" + app;
    // Qt replaces [*] in a window title by the star for changes, or by nothing. A file name that
    // holds these characters has to be escaped, so that it is shown as it is and the star still
    // follows it.
    QTest::newRow("a name holding the mark") << "a[*].nrq"
                                             << "edited"
                                             << "a[*].nrq*" + app;
}

void TestStartup::titleNamesListAndChanges()
{
    QFETCH(QString, file);
    QFETCH(QString, change);
    QFETCH(QString, shown);
    WindowFixture f;
    // For the row without a list the window is given a missing path, which opens nothing and,
    // unlike no argument at all, does not end in a new list.
    const QString list = f.listFile(file.isEmpty() ? "x.nrq" : file, ThreeEntries);
    TForm1& w = f.start({file.isEmpty() ? f.dir.file("missing.nrq") : list});
    w.winId(); // the window the desktop sees, with the title it is given
    if (change == "edited" || change == "saved")
        w.document().markEdited();
    if (change == "typed") {
        f.click(0);
        // Typed but not applied: the document has no change yet, and the title must show the star
        // all the same.
        QTest::keyClicks(f.child<QLineEdit>("EditCompany"), "x");
    }
    if (change == "saved")
        w.btnSaveClick();
    // The native window's title has the star already filled in, while windowTitle() would return
    // the text with its placeholder.
    QCOMPARE(w.windowHandle()->title(), shown);
    QCOMPARE(w.windowFilePath(), file.isEmpty() ? QString() : list);
    QCOMPARE(w.isWindowModified(), change == "edited" || change == "typed");
}

void TestStartup::openShowsSortedNamesAndCount()
{
    WindowFixture f;
    const QString list = f.listFile("three.nrq", ThreeEntries);
    TForm1& w = f.start({list});
    QCOMPARE(f.captions(), (QStringList{"Apple", "mango", "zebra"}));
    QCOMPARE(w.statusText(), "3 program entries found in " + list);
    // The bar ends full even though the file is tiny.
    QCOMPARE(f.child<QProgressBar>("ProgressBar1")->value(), 100);
    // The working copy lies in the program folder, not beside the list, and adds .rev to the
    // list's full name.
    QCOMPARE(w.document().WorkPath(), f.programDir() + "/three.nrq.rev");
    // The copy equals the file byte for byte: sorting concerns the view and does not rewrite the
    // entries on opening.
    QCOMPARE(TempDir::read(w.document().WorkPath()), ThreeEntries);
    QVERIFY(!w.isBusy());
    QVERIFY(f.child<QToolBar>("ToolBar1")->isEnabled());
    // mango stands last in the file; the last name shown would be zebra.
    QCOMPARE(w.handOver().EntryProgram, QByteArray("mango")); // the last name read
}

void TestStartup::wrongIdentifierIsReported()
{
    WindowFixture f;
    // The identifier is compared with regard to case, so nrq is refused although the rest has the
    // form of a list.
    const QString list = f.listFile("bad.nrq", "nrq^a~1\xA8");
    TForm1& w = f.start({list});
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Information),
             QStringList{"Identifier nrq is no NRQ file!"});
    QVERIFY(f.captions().isEmpty());
    QVERIFY(!w.document().FileOpen());
    QCOMPARE(w.statusText(), "Error loading file - not NRQ file format");
}

void TestStartup::newListNumbering_data()
{
    QTest::addColumn<bool>("copyHeld");
    QTest::addColumn<int>("number");
    QTest::newRow("working copy held by another window") << true << 3;
    // Nobody holds it: the start sweeps it away and its number is free.
    QTest::newRow("working copy left over") << false << 2;
}

void TestStartup::newListNumbering()
{
    QFETCH(bool, copyHeld);
    QFETCH(int, number);
    WindowFixture f;
    // Number 1 is taken by a list and number 2 by a working copy, so the result depends on whether
    // that copy is still in use.
    f.dir.write("prog/NewFile1.nrq", "NRQ\xA8");
    f.dir.write("prog/NewFile2.nrq.rev", "NRQ^held~1\xA8");
    QLockFile held(f.programDir() + "/NewFile2.nrq.rev.lock");
    if (copyHeld)
        QVERIFY(held.tryLock(0));
    TForm1& w = f.start();
    const QString expected = f.programDir() + QStringLiteral("/NewFile%1.nrq").arg(number);
    // The sweep at the start must not touch a copy whose lock is held, or the other window would
    // lose its work.
    if (copyHeld)
        QCOMPARE(TempDir::read(f.programDir() + "/NewFile2.nrq.rev"), QByteArray("NRQ^held~1\xA8"));
    QCOMPARE(w.document().CurrentPath(), expected);
    QCOMPARE(w.statusText(), "Created new file " + expected);
    QCOMPARE(f.child<QComboBox>("PathComboBox")->currentText(), expected);
    // The path is shown as text, but a list that is not yet saved gets no item in the history.
    QCOMPARE(f.child<QComboBox>("PathComboBox")->count(), 0);
    QCOMPARE(TempDir::read(expected + ".rev"), QByteArray("NRQ\xA8"));
}

void TestStartup::unsavedChangesQuestion_data()
{
    QTest::addColumn<bool>("viaNew");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("open, No drops the changes") << false << int(Answer::No) << true;
    QTest::newRow("open, Cancel keeps everything") << false << int(Answer::Cancel) << false;
    QTest::newRow("New, No drops the changes") << true << int(Answer::No) << true;
    QTest::newRow("New, Cancel keeps everything") << true << int(Answer::Cancel) << false;
}

void TestStartup::unsavedChangesQuestion()
{
    QFETCH(bool, viaNew);
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    WindowFixture f;
    const QString first = f.listFile("first.nrq", ThreeEntries);
    const QString second = f.listFile("second.nrq", "NRQ^other~1\xA8");
    TForm1& w = f.start({first});
    w.document().markEdited();
    // The same question guards both ways of replacing the list, so New and Load go through the
    // same checks below.
    f.prompts.yesNoCancelAnswers.enqueue(Answer(answer));
    if (viaNew) {
        w.btnNewClick();
    } else {
        f.prompts.openFiles.enqueue(second);
        w.btnLoadClick();
    }
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question),
             QStringList{first + " has been edited.\nSave changes?"});
    if (replaced) {
        QVERIFY(!w.document().Edited());
        QCOMPARE(w.document().CurrentPath(), viaNew ? f.programDir() + "/NewFile1.nrq" : second);
        // The working copy of the list left behind is removed along with the dropped changes,
        // without waiting for the window to close.
        QVERIFY(!QFileInfo::exists(f.programDir() + "/first.nrq.rev"));
    } else {
        QVERIFY(w.document().Edited());
        QCOMPARE(w.document().CurrentPath(), first);
        QCOMPARE(f.captions().size(), 3);
        QVERIFY(w.document().FileOpen());
    }
    // No row answers Yes, so the user's file must be untouched in all four.
    QCOMPARE(TempDir::read(first), ThreeEntries);
}

void TestStartup::loadOfVanishedFile()
{
    WindowFixture f;
    TForm1& w = f.start();
    // Only a path is formed and no file is written, as if the file had vanished after it was
    // picked.
    const QString gone = f.dir.file("gone.nrq");
    f.prompts.openFiles.enqueue(gone);
    w.btnLoadClick();
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Error), QStringList{"Couldn't find file " + gone});
    // The path stays in the box although nothing was opened, so the user can see or correct it.
    QCOMPARE(f.child<QComboBox>("PathComboBox")->currentText(), gone);
}

void TestStartup::pickingAMissingPathDoesNothing()
{
    WindowFixture f;
    TForm1& w = f.start();
    const QString before = w.document().CurrentPath();
    auto* box = f.child<QComboBox>("PathComboBox");
    box->insertItem(0, f.dir.file("gone.nrq"));
    // Changes the box alone; PathComboBoxClick() stands for the user's pick. A missing path is
    // passed over in silence here, while Load reports it.
    box->setCurrentIndex(0);
    w.PathComboBoxClick();
    QCOMPARE(w.document().CurrentPath(), before);
    QVERIFY(f.prompts.messages.isEmpty());
    // A path that exists opens.
    const QString list = f.listFile("here.nrq", ThreeEntries);
    box->insertItem(0, list);
    box->setCurrentIndex(0);
    w.PathComboBoxClick();
    QCOMPARE(w.document().CurrentPath(), list);
}

void TestStartup::openFailureNamesFileAndKeepsWindowUsable()
{
    WindowFixture f;
    const QString list = f.listFile("blocked.nrq", ThreeEntries);
    // A folder where the working copy should go makes the copy fail.
    QDir().mkpath(f.programDir() + "/blocked.nrq.rev");
    TForm1& w = f.start({list});
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(list), qPrintable(errors[0]));
    // A failure part-way through opening has to end the busy state as well; otherwise the toolbar
    // would stay locked and close requests would be put off.
    QVERIFY(!w.isBusy());
    QVERIFY(f.child<QToolBar>("ToolBar1")->isEnabled());
    QVERIFY(f.list()->isEnabled());
    QVERIFY(w.statusText().contains(list));
    // The window goes on working.
    w.btnNewClick();
    // A new list opens, so the failed one left nothing behind that blocks the next.
    QVERIFY(w.document().FileOpen());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"

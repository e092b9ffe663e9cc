/*
 * Drives the main window through WindowFixture with malformed lists, odd paths, refused writes and
 * clicks at a bad moment, then checks what is left on disk and on screen. A test queues its
 * answers in f.prompts before it triggers an action, because the window asks its questions and
 * reports its errors there while the action runs. FileSizeLimit makes writes fail inside a block,
 * and the bytes on disk are compared after the block has ended. Opening a list makes a working
 * copy named after it with .rev added, so that copy is checked as well as the list and the
 * settings.
 */
#include "support/FileSizeLimit.h"
#include "support/WindowFixture.h"

#include "app/AppEnvironment.h"
#include "app/EntryPanel.h"
#include "dialogs/TForm3.h"
#include "storage/ListDocument.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The window against hostile files and a failing machine: no file, fault or click loses
// or corrupts a list.
class TestReliability : public QObject
{
    Q_OBJECT
private slots:
    void refusedFileIsNeverWrittenOver();
    void longFieldIsAppliedWhole();
    void resultListIsDisabledWhileBusy();
    void notARegularFile_data();
    void notARegularFile();
    void commandLinePathThatNamesNothing();
    void openCanBeCancelled_data();
    void openCanBeCancelled();
    void faultKeepsTheOpenList_data();
    void faultKeepsTheOpenList();
    void settingsWriteFailsOnClose();
    void sessionWritesOnlyInItsFolders_data();
    void sessionWritesOnlyInItsFolders();
    void filesAreOwnerOnly();
    void extraFieldsStayFieldsOnApply_data();
    void extraFieldsStayFieldsOnApply();
    void fieldTooLongIsShownCutAndNotApplied();
};

namespace {
// An entry starts with ^, its fields are split by ~ and the byte A8 ends the list. The first entry
// reads: program alpha, serial a1, company Maker, system Linux, version 1. The names are already
// in sorted order, so row 0 is alpha and row 1 is beta in the window as in the file.
const QByteArray TwoEntries = "NRQ^alpha~a1~Maker~Linux~1^beta~b1~Co~Win~2\xA8";

QStringList filesUnder(const QString& folder)
{
    QStringList out;
    // Hidden and System take in dot files and, on Unix, FIFOs and broken links. Without them a
    // temporary file left under a dot name would go unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and callers compare whole lists.
    out.sort();
    return out;
}

// Every file under folder with its bytes.
QMap<QString, QByteArray> contentsUnder(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& file : filesUnder(folder))
        out.insert(file, TempDir::read(folder + '/' + file));
    return out;
}

// Shows row `row` of the entry list and applies a new company: an unsaved change.
void applyCompany(WindowFixture& f, int row, const QString& company)
{
    // The click has to come first: it fills the edit boxes from the row and would overwrite a
    // company typed before it.
    f.click(row);
    f.child<QLineEdit>("EditCompany")->setText(company);
    f.form->BitBtnApplyClick();
}
} // namespace

void TestReliability::refusedFileIsNeverWrittenOver()
{
    // A refused load must leave no list open, so that a later add or save has no path to write to.
    // Were the refused path kept, Save would replace hello with list data.
    WindowFixture f;
    TForm1& w = f.start();
    const QString text = f.listFile("x.nrq", "hello");
    f.prompts.openFiles.enqueue(text);
    w.btnLoadClick();
    // The first three bytes count as the identifier, so hello is refused as hel.
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Information),
             QStringList{"Identifier hel is no NRQ file!"});
    QVERIFY(!w.document().FileOpen());

    f.prompts.dialogHandler = [](QDialog& d) {
        auto& dialog = static_cast<TForm3&>(d);
        dialog.setProgram("added");
        dialog.BitBtnOKClick();
        return int(QDialog::Accepted);
    };
    w.btnAddClick();
    w.btnSaveClick();
    QCOMPARE(TempDir::read(text), QByteArray("hello"));
    QVERIFY(f.captions().isEmpty());
}

void TestReliability::longFieldIsAppliedWhole()
{
    // QLineEdit holds 32767 characters unless told otherwise, so a company of 40000 would be cut
    // by a box left at its default. Only the version is edited; the saved bytes then show whether
    // Apply carried the untouched company over whole.
    WindowFixture f;
    const QByteArray company(40000, 'c');
    const QString list = f.listFile("l.nrq", "NRQ^long~s~" + company + "~os~v\xA8");
    TForm1& w = f.start({list});
    f.click(0);
    QCOMPARE(f.child<QLineEdit>("EditCompany")->text().size(), company.size());
    f.child<QLineEdit>("EditVersion")->setText("v2");
    w.BitBtnApplyClick();
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list), "NRQ^long~s~" + company + "~os~v2\xA8");
}

void TestReliability::resultListIsDisabledWhileBusy()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", TwoEntries)});
    w.btnSearchClick();
    f.child<QComboBox>("ComboBox1")->setEditText("a");
    QTest::keyClick(f.child<QComboBox>("ComboBox1"), Qt::Key_Return);
    // The search has to leave at least one row here, or the clicks below would hit nothing and the
    // test would prove nothing.
    QVERIFY(!f.captions("ListView2").isEmpty());
    // The refusal is shown while the import still runs: nothing that reads the working
    // copy may take a click or a key then.
    auto* results = f.child<EntryListView>("ListView2");
    // Mouse events of an item view go to its viewport, in whose coordinates visualRect() answers,
    // while keys go to the view itself.
    const auto clickFirstRow = [&] {
        const QRect first = results->visualRect(results->model()->index(0, 0));
        QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, first.center());
        QTest::keyClick(results, Qt::Key_Down);
    };
    // The starting text differs from the expected empty one, so the test fails if the message
    // handler is not run.
    QString shownWhileBusy = "not asked";
    f.prompts.onMessage = [&] {
        clickFirstRow();
        shownWhileBusy = f.child<QLineEdit>("EditProgram")->text();
    };
    f.prompts.openFiles.enqueue(f.listFile("bad.nrq", "XYZ^a~1\xA8"));
    w.btnImportClick();
    QCOMPARE(f.prompts.messages.size(), 1);
    QCOMPARE(shownWhileBusy, QString());
    QVERIFY(!results->selectionModel()->hasSelection());
    // Afterwards the list takes them again.
    clickFirstRow();
    // The same click now fills the box, so its emptiness during the import came from the disabled
    // list and not from a click that missed.
    QVERIFY(!f.child<QLineEdit>("EditProgram")->text().isEmpty());
}

void TestReliability::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    for (const char* kind : {"folder", "fifo", "dangling link"})
        for (const char* way : {"load", "import", "import csv", "import json", "command line"})
            QTest::addRow("%s by %s", kind, way) << kind << way;
}

void TestReliability::notARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    WindowFixture f;
    const QString path = f.dir.file(way == "import csv"    ? "odd.csv"
                                    : way == "import json" ? "odd.json"
                                                           : "odd.nrq");
    // Opening a FIFO for reading blocks until someone opens it for writing, so the kind of file
    // has to be found out before a plain open, or the window would hang. The link points to
    // gone.nrq, which is not created.
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(f.dir.file("gone.nrq"), path));
    const QString list = f.listFile("l.nrq", TwoEntries);

    // By command line the odd path takes the place of the list, so no list is open in that case
    // and the checks of an untouched list are left out at the end.
    TForm1& w = f.start(way == "command line" ? QStringList{path} : QStringList{list});
    if (way == "load") {
        f.prompts.openFiles.enqueue(path);
        w.btnLoadClick();
    } else if (way.startsWith("import")) {
        f.prompts.openFiles.enqueue(path);
        w.btnImportClick();
    }
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(path + " is not a regular file"), qPrintable(errors[0]));
    QVERIFY(!w.isBusy());
    if (way != "command line") {
        // The open list is untouched.
        QCOMPARE(w.document().CurrentPath(), list);
        QCOMPARE(f.captions(), (QStringList{"alpha", "beta"}));
    }
}

// A path at which nothing exists is told in the status line alone, without a message. The dangling
// link of notARegularFile() differs: there the link itself exists and an error is shown.
void TestReliability::commandLinePathThatNamesNothing()
{
    WindowFixture f;
    const QString path = f.dir.file("missing.nrq");
    TForm1& w = f.start({path});
    QVERIFY(!w.document().FileOpen());
    QVERIFY2(w.statusText().contains(path), qPrintable(w.statusText()));
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestReliability::openCanBeCancelled_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc key") << true;
}

void TestReliability::openCanBeCancelled()
{
    QFETCH(bool, byKey);
    WindowFixture f;
    const QString first = f.listFile("first.nrq", TwoEntries);
    TForm1& w = f.start({first});
    // A child widget counts as visible only when its window is shown, so the checks of the Cancel
    // button need show(), and key shortcuts need an active window.
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    applyCompany(f, 0, "changed");
    // The list has an unsaved change, so OpenList() asks first. No lets it go on to the copy
    // without saving.
    f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No);
    // The copy lets the window handle events after each block: the cancel comes then.
    QTimer::singleShot(0, &w, [&] {
        // This runs only when OpenList() below lets events through. The captured locals are still
        // alive then, and w as the context object drops the timer if the window goes first.
        auto* cancel = f.child<QPushButton>("btnCancel");
        QVERIFY(cancel->isVisible());
        QVERIFY(cancel->isEnabled());
        if (byKey)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    const QString second = f.listFile("second.nrq", "NRQ^other~x\xA8");
    QVERIFY(!w.OpenList(second));
    QCOMPARE(w.document().CurrentPath(), first);
    QVERIFY(w.document().Edited());
    QCOMPARE(f.captions(), (QStringList{"alpha", "beta"}));
    // The begun working copy of the second list is removed again.
    QVERIFY(!QFileInfo::exists(f.programDir() + "/second.nrq.rev"));
    QVERIFY(!f.child<QPushButton>("btnCancel")->isVisible());
    QVERIFY(w.statusText().contains("cancelled"));
    f.click(0);
    QCOMPARE(f.child<QLineEdit>("EditCompany")->text(), "changed");
}

void TestReliability::faultKeepsTheOpenList_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("named"); // a file the message names, relative to the folder
    // A failed save names the list itself. Add and import name its working copy, since both append
    // there at once, before any save.
    QTest::newRow("disk full on save") << "save"
                                       << "lists/first.nrq";
    QTest::newRow("disk full on add") << "add"
                                      << "prog/first.nrq.rev";
    QTest::newRow("disk full on import") << "import"
                                         << "prog/first.nrq.rev";
    QTest::newRow("disk full on open's copy") << "open"
                                              << "prog/big.nrq.rev";
    QTest::newRow("disk full on New") << "new"
                                      << "prog/NewFile1.nrq.rev";
    QTest::newRow("list vanished before opening") << "vanished"
                                                  << "lists/big.nrq";
}

void TestReliability::faultKeepsTheOpenList()
{
    QFETCH(QString, operation);
    QFETCH(QString, named);
    WindowFixture f;
    QVERIFY(QDir().mkpath(f.dir.file("lists")));
    const QString first = f.listFile("lists/first.nrq", TwoEntries);
    QByteArray big = "NRQ";
    for (int i = 0; i < 2000; ++i)
        big += "^entry" + QByteArray::number(i) + "~serial~company~os~version";
    big += '\xA8';
    const QString bigList = f.listFile("lists/big.nrq", big);
    TForm1& w = f.start({first});
    applyCompany(f, 1, "unsaved");
    // Taken after the apply, so that the unsaved change is part of the state that has to survive.
    const QStringList filesBefore = filesUnder(f.dir.path());
    const QByteArray workBefore = TempDir::read(f.programDir() + "/first.nrq.rev");
    const QByteArray settingsBefore = TempDir::read(f.programDir() + "/Numira.ini");

    {
        // The working copy already has this size, so making it even one byte longer fails, as on a
        // full disk, and the big list of about 70 KB cannot be copied either. The limit ends with
        // the block.
        const FileSizeLimit limit(workBefore.size());
        QVERIFY(limit.ok());
        if (operation == "save") {
            // The saved list could fit under the first limit. With the company unsaved it has 49
            // bytes, and 16 end inside the first entry: NRQ^alpha~a1~Mak.
            const FileSizeLimit tighter(16);
            w.btnSaveClick();
        } else if (operation == "add") {
            f.prompts.dialogHandler = [](QDialog& d) {
                auto& dialog = static_cast<TForm3&>(d);
                dialog.setProgram("added");
                dialog.setSerial("a serial long enough to pass the limit");
                dialog.BitBtnOKClick();
                return int(QDialog::Accepted);
            };
            w.btnAddClick();
        } else if (operation == "import") {
            f.prompts.openFiles.enqueue(bigList);
            w.btnImportClick();
        } else if (operation == "open") {
            // No gives up the change for the sake of the new list; as that cannot be copied, the
            // first list has to stay open with the change.
            f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No);
            QVERIFY(!w.OpenList(bigList));
        } else if (operation == "new") {
            // An empty list is just the identifier and the end byte, 4 bytes, which would fit
            // under the first limit.
            const FileSizeLimit tighter(2);
            f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No);
            w.btnNewClick();
        } else if (operation == "vanished") {
            QVERIFY(QFile::remove(bigList));
            f.prompts.openFiles.enqueue(bigList);
            w.btnLoadClick();
        }
    }
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(f.dir.file(named)), qPrintable(errors[0]));
    QVERIFY(!w.isBusy());
    // Nothing partial is left, and the open list and its unsaved change are intact.
    QStringList filesAfter = filesUnder(f.dir.path());
    // Here the test itself deleted big.nrq, so its name is put back, in sorted place, before the
    // comparison.
    if (operation == "vanished") {
        filesAfter << "lists/big.nrq";
        filesAfter.sort();
    }
    QCOMPARE(filesAfter, filesBefore);
    QCOMPARE(TempDir::read(first), TwoEntries);
    QCOMPARE(TempDir::read(f.programDir() + "/first.nrq.rev"), workBefore);
    QCOMPARE(TempDir::read(f.programDir() + "/Numira.ini"), settingsBefore);
    QCOMPARE(w.document().CurrentPath(), first);
    QVERIFY(w.document().FileOpen());
    QVERIFY(w.document().Edited());
    QCOMPARE(f.captions(), (QStringList{"alpha", "beta"}));
    f.click(1);
    QCOMPARE(f.child<QLineEdit>("EditCompany")->text(), "unsaved");
}

void TestReliability::settingsWriteFailsOnClose()
{
    WindowFixture f;
    const QString list = f.listFile("l.nrq", TwoEntries);
    f.start({list});
    const QString settings = f.programDir() + "/Numira.ini";
    const QByteArray settingsBefore = TempDir::read(settings);
    {
        const FileSizeLimit limit(8);
        QVERIFY(limit.ok());
        // Destroying the window is what writes the settings. f.prompts outlives it and keeps the
        // error for the checks.
        f.form.reset();
    }
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(settings), qPrintable(errors[0]));
    // The old settings stay whole, nothing half-written is left, the list is untouched.
    QCOMPARE(TempDir::read(settings), settingsBefore);
    // The working copy l.nrq.rev is gone too: it is deleted on close.
    QCOMPARE(filesUnder(f.programDir()), QStringList{"Numira.ini"});
    QCOMPARE(TempDir::read(list), TwoEntries);
}

void TestReliability::sessionWritesOnlyInItsFolders_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("besideProgram"); // a file already there: "name=text"
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("stateFolder");      // where the working copy is made
    QTest::addColumn<QString>("settingsFile");     // where the settings are at the end
    QTest::addColumn<QStringList>("writtenUnder"); // the only folders written to

    // Besides these, the list's folder and the desktop's registration of the file type.
    const QStringList xdg{"config/Numira/", "state/Numira/"};
    QTest::newRow("xdg, read-only program folder")
        << "program" << QByteArray() << true << "state/Numira"
        << "config/Numira/Numira.ini" << xdg;
    // An older version's settings beside an installed program: read, and moved.
    QTest::newRow("installed with older settings")
        << "prefix/" NUMIRA_INSTALL_PROGRAM_DIR << QByteArray("Numira.ini=old") << false
        << "state/Numira"
        << "config/Numira/Numira.ini" << xdg;
    // A file named portable beside the program keeps both the working copy and the settings in the
    // program folder.
    QTest::newRow("portable") << "program" << QByteArray("portable=") << false << "program"
                              << "program/Numira.ini" << QStringList{"program/"};
}

void TestReliability::sessionWritesOnlyInItsFolders()
{
    QFETCH(QString, program);
    QFETCH(QByteArray, besideProgram);
    QFETCH(bool, readOnly);
    QFETCH(QString, stateFolder);
    QFETCH(QString, settingsFile);
    QFETCH(QStringList, writtenUnder);
    if (QDir::isAbsolutePath(QStringLiteral(NUMIRA_INSTALL_DOCDIR)))
        QSKIP("The documentation folder is configured as an absolute path");

    WindowFixture f;
    const QString root = f.dir.path() + '/';
    // The variables belong to the whole process, so they are put back for the tests that follow.
    // One that was unset comes back empty, which the XDG rules treat as unset.
    QList<QPair<const char*, QByteArray>> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        saved.append({name, qgetenv(name)});
    const auto restore = qScopeGuard([&] {
        for (const auto& [name, value] : saved)
            qputenv(name, value);
    });
    // All three point below root, so whatever is written there shows up in the comparison of
    // before and after.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "config"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root + "state"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "data"));

    QVERIFY(QDir().mkpath(root + "lists"));
    const QString list = f.dir.write("lists/l.nrq", TwoEntries);
    const QString programDir = root + program;
    QVERIFY(QDir().mkpath(programDir));
    // The install's documentation folder is what tells an installed program.
    if (program.startsWith("prefix/"))
        QVERIFY(QDir().mkpath(root + "prefix/" NUMIRA_INSTALL_DOCDIR));
    if (!besideProgram.isEmpty()) {
        // Split at the equals sign, Numira.ini=old gives a name and the marker old, which stands
        // for the settings text below; portable= gives an empty file.
        const QList<QByteArray> parts = besideProgram.split('=');
        const QByteArray text = parts[1] == "old"
                                    ? "[Main]\nReggedFileTypes=1\nLastFile=" + list.toUtf8() + "\n"
                                    : QByteArray();
        f.dir.write(program + '/' + QString::fromLatin1(parts[0]), text);
    }
    const QStringList programBefore = filesUnder(programDir);
    // Taken after the test has laid out its own files and before the window exists, so a later
    // difference comes from the session.
    const QMap<QString, QByteArray> before = contentsUnder(root);
    // Files in a folder without write permission cannot be deleted. This guard is declared after f
    // and therefore runs before f is destroyed, so the folder can be cleared.
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(programDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (readOnly)
        QVERIFY(QFile::setPermissions(programDir, QFile::ReadOwner | QFile::ExeOwner));

    // The older settings name the list; otherwise it is the argument.
    const QStringList arguments = besideProgram.endsWith("old") ? QStringList() : QStringList{list};
    AppEnvironment env = AppEnvironment::forProgram(programDir + "/numira", arguments);
    f.form = std::make_unique<TForm1>(env, f.prompts);
    f.form->FormActivate();
    QVERIFY(f.form->document().FileOpen());
    QCOMPARE(f.form->document().CurrentPath(), list);
    QCOMPARE(QFileInfo(f.form->document().WorkPath()).absolutePath(), root + stateFolder);
    applyCompany(f, 0, "changed");
    f.form->btnSaveClick();
    f.form.reset();

    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Error), QStringList{});
    QVERIFY(TempDir::read(list).contains("changed"));
    QVERIFY(TempDir::read(root + settingsFile).contains("Item1=" + list.toUtf8()));
    if (!stateFolder.startsWith("program")) {
        // Nothing stays beside the program: older settings have moved out.
        QCOMPARE(filesUnder(programDir),
                 besideProgram.endsWith("old") ? QStringList() : programBefore);
    }
    // These are compared as prefixes, so the slash matters: lists/ does not match a folder named
    // lists2.
    writtenUnder << "lists/"
                 << "data/"
                 << "config/mimeapps.list";
    const QMap<QString, QByteArray> after = contentsUnder(root);
    for (auto it = after.begin(); it != after.end(); ++it) {
        // A file missing from before gets a default text that differs from its content, so new and
        // changed files go on to the check and unchanged ones are skipped. Deleted files are not
        // looked at.
        if (before.value(it.key(), "<new>") == it.value())
            continue;
        const bool allowed =
            std::any_of(writtenUnder.begin(), writtenUnder.end(),
                        [&](const QString& folder) { return it.key().startsWith(folder); });
        QVERIFY2(allowed, qPrintable(it.key()));
    }
}

// Gives the nine permission bits, or -1 when the file cannot be examined. As -1 equals no mode, a
// missing file fails the comparison.
static int modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

void TestReliability::filesAreOwnerOnly()
{
    WindowFixture f;
    // With a mask of 0 a new file gets exactly the mode its creator asked for, so code that leans
    // on the umask for privacy shows up here.
    const mode_t oldMask = ::umask(0);
    const QString list = f.listFile("l.nrq", TwoEntries);
    QVERIFY(QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner));
    TForm1& w = f.start({list});
    const int ownerOnly = 0600;
    QCOMPARE(modeOf(f.programDir() + "/l.nrq.rev"), ownerOnly);
    // Save as keeps the stricter mode of the list, whatever the umask gives a new file.
    const QString copy = f.dir.file("copy.nrq");
    f.prompts.saveFiles.enqueue(copy);
    QVERIFY(w.btnSaveAsClick());
    ::umask(oldMask);
    QCOMPARE(modeOf(copy), ownerOnly);
    // A new list's working copy too.
    f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No);
    ::umask(0);
    w.btnNewClick();
    ::umask(oldMask);
    // A new list has no file whose mode could be copied, so 0600 has to come from the program
    // itself.
    QCOMPARE(modeOf(w.document().WorkPath()), ownerOnly);
}

void TestReliability::extraFieldsStayFieldsOnApply_data()
{
    QTest::addColumn<QString>("memo");     // the serial box as the user leaves it
    QTest::addColumn<QByteArray>("saved"); // the entry as saved
    QTest::newRow("unchanged lines") << "serial\n???x5\n???x6\n"
                                     << QByteArray("^a~serial~co2~os~ver~x5~x6");
    // The line more stands below the marked ones, yet joins the serial after a CR LF.
    QTest::newRow("a line the user added is serial text")
        << "serial\n???x5\n???x6\nmore\n"
        << QByteArray("^a~serial\r\nmore~co2~os~ver~x5~x6");
    QTest::newRow("an extra line removed drops its field") << "serial\n???x5\n"
                                                           << QByteArray("^a~serial~co2~os~ver~x5");
    QTest::newRow("an extra field changed") << "serial\n???x5\n???y6\n"
                                            << QByteArray("^a~serial~co2~os~ver~x5~y6");
}

void TestReliability::extraFieldsStayFieldsOnApply()
{
    QFETCH(QString, memo);
    QFETCH(QByteArray, saved);
    WindowFixture f;
    const QString list = f.listFile("l.nrq", "NRQ^a~serial~co~os~ver~x5~x6\xA8");
    TForm1& w = f.start({list});
    f.click(0);
    QCOMPARE(f.child<QPlainTextEdit>("MemoSerial")->toPlainText(), "serial\n???x5\n???x6");
    f.child<QPlainTextEdit>("MemoSerial")->setPlainText(memo);
    f.child<QLineEdit>("EditCompany")->setText("co2");
    w.BitBtnApplyClick();
    // Shown again from the applied record: the same lines come back.
    f.click(0);
    // The version is read back because a field gained or lost before it would move it.
    QCOMPARE(f.child<QLineEdit>("EditVersion")->text(), "ver");
    w.btnSaveClick();
    QCOMPARE(TempDir::read(list), "NRQ" + saved + '\xA8');
}

void TestReliability::fieldTooLongIsShownCutAndNotApplied()
{
    WindowFixture f;
    // The counterpart of longFieldIsAppliedWhole(): that company of 40000 passes the usual limit,
    // while here the limit is lowered to 1000 and the company has 5000.
    const QByteArray list = "NRQ^long~s~" + QByteArray(5000, 'c') + "~os~v\xA8";
    const QString path = f.listFile("l.nrq", list);
    TForm1& w = f.start({path});
    w.setFieldShowLimit(1000);
    f.click(0);
    QCOMPARE(f.child<QLineEdit>("EditCompany")->text(), QString(1000, 'c'));
    QVERIFY2(w.statusText().contains("cut"), qPrintable(w.statusText()));
    f.child<QLineEdit>("EditVersion")->setText("v2");
    // The box holds only 1000 of the 5000 characters, so applying would lose the rest. Apply has
    // to refuse with an error and leave the record alone, although only the version was edited.
    w.BitBtnApplyClick();
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Error).size(), 1);
    QVERIFY(!w.document().Edited());
    f.prompts.saveFiles.enqueue(f.dir.file("copy.nrq"));
    QVERIFY(w.btnSaveAsClick());
    QCOMPARE(TempDir::read(f.dir.file("copy.nrq")), list);
}

QTEST_MAIN(TestReliability)
#include "tst_reliability.moc"

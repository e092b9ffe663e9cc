/*
 * Drives the main window through locking and unlocking an encrypted list, checking what the
 * window, the clipboard and the files on disk still hold at each step. Each test builds its own
 * WindowFixture, opens a list in it, locks by key, by a fired idle timer, by a direct call or by a
 * D-Bus signal, and then unlocks through the lock view. Answers to dialogs are queued in the
 * fixture's prompts before the step that asks, and what was asked is read back afterwards. The
 * screen lock test runs a message bus of its own and plays the desktop's part on it. Saved results
 * are checked by decrypting the file and comparing its bytes.
 */
#include "app/FindPanel.h"
#include "app/IdleLock.h"
#include "app/ListHistory.h"
#include "app/ScreenLockSignals.h"
#include "support/FilesHolding.h"
#include "support/GnupgHome.h"
#include "support/LockedWindow.h"
#include "support/WindowFixture.h"
#include "ui/LockView.h"
#include "ui/PassphraseEdit.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QUndoStack>

namespace {
// Three entries, each opened by ^ with its fields split by ~ in the order program, serial,
// company, OS, version. Old has empty OS and version fields, so typing Haiku as its OS must turn
// "Qwix~~" into "Qwix~Haiku~" in a saved file. The tests compare whole files with this layout, so
// a changed field here means changing the expected bytes below too.
const QByteArray List("NRQ^Editor~ED-4417-SECRET~Acme Zeta~Linux~1.0^Gone~GONE-SERIAL-55~Gonecorp~~"
                      "^Old~OLD-SERIAL-77~Qwix~~\xA8");
const QKeySequence LockKey(Qt::CTRL | Qt::Key_L);

// Gives an empty string when the object has no accessible interface, so a comparison with an
// expected name fails in the test instead of crashing on a null pointer.
QString accessibleName(QObject* object)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name) : QString();
}

// The fake desktop's side of a private session bus: the screen saver's and logind's
// signals, and logind's answer naming this program's session.
class FakeLogind : public QObject
{
    Q_OBJECT
public:
    // Session _31 is the one counted as this program's own. The D-Bus test also sends a signal
    // from _32, which has to stay a different session.
    static inline const QString Session = QStringLiteral("/org/freedesktop/login1/session/_31");
public slots:
    // The process id is ignored: whoever asks is told the same session, so the test knows in
    // advance which path the listener must end up with.
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(Session); }
};

// A dbus-daemon of the test's own, gone with the test.
class PrivateBus
{
public:
    // With --nofork the daemon stays this object's child process, so it can be killed later, and
    // --print-address makes it write its address as a line on standard output. If it does not
    // start, or prints nothing within ten seconds, the address stays empty; a constructor cannot
    // fail a test, so the caller has to check address() before connecting.
    PrivateBus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000))
            address_ = QString::fromUtf8(daemon_.readLine().trimmed());
    }
    // The named connections are dropped before the daemon is killed. Qt keeps a connection open
    // while a QDBusConnection copy still refers to it, so a PrivateBus should be declared before
    // the connections taken from it and thus destroyed after them.
    ~PrivateBus()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished();
    }
    const QString& address() const { return address_; }
    // The name is Qt's own label for the connection and must differ between callers: two different
    // names give two separate connections to the one daemon, which lets a test send on one and
    // listen on the other.
    QDBusConnection connect(const QString& name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// Builds the signal without sending it. The object path is the same whatever interface is passed,
// so the GNOME variant in the test below differs from the freedesktop one by its interface alone.
QDBusMessage screenSaver(const QString& interface, bool active)
{
    QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                interface, QStringLiteral("ActiveChanged"));
    m << active;
    return m;
}
} // namespace

// Qt Test runs the private slots as tests, in the order declared here. A slot ending in _data is
// not a test itself: it fills the rows for the slot of the same name, which then runs once for
// each row.
class TestLockNow : public QObject
{
    Q_OBJECT
private slots:
    void lockNowLetsGoOfTheListAndUnlockBringsItBack();
    void lockedWhenLeftAlone_data();
    void lockedWhenLeftAlone();
    void lockAfterIsChosenFromTheMenu_data();
    void lockAfterIsChosenFromTheMenu();
    void aPlainListIsNeverLocked();
    void unsavedChangesComeBackWithTheList();
    void closedLockedItsChangesAreOfferedAtTheNextStart_data();
    void closedLockedItsChangesAreOfferedAtTheNextStart();
    void aListLockedToAKeyUnlocksWithTheButtonAlone();
    void theScreenLockIsHeardOverDBus();

private:
    // Opens a list locked with "pw" in a window shown on the screen.
    TForm1& openLocked(WindowFixture& f, const QByteArray& ini = {});
    // One GnuPG home serves the whole run. It is built before the first test and outlives each
    // fixture, so files saved by a window can be decrypted here after the save.
    GnupgHome gnupg_;
};

TForm1& TestLockNow::openLocked(WindowFixture& f, const QByteArray& ini)
{
    // The settings are written before the start because the program must find them when it comes
    // up. The text passed in lands under [Main], so it has to be complete key lines such as
    // "LockAfterMinutes=3\n". With no text no settings file is written, and the defaults apply.
    if (!ini.isEmpty())
        f.dir.write(QStringLiteral("prog/Numira.ini"), "[Main]\nReggedFileTypes=1\n" + ini);
    TForm1& w = startLocked(f, "keys.nrq.gpg", List);
    w.show();
    // A warning and not a QVERIFY: on failure that macro does a bare return, which does not
    // compile in a function returning a reference. Tests that check the focus will fail later if
    // the window did not become active.
    if (!QTest::qWaitForWindowActive(&w))
        qWarning("the window was not activated");
    return w;
}

void TestLockNow::lockNowLetsGoOfTheListAndUnlockBringsItBack()
{
    WindowFixture f;
    TForm1& w = openLocked(f);
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    // What the window holds of the list: a shown entry, a serial on the clipboard, a search
    // with its text kept, a change to undo (saved, so the list may lock).
    f.click(f.rowOf("Gone"));
    QTest::keyClick(f.list(), Qt::Key_Delete);
    w.btnSaveClick();
    f.click(f.rowOf("Editor"));
    w.copySerial();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("ED-4417-SECRET"));
    w.showFindBox();
    f.child<FindPanel>("Panel3")->setSearchText("Ed");
    w.SpeedButton1Click();
    QCOMPARE(f.captions("ListView2"), QStringList{"Editor"});
    f.selectRows({0}, "ListView2");
    w.ListView2Click();
    // Saving did not empty the undo stack, so the deletion of Gone could still be brought back
    // from memory. That makes the stack one more place the lock has to clear.
    QVERIFY(w.history().stack().canUndo());

    QTest::keySequence(&w, LockKey);
    QVERIFY(w.lockedAway());
    QVERIFY(!w.document().FileOpen());
    QCOMPARE(w.document().entryList().rowCount(), 0);
    QCOMPARE(w.document().resultList().rowCount(), 0);
    QCOMPARE(w.document().entries().size(), std::size_t(0));
    QVERIFY(!w.history().stack().canUndo());
    // Empty text alone is not enough: a line edit can look empty while its undo history still
    // holds what was shown, and Ctrl+Z would bring it back. Both are checked for each field, and
    // for the serial's document below.
    for (const char* field : {"EditProgram", "EditCompany", "EditOS", "EditVersion"}) {
        auto* edit = f.child<QLineEdit>(field);
        QVERIFY2(edit->text().isEmpty() && !edit->isUndoAvailable(), field);
    }
    auto* serial = f.child<QPlainTextEdit>("MemoSerial");
    QVERIFY(serial->toPlainText().isEmpty());
    QVERIFY(!serial->document()->isUndoAvailable());
    QCOMPARE(f.child<FindPanel>("Panel3")->searchText(), QString());
    QCOMPARE(f.child<FindPanel>("Panel3")->history(), QStringList());
    QVERIFY(!w.SearchMode());
    QVERIFY(!QGuiApplication::clipboard()->text().contains("ED-4417"));
    QVERIFY2(w.windowTitle().startsWith("keys.nrq.gpg") && w.windowTitle().contains("(locked)"),
             qPrintable(w.windowTitle()));
    QVERIFY2(w.statusText().contains("Locked"), qPrintable(w.statusText()));

    // The lock view in the lists' place: named, its box first in the tab order; nothing
    // else of the window acts on the list.
    LockView* view = w.lockView();
    QVERIFY(view->isVisible());
    QVERIFY(!f.child<QSplitter>("Splitter1")->isVisible());
    QVERIFY(view->nameLabel()->text().contains("keys.nrq.gpg"));
    // Focus must land in the passphrase box by itself, as the user should be able to type straight
    // after locking. The Tab presses then walk box, show, unlock, and the focus is put back by
    // hand afterwards.
    QCOMPARE(QApplication::focusWidget(), view->passphraseEdit());
    QTest::keyClick(view->passphraseEdit(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view->showBox());
    QTest::keyClick(view->showBox(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), view->unlockButton());
    view->passphraseEdit()->setFocus();
    QCOMPARE(accessibleName(view->passphraseEdit()), QString("Passphrase"));
    QCOMPARE(accessibleName(view->showBox()), QString("Show the passphrase"));
    QCOMPARE(accessibleName(view->unlockButton()), QString("Unlock"));
    QVERIFY(accessibleName(view).contains("keys.nrq.gpg"));
    QCOMPARE(view->passphraseEdit()->echoMode(), QLineEdit::Password);
    // Actions that need the open list are off while locked, but quitting has to stay possible
    // without the passphrase.
    QVERIFY(!f.child<QAction>("btnSave")->isEnabled());
    QVERIFY(!f.child<QAction>("btnLoad")->isEnabled());
    QVERIFY(!f.child<QAction>("CopySerialAction")->isEnabled());
    QVERIFY(f.child<QAction>("QuitAction")->isEnabled());

    // A wrong passphrase says so and lets the user type again; no dialog asks.
    QTest::keyClicks(view->passphraseEdit(), "nope");
    QTest::keyClick(view->passphraseEdit(), Qt::Key_Return);
    QVERIFY(w.lockedAway());
    QVERIFY2(view->messageLabel()->text().contains("wrong"),
             qPrintable(view->messageLabel()->text()));
    QVERIFY(view->passphraseEdit()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), view->passphraseEdit());
    QCOMPARE(w.document().entryList().rowCount(), 0);
    QCOMPARE(f.prompts.passphraseAsks.size(), 1); // the open's, before the lock
    QVERIFY(f.prompts.texts(FakePrompts::Kind::Error).isEmpty());

    // Space on Show shows what is typed; Esc in the box empties it and unlocks nothing.
    view->showBox()->setFocus();
    // The box is left checked from here on. The last lines of this test depend on it: they show
    // that locking again resets it.
    QTest::keyClick(view->showBox(), Qt::Key_Space);
    QVERIFY(view->showBox()->isChecked());
    QCOMPARE(view->passphraseEdit()->echoMode(), QLineEdit::Normal);
    QTest::keyClicks(view->passphraseEdit(), "typo");
    QTest::keyClick(view->passphraseEdit(), Qt::Key_Escape);
    QVERIFY(view->passphraseEdit()->text().isEmpty());
    QVERIFY(w.lockedAway());

    // Enter on the button unlocks as well.
    QTest::keyClicks(view->passphraseEdit(), "pw");
    view->unlockButton()->setFocus();
    QTest::keyClick(view->unlockButton(), Qt::Key_Return);
    QVERIFY(!w.lockedAway());
    // Gone stays away because its deletion was saved before the lock. A return to three entries
    // would mean the list came from somewhere other than the saved file.
    QCOMPARE(f.captions(), (QStringList{"Editor", "Old"}));
    QVERIFY(!view->isVisible());
    QVERIFY(f.list()->hasFocus());
    QVERIFY(f.child<QAction>("btnSave")->isEnabled());
    // The mark stays in the title after unlocking, so it tells that the file is a locked one, not
    // that the lock view is showing. Use lockedAway() to tell the two states apart.
    QVERIFY(w.windowTitle().contains("(locked)"));
    QCOMPARE(f.prompts.passphraseAsks.size(), 1);

    // Its saves lock it with the passphrase typed there, asking nothing.
    f.click(f.rowOf("Old"));
    f.child<QLineEdit>("EditOS")->setText("Haiku");
    QVERIFY(w.BitBtnApplyClick());
    w.btnSaveClick();
    QCOMPARE(f.prompts.passphraseAsks.size(), 1);
    QCOMPARE(gnupg_.decrypt(w.document().CurrentPath(), "pw"),
             QByteArray("NRQ^Editor~ED-4417-SECRET~Acme Zeta~Linux~1.0^Old~OLD-SERIAL-77~Qwix~"
                        "Haiku~\xA8"));

    // Locked again, the text is hidden again.
    QTest::keySequence(&w, LockKey);
    QVERIFY(w.lockedAway());
    QVERIFY(!view->showBox()->isChecked());
    QCOMPARE(view->passphraseEdit()->echoMode(), QLineEdit::Password);
}

void TestLockNow::lockedWhenLeftAlone_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("minutes");
    QTest::newRow("ten minutes when not set") << QByteArray() << 10;
    QTest::newRow("as set") << QByteArray("LockAfterMinutes=3\n") << 3;
    QTest::newRow("never") << QByteArray("LockAfterMinutes=0\n") << 0;
}

void TestLockNow::lockedWhenLeftAlone()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, minutes);
    WindowFixture f;
    TForm1& w = openLocked(f, ini);
    QTimer& timer = w.idleLock().idleTimer();
    // Zero minutes means no idle lock, so the timer must not run at all and the row ends here.
    // Otherwise the interval is in milliseconds: 3 minutes give 3 * 60 * 1000 = 180000.
    QCOMPARE(timer.isActive(), minutes > 0);
    if (minutes == 0)
        return;
    QCOMPARE(timer.interval(), minutes * 60 * 1000);
    // Any input starts the wait again.
    timer.stop();
    QTest::keyClick(f.list(), Qt::Key_Down);
    QVERIFY(timer.isActive());
    timer.stop();
    QTest::mouseClick(f.list()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(timer.isActive());

    // Something else copied since is the user's and stays.
    f.click(f.rowOf("Editor"));
    w.copySerial();
    QGuiApplication::clipboard()->setText("the user's own text");
    // Fires the timer's signal by name, since QTimer's timeout is private and cannot be emitted
    // from here, and nobody has to wait for minutes to pass. This does not stop the timer, so the
    // check below that it is inactive shows that locking stopped it.
    QMetaObject::invokeMethod(&timer, "timeout");
    QVERIFY(w.lockedAway());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("the user's own text"));
    QCOMPARE(w.document().entryList().rowCount(), 0);
    // Nothing to wait for while it is locked.
    QVERIFY(!timer.isActive());

    w.lockView()->passphraseEdit()->setText("pw");
    w.unlockClick();
    QVERIFY(!w.lockedAway());
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    QVERIFY(timer.isActive());
}

void TestLockNow::lockAfterIsChosenFromTheMenu_data()
{
    QTest::addColumn<QList<int>>("answer"); // none: cancelled
    QTest::addColumn<int>("minutes");
    QTest::newRow("three minutes") << QList<int>{3} << 3;
    QTest::newRow("never") << QList<int>{0} << 0;
    // An empty answer stands for a cancelled dialog, which must leave the default of ten minutes
    // in force, both now and after a restart.
    QTest::newRow("cancelled") << QList<int>{} << 10;
}

void TestLockNow::lockAfterIsChosenFromTheMenu()
{
    QFETCH(QList<int>, answer);
    QFETCH(int, minutes);
    WindowFixture f;
    TForm1& w = openLocked(f);
    QAction* action = f.child<QAction>("LockAfterAction");
    QVERIFY(action->text().startsWith("Lock a&fter"));
    f.prompts.numberAnswers.append(answer);
    action->trigger();
    // Asked starting at the minutes in force: ten, as none were set.
    QCOMPARE(f.prompts.numberOffers.size(), 1);
    QCOMPARE(f.prompts.numberOffers[0].value(0), 10);
    QCOMPARE(f.prompts.numberOffers[0].value(1), 0);
    QVERIFY(f.prompts.texts(FakePrompts::Kind::Question).value(0).contains("minutes"));
    // At once, and kept for the next start.
    const auto check = [&](TForm1& window) {
        QTimer& timer = window.idleLock().idleTimer();
        QCOMPARE(timer.isActive(), minutes > 0);
        if (minutes > 0)
            QCOMPARE(timer.interval(), minutes * 60 * 1000);
    };
    check(w);
    // A cancelled dialog changes nothing, so no status text is expected for it. The text for 3
    // minutes is fixed here, so a new row with another number needs its own expectation.
    if (!answer.isEmpty())
        QVERIFY2(w.statusText().contains(minutes == 0 ? "no longer locks" : "after 3 minute"),
                 qPrintable(w.statusText()));
    QVERIFY(f.prompts.texts(FakePrompts::Kind::Error).isEmpty());
    // The first window is closed and destroyed before the next start, so the second can know the
    // minutes from what was stored and not from shared memory. The reference w must not be used
    // after the reset.
    f.form->close();
    f.form.reset();
    check(startLocked(f, "keys.nrq.gpg", List));
}

void TestLockNow::aPlainListIsNeverLocked()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("plain.nrq", List)});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.idleLock().idleTimer().isActive());
    f.click(f.rowOf("Editor"));
    w.copySerial();
    // Both ways to lock are tried, the key and a forced timeout, although the timer is not even
    // running for a plain list. Neither may hide the list or clear the serial from the clipboard.
    QTest::keySequence(&w, LockKey);
    QMetaObject::invokeMethod(&w.idleLock().idleTimer(), "timeout");
    QVERIFY(!w.lockedAway());
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    QCOMPARE(w.document().EntryCount(), 3);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("ED-4417-SECRET"));
    QVERIFY2(w.statusText().contains("Only a locked list"), qPrintable(w.statusText()));
    QVERIFY(!w.lockView()->isVisible());
}

void TestLockNow::unsavedChangesComeBackWithTheList()
{
    WindowFixture f;
    TForm1& w = openLocked(f);
    // A session not saved: Apply, Del, and typing still in the panel when it is left alone.
    f.click(f.rowOf("Old"));
    QTest::keyClicks(f.child<QLineEdit>("EditOS"), "HAIKU-SECRET-OS");
    QVERIFY(w.BitBtnApplyClick());
    f.click(f.rowOf("Gone"));
    QTest::keyClick(f.list(), Qt::Key_Delete);
    f.click(f.rowOf("Editor"));
    // Puts the cursor at the end with nothing selected, so the typing is appended to 1.0 and gives
    // the 1.0-TYPED-VERSION expected in the saved file.
    f.child<QLineEdit>("EditVersion")->end(false);
    QTest::keyClicks(f.child<QLineEdit>("EditVersion"), "-TYPED-VERSION");
    // This text was not applied before the timeout, yet it must be in the file at the end, so
    // locking has to take in what is still in the panel and not just the applied changes.
    QVERIFY(w.hasUnappliedEdits());
    QMetaObject::invokeMethod(&w.idleLock().idleTimer(), "timeout");
    QVERIFY(w.lockedAway());
    QCOMPARE(w.document().entryList().rowCount(), 0);
    // Meanwhile no file holds a word of it in plain text.
    const QList<QByteArray> secrets{"HAIKU-SECRET-OS", "TYPED-VERSION", "ED-4417-SECRET",
                                    "Acme Zeta", "OLD-SERIAL-77"};
    QCOMPARE(filesHolding(f.dir.path(), secrets), QStringList());
    QCOMPARE(filesHolding(qEnvironmentVariable("HOME"), secrets), QStringList());

    w.lockView()->passphraseEdit()->setText("pw");
    w.unlockClick();
    QVERIFY(!w.lockedAway());
    QCOMPARE(f.captions(), (QStringList{"Editor", "Old"}));
    // The restored list must still count as changed. Were the flag lost, the user could close the
    // window without being asked and lose the work.
    QVERIFY(w.document().Edited());
    QVERIFY(w.isWindowModified());
    w.btnSaveClick();
    QCOMPARE(f.prompts.passphraseAsks.size(), 1);
    QCOMPARE(gnupg_.decrypt(w.document().CurrentPath(), "pw"),
             QByteArray("NRQ^Editor~ED-4417-SECRET~Acme Zeta~Linux~1.0-TYPED-VERSION^Old~"
                        "OLD-SERIAL-77~Qwix~HAIKU-SECRET-OS~\xA8"));
}

void TestLockNow::closedLockedItsChangesAreOfferedAtTheNextStart_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("kept");
    // The answer is the index of the button chosen, with -1 for a dialog dismissed by Esc. When
    // the window does not close, kept is true as well: the journal must outlive a cancelled close,
    // since it is what brings the change back at the unlock.
    QTest::newRow("keep them") << 0 << true << true;
    QTest::newRow("discard them") << 1 << true << false;
    QTest::newRow("cancel") << 2 << false << true;
    QTest::newRow("escape") << -1 << false << true;
}

void TestLockNow::closedLockedItsChangesAreOfferedAtTheNextStart()
{
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, kept);
    WindowFixture f;
    TForm1& w = openLocked(f);
    f.click(f.rowOf("Old"));
    QTest::keyClicks(f.child<QLineEdit>("EditOS"), "Haiku");
    QVERIFY(w.BitBtnApplyClick());
    // Taken while the list is open; after the lock the document no longer has a file open, and the
    // path is needed to look for the journal later.
    const QString journal = w.document().journalPath();
    QTest::keySequence(&w, LockKey);
    QVERIFY(w.lockedAway());
    // Closing asks what becomes of the change that only an unlocked list can save.
    f.prompts.choiceAnswers << answer;
    QCOMPARE(w.close(), closes);
    const QString asked = f.prompts.texts(FakePrompts::Kind::Question).value(0);
    QVERIFY2(asked.contains("1 unsaved change") && asked.contains("keys.nrq.gpg"),
             qPrintable(asked));
    QCOMPARE(f.prompts.choiceOffers.size(), 1);
    QCOMPARE(f.prompts.choiceOffers[0].size(), 3);
    // Destroys the closed window, which leaves w dangling. From here w may be used just in the
    // rows where closing was refused; the others go on through shown, which is pointed at the new
    // window below.
    if (closes)
        f.form.reset();
    QCOMPARE(QFile::exists(journal), kept);
    // Whatever was kept must not be readable: in the rows that keep the journal, the changed field
    // and an old serial may not be found in any file of the fixture's directory.
    QCOMPARE(filesHolding(f.dir.path(), {"Haiku", "OLD-SERIAL-77"}), QStringList());

    // Earlier messages and offers are cleared so that value(0) below means the first question of
    // the next start and not the one asked on closing. The passphrase is queued because reopening
    // the list has to ask for it.
    f.prompts.messages.clear();
    f.prompts.choiceOffers.clear();
    f.prompts.passphrases << "pw";
    TForm1* shown = &w;
    if (closes) {
        f.prompts.choiceAnswers << 0; // Restore
        shown = &f.start();
        // After discarding there is nothing to offer, and a start without a file name shows no
        // entries.
        if (!kept) {
            QVERIFY(f.prompts.choiceOffers.isEmpty());
            QCOMPARE(f.captions(), QStringList());
            return;
        }
        // Said as what happened: no crash.
        const QString question = f.prompts.texts(FakePrompts::Kind::Question).value(0);
        QVERIFY2(question.contains("keys.nrq.gpg was closed while it was locked") &&
                     !question.contains("not closed properly"),
                 qPrintable(question));
        QCOMPARE(f.prompts.choiceOffers.value(0).value(0), QString("Restore"));
    } else {
        QVERIFY(w.lockedAway());
        w.lockView()->passphraseEdit()->setText("pw");
        w.unlockClick();
    }
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    QVERIFY(shown->document().Edited());
    f.click(f.rowOf("Old"));
    QCOMPARE(f.child<QLineEdit>("EditOS")->text(), QString("Haiku"));
    if (!closes)
        return;
    // Killed now, it was not closed locked: the start after says so again.
    shown->document().syncChanges();
    const QByteArray bytes = TempDir::read(shown->document().journalPath());
    const QString path = shown->document().journalPath();
    f.prompts.yesNoCancelAnswers << UserPrompts::Answer::No;
    QVERIFY(f.form->close());
    f.form.reset();
    QFile left(path);
    QVERIFY(left.open(QIODevice::WriteOnly) && left.write(bytes) == bytes.size());
    // Closed before the start, so that the bytes are flushed to disk when the program reads the
    // journal.
    left.close();
    f.prompts.messages.clear();
    f.start();
    QVERIFY2(f.prompts.texts(FakePrompts::Kind::Question).value(0).contains("not closed properly"),
             qPrintable(f.prompts.texts(FakePrompts::Kind::Question).value(0)));
}

void TestLockNow::aListLockedToAKeyUnlocksWithTheButtonAlone()
{
    WindowFixture f;
    const QString key = gnupg_.makeKey("Owner <owner@example.org>");
    QVERIFY(!key.isEmpty());
    const QString path = f.dir.file("mine.nrq.gpg");
    // An empty queue: writing the file for a key has no passphrase to draw on, and the list is
    // locked to the key alone.
    QueuedPassphrases none;
    LockedFile::write(path, List, Lock{false, {key}}, none);
    TForm1& w = f.start({path});
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(f.captions().size(), 3);
    w.lockNow();
    QVERIFY(w.lockedAway());
    LockView* view = w.lockView();
    QVERIFY(!view->passphraseEdit()->isVisible());
    QVERIFY(!view->showBox()->isVisible());
    // With the passphrase box hidden the button must get the focus, otherwise the keyboard user
    // would have nothing to press.
    QCOMPARE(QApplication::focusWidget(), view->unlockButton());
    QTest::mouseClick(view->unlockButton(), Qt::LeftButton);
    QVERIFY(!w.lockedAway());
    QCOMPARE(f.captions(), (QStringList{"Editor", "Gone", "Old"}));
    QVERIFY(f.prompts.passphraseAsks.isEmpty());
}

void TestLockNow::theScreenLockIsHeardOverDBus()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QFAIL("dbus-daemon is not installed (scripts/install-deps.sh test)");
    PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    // The test's own side of the bus. The service and its object are registered before the
    // listener is created, because the listener asks logind for its session and would otherwise
    // find nobody to answer.
    QDBusConnection desktop = bus.connect(QStringLiteral("desktop"));
    FakeLogind logind;
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.login1")));
    QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/login1"),
                                   QStringLiteral("org.freedesktop.login1.Manager"), &logind,
                                   QDBusConnection::ExportAllSlots));

    // The same bus stands for the session's and the system's.
    QDBusConnection program = bus.connect(QStringLiteral("program"));
    auto* signals_ = new ScreenLockSignals(program, program);
    QVERIFY(signals_->hearsScreenSaver());
    // Created after the listener but before the event loop runs, so the answer cannot be missed.
    // The fake answers from this same thread, so wait() is also what lets it reply.
    QSignalSpy known(signals_, &ScreenLockSignals::sessionKnown);
    QVERIFY(known.wait(10000));
    QCOMPARE(signals_->sessionPath(), FakeLogind::Session);

    WindowFixture f;
    TForm1& w = openLocked(f);
    w.listenToScreenLock(signals_);
    QSignalSpy locked(signals_, &ScreenLockSignals::screenLocked);
    // The screen saver ending, and another session locking, are not this session's lock.
    desktop.send(screenSaver(QStringLiteral("org.freedesktop.ScreenSaver"), false));
    desktop.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1/session/_32"),
                                            QStringLiteral("org.freedesktop.login1.Session"),
                                            QStringLiteral("Lock")));
    desktop.send(screenSaver(QStringLiteral("org.freedesktop.ScreenSaver"), true));
    QVERIFY(locked.wait(10000));
    QCOMPARE(locked.size(), 1);
    QVERIFY(w.lockedAway());
    QCOMPARE(w.document().entryList().rowCount(), 0);

    w.lockView()->passphraseEdit()->setText("pw");
    w.unlockClick();
    QVERIFY(!w.lockedAway());
    // GNOME's screen saver, and logind locking this session, lock it as well.
    desktop.send(screenSaver(QStringLiteral("org.gnome.ScreenSaver"), true));
    QVERIFY(locked.wait(10000));
    QVERIFY(w.lockedAway());
    w.lockView()->passphraseEdit()->setText("pw");
    w.unlockClick();
    QVERIFY(!w.lockedAway());
    desktop.send(QDBusMessage::createSignal(FakeLogind::Session,
                                            QStringLiteral("org.freedesktop.login1.Session"),
                                            QStringLiteral("Lock")));
    QVERIFY(locked.wait(10000));
    // One spy counts through the whole test: one lock each for the freedesktop screen saver,
    // GNOME's and logind's signal for session _31.
    QCOMPARE(locked.size(), 3);
    QVERIFY(w.lockedAway());
}

// The moc output is included at the end because the Q_OBJECT classes are declared in this source
// and not in a header.
QTEST_MAIN(TestLockNow)
#include "tst_locknow.moc"

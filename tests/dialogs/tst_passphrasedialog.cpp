/*
 * Sends simulated keys to a passphrase dialog and checks its widgets, its result and the events it
 * raises for screen readers. Opening a file asks for the passphrase once, locking asks twice, and
 * one check box shows or hides what is typed. Each test builds its own dialog, so nothing carries
 * over between them. Typed text leaves through take(), which also empties the boxes. The
 * accessibility tests record events while they type and toggle, then compare the text told with
 * what the box displays.
 */
#include "support/AccessibleEvents.h"
#include "ui/PassphraseDialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestPassphraseDialog : public QObject
{
    Q_OBJECT
private slots:
    void hiddenUntilShown();
    void screenReadersAreNotToldHiddenText();
    void showOrHideIsANewObjectToScreenReaders();
    void enterGivesEscCancels_data();
    void enterGivesEscCancels();
    void lockingAsksTwice();
    void saysWhatItWants_data();
    void saysWhatItWants();
};

void TestPassphraseDialog::hiddenUntilShown()
{
    PassphraseDialog d("/x/keys.nrq.gpg", PassphraseSource::Purpose::Open, false);
    QCOMPARE(d.passphraseEdit()->echoMode(), QLineEdit::Password);
    // Opening needs no second box, so the accessor returns null. Purpose::Lock is the case that
    // has one.
    QVERIFY(!d.repeatEdit());
    // The keys go straight to the widget, so this works before the dialog is shown or has focus.
    QTest::keyClicks(d.passphraseEdit(), "s3cret");
    d.showBox()->setChecked(true);
    QCOMPARE(d.passphraseEdit()->echoMode(), QLineEdit::Normal);
    d.showBox()->setChecked(false);
    QCOMPARE(d.passphraseEdit()->echoMode(), QLineEdit::Password);
    // Every control is named for screen readers and in the tab order.
    for (QWidget* w :
         {static_cast<QWidget*>(d.passphraseEdit()), static_cast<QWidget*>(d.showBox())}) {
        QVERIFY(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty());
        QVERIFY(w->focusPolicy() & Qt::TabFocus);
    }
    d.show();
    // Focus is only settled in an active window, so the checks on focusWidget() and the Tab key
    // must wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(QApplication::focusWidget(), d.passphraseEdit());
    QTest::keyClick(d.passphraseEdit(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d.showBox());
    const SecretText taken = d.take();
    QCOMPARE(taken.view(), QByteArrayView("s3cret"));
    QVERIFY(d.passphraseEdit()->text().isEmpty()); // the box keeps nothing
}

void TestPassphraseDialog::screenReadersAreNotToldHiddenText()
{
    AccessibleEvents events;
    PassphraseDialog d("/x/keys.nrq.gpg", PassphraseSource::Purpose::Lock, false);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Joins the text of the events for one box, then clears the whole record, the other box's
    // events included. Each call therefore covers what happened since the previous call, whichever
    // box that was for.
    const auto told = [&](QLineEdit* box) {
        QString all;
        for (const AccessibleEvents::Event& e : events.events())
            if (e.object == box)
                all += e.text;
        events.clear();
        return all;
    };
    // Typed, removed and taken, hidden: only as many password characters are told.
    for (QLineEdit* box : {d.passphraseEdit(), d.repeatEdit()}) {
        QTest::keyClicks(box, "s3cret");
        QTest::keyClick(box, Qt::Key_Backspace);
        const QString said = told(box);
        // The record must not be empty, or the test would pass with no events at all. 't' is the
        // character Backspace removes, so it must not leak through the removal event either.
        QVERIFY2(!said.isEmpty() && !said.contains('s') && !said.contains('t') &&
                     !said.contains('3'),
                 qPrintable(said));
    }
    // Shown, what is typed is what the box shows.
    d.showBox()->setChecked(true);
    QTest::keyClicks(d.passphraseEdit(), "x");
    // The box already holds "s3cre" here. Getting exactly "x" means that switching to shown text
    // did not itself tell the old content.
    QCOMPARE(told(d.passphraseEdit()), QString("x"));
    d.showBox()->setChecked(false);
    // Called for its side effect: emptying the boxes while they are hidden must not tell the
    // removed text.
    d.take();
    QVERIFY(!told(d.repeatEdit()).contains('s'));
}

void TestPassphraseDialog::showOrHideIsANewObjectToScreenReaders()
{
    AccessibleEvents events;
    PassphraseDialog d("/x/keys.nrq.gpg", PassphraseSource::Purpose::Open, false);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QLineEdit* box = d.passphraseEdit();
    QTest::keyClicks(box, "ab");
    // Gives one string per event of the type for this box, empty text included, so size() counts
    // events. It does not clear the record; the loop does that before each toggle.
    const auto toldOf = [&](QAccessible::Event type) {
        QStringList told;
        for (const AccessibleEvents::Event& e : events.of(type))
            if (e.object == box)
                told << e.text;
        return told;
    };
    QList<QAccessible::Id> was{QAccessible::uniqueId(QAccessible::queryAccessibleInterface(box))};
    // The box starts hidden, so each value is a real change and both directions are tried twice.
    for (const bool shown : {true, false, true, false}) {
        events.clear();
        d.showBox()->setChecked(shown);
        // A screen reader keeps what it learnt of an object, its role among it: the box must
        // be one it has not met, the one it knew gone, and its focus told again.
        QAccessibleInterface* now = QAccessible::queryAccessibleInterface(box);
        const QAccessible::Id id = QAccessible::uniqueId(now);
        // The id is compared with all earlier ones, so going back to hidden may not bring back a
        // former object.
        QVERIFY(!was.contains(id));
        QVERIFY(!QAccessible::accessibleInterface(was.last()));
        was << id;
        QCOMPARE(toldOf(QAccessible::ObjectDestroyed).size(), 1);
        QCOMPARE(toldOf(QAccessible::ObjectCreated).size(), 1);
        QCOMPARE(toldOf(QAccessible::Focus).size(), 1);
        QCOMPARE(now->role(), QAccessible::EditableText);
        QCOMPARE(bool(now->state().passwordEdit), !shown);
        QCOMPARE(now->text(QAccessible::Value) == "ab", shown);
        // Stricter than the line above when hidden: not even a part of "ab" may be in the value.
        QVERIFY(now->text(QAccessible::Value).contains('a') == shown);
        // The box is still the one the user typed into, and the key typed next is told as
        // the box now shows it.
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, 'c');
        // The record still reaches back to the toggle, so exactly "c" also shows that the toggle
        // told no inserted text.
        QCOMPARE(toldOf(QAccessible::TextInserted).join(QString()) == "c", shown);
        QVERIFY(!toldOf(QAccessible::TextInserted).join(QString()).contains('c') || shown);
        // Restores "ab", which the next round's value check and the final comparison rely on.
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    QCOMPARE(box->text(), QString("ab"));
}

void TestPassphraseDialog::enterGivesEscCancels_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TestPassphraseDialog::enterGivesEscCancels()
{
    QFETCH(int, key);
    QFETCH(int, result);
    PassphraseDialog d("/x/keys.nrq.gpg", PassphraseSource::Purpose::Open, false);
    d.show();
    // Exposed is enough here, since the keys are sent to the widget and not to whatever has focus.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::keyClicks(d.passphraseEdit(), "pw");
    QTest::keyClick(d.passphraseEdit(), Qt::Key(key));
    QCOMPARE(d.result(), result);
}

void TestPassphraseDialog::lockingAsksTwice()
{
    PassphraseDialog d("/x/keys.nrq", PassphraseSource::Purpose::Lock, false);
    QVERIFY(d.repeatEdit());
    QCOMPARE(d.repeatEdit()->echoMode(), QLineEdit::Password);
    QPushButton* ok = d.buttons()->button(QDialogButtonBox::Ok);
    QVERIFY(!ok->isEnabled()); // nothing typed
    QTest::keyClicks(d.passphraseEdit(), "horse");
    QTest::keyClicks(d.repeatEdit(), "hors");
    QVERIFY(!ok->isEnabled());
    // The label is found by its object name. If that changes, findChild() returns null and this
    // line crashes instead of failing.
    QVERIFY(!d.findChild<QLabel*>("mismatchLabel")->text().isEmpty());
    // Completes "hors" to "horse": the boxes now match, which enables OK and clears the message.
    QTest::keyClicks(d.repeatEdit(), "e");
    QVERIFY(ok->isEnabled());
    QVERIFY(d.findChild<QLabel*>("mismatchLabel")->text().isEmpty());
    d.showBox()->setChecked(true);
    QCOMPARE(d.repeatEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(d.take().view(), QByteArrayView("horse"));
    QVERIFY(d.repeatEdit()->text().isEmpty());
}

void TestPassphraseDialog::saysWhatItWants_data()
{
    QTest::addColumn<int>("purpose");
    QTest::addColumn<bool>("retry");
    // A fragment of the message, so the wording around it may change without touching the table.
    QTest::addColumn<QString>("says");
    QTest::newRow("open") << int(PassphraseSource::Purpose::Open) << false << "is locked";
    QTest::newRow("again") << int(PassphraseSource::Purpose::Open) << true << "was wrong";
    QTest::newRow("lock") << int(PassphraseSource::Purpose::Lock) << false << "Whoever knows it";
}

void TestPassphraseDialog::saysWhatItWants()
{
    QFETCH(int, purpose);
    QFETCH(bool, retry);
    QFETCH(QString, says);
    PassphraseDialog d("/x/keys.nrq.gpg", PassphraseSource::Purpose(purpose), retry);
    QVERIFY(d.messageLabel()->text().contains("keys.nrq.gpg"));
    QVERIFY2(d.messageLabel()->text().contains(says), qPrintable(d.messageLabel()->text()));
    // Read out on opening: the dialog describes itself with it.
    QCOMPARE(QAccessible::queryAccessibleInterface(&d)->text(QAccessible::Description),
             d.messageLabel()->text());
}

// The dialog is a widget and needs a full QApplication, which this macro creates. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestPassphraseDialog)
#include "tst_passphrasedialog.moc"

/*
 * Drives the add-entry dialog as a user would, by clicks, keys and setters, and checks both its
 * look and what it leaves behind. An outcome shows in three places: the Tag of a second, shared
 * TForm3, the byte arrays of the hand-over object, and the messages caught by the fake prompts.
 * Texts that pass the dialog's checks reach the hand-over as code-page bytes; a refused text
 * leaves hand-over and Tag alone and keeps the window open. Tests that must prove something was or
 * was not written first plant a marker, "before" in the hand-over or -1 in Tag.
 */
#include "dialogs/TForm3.h"
#include "entries/EntryHandOver.h"
#include "format/Cp1252.h"
#include "support/FakePrompts.h"
#include "support/LayoutChecks.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <memory>

// One showing of the dialog, as the main window makes it: a new window that keeps
// its outcome in the shared instance.
struct DialogFixture
{
    // Member order matters: the dialog is built last because its initializer takes the three
    // members above it, and it is destroyed first, while they still exist.
    FakePrompts prompts;
    // The word "before" in all five values is a marker: a test that still finds it afterwards
    // knows that the dialog wrote nothing.
    EntryHandOver handOver{"before", "before", "before", "before", "before"};
    TForm3 shared;
    TForm3 dialog{handOver, prompts, &shared};

    template <typename T> T* child(const char* name)
    {
        // The search goes through nested children too and matches both object name and type, so a
        // widget of the right name but the wrong class also counts as missing.
        T* w = dialog.findChild<T*>(QString::fromLatin1(name));
        // QVERIFY can't be used here because it returns without a value. qFatal ends the whole run
        // instead, which spares callers a null check.
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
};

// A label's text as a reader hears it: without the shortcut mark and the colon.
QString spoken(const QLabel* label)
{
    // text() returns a copy, so stripping the mark leaves the label on screen as it was.
    // "&Serial:" would come out as "Serial".
    QString text = label->text().remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Qt Test runs each private slot as a test, except those ending in _data, which fill the rows for
// the test of the same name. A test runs once per row and builds its objects anew each time, so no
// row depends on another.
class TestTForm3 : public QObject
{
    Q_OBJECT
private slots:
    void window();
    void longSerialScrollsToTheTypedLine();
    void eachLabelStandsBesideItsField_data();
    void eachLabelStandsBesideItsField();
    void fieldsFollowInReadingOrder();
    void buttons_data();
    void buttons();
    void tabOrderFollowsTheFields();
    void osBoxOffersChoicesAndTakesTypedText();

    void readFormInfo_data();
    void readFormInfo();

    void outcome_data();
    void outcome();
    void enterInTheSerialStartsANewLine();
    void newWindowStartsWithCancelAndEmptyFields();
    void sharedInstanceHandsNothingOver();

    void refusesTextAListCannotHold_data();
    void refusesTextAListCannotHold();
};

void TestTForm3::window()
{
    DialogFixture f;
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Add a Program/Serial Entry"));
    QVERIFY(f.dialog.windowFlags() & Qt::WindowCloseButtonHint);
    // It opens whole on the screen, at least as large as its contents need.
    f.dialog.show();
    // frameGeometry includes the title bar and borders, so a window whose frame alone sticks out
    // of the usable screen area fails as well.
    QVERIFY(f.dialog.screen()->availableGeometry().contains(f.dialog.frameGeometry()));
    QVERIFY(f.dialog.width() >= f.dialog.minimumSizeHint().width());
    QVERIFY(f.dialog.height() >= f.dialog.minimumSizeHint().height());
}

// The serial box shows no scroll bars: a serial longer than the box scrolls with the
// caret, so the line being typed is always in view.
void TestTForm3::longSerialScrollsToTheTypedLine()
{
    DialogFixture f;
    f.dialog.show();
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    memo->setFocus();
    // Five more lines than fit, whatever the font. With a viewport 100 pixels high and a line
    // spacing of 16 this gives 6 + 5 = 11 lines, and "last" follows as the twelfth.
    const int lines = memo->viewport()->height() / memo->fontMetrics().lineSpacing() + 5;
    for (int i = 0; i < lines; ++i) {
        QTest::keyClicks(memo, QStringLiteral("line %1").arg(i));
        QTest::keyClick(memo, Qt::Key_Return);
    }
    QTest::keyClicks(memo, QStringLiteral("last"));
    QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
    // The cursor at the viewport's top left corner tells which line is shown first. The typed
    // lines are short, so a block number above 0 means that the first line has moved out of view.
    QVERIFY2(memo->cursorForPosition(QPoint(0, 0)).blockNumber() > 0,
             "the first line should scroll out");
    QVERIFY(!memo->verticalScrollBar()->isVisible());
    QVERIFY(!memo->horizontalScrollBar()->isVisible());
    // Back at the start, the first line comes into view again.
    QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(memo->cursorForPosition(QPoint(0, 0)).blockNumber(), 0);
}

// Rows hold object names, not texts, so a change of wording on the dialog needs no change here.
void TestTForm3::eachLabelStandsBesideItsField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("program") << "EditProgram"
                             << "LabelProgram";
    QTest::newRow("serial") << "MemoSerial"
                            << "LabelSerial";
    QTest::newRow("company") << "EditCompany"
                             << "LabelCompany";
    QTest::newRow("os") << "ComboBoxOS"
                        << "LabelOS";
    QTest::newRow("version") << "EditVersion"
                             << "LabelVersion";
}

void TestTForm3::eachLabelStandsBesideItsField()
{
    QFETCH(QString, field);
    QFETCH(QString, label);
    DialogFixture f;
    auto* w = f.child<QWidget>(qPrintable(field));
    auto* l = f.child<QLabel>(qPrintable(label));
    // The window is shown before anything is measured, since the layout gives the widgets their
    // final places only then.
    f.dialog.show();
    // The helper answers with a description of what is wrong; an empty string means the pair
    // stands correctly, and any other text becomes the failure message.
    const QString fault = labelBesideFault(l, w);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // A screen reader names the field by the label the eye sees beside it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    QVERIFY(face);
    const QString name = face->text(QAccessible::Name);
    // A part match is enough, so the accessible name may carry more than the label's words.
    QVERIFY2(name.contains(spoken(l)), qPrintable(name));
}

// Each field in the tab order stands below the one before it, or to its right on the
// same line, so the keyboard moves the way the eye reads.
void TestTForm3::fieldsFollowInReadingOrder()
{
    DialogFixture f;
    f.dialog.show();
    const QStringList fields{"EditProgram", "MemoSerial", "EditCompany", "ComboBoxOS",
                             "EditVersion"};
    for (int i = 1; i < fields.size(); ++i) {
        // geometry() is relative to the parent widget, so the comparison makes sense only while
        // the fields share one parent.
        const QRect before = f.child<QWidget>(qPrintable(fields[i - 1]))->geometry();
        const QRect here = f.child<QWidget>(qPrintable(fields[i]))->geometry();
        // QRect::bottom() is the last row inside the rectangle: a field with top 10 and height 20
        // has bottom 29, so a next field starting at 30 counts as below.
        const bool below = here.top() > before.bottom();
        // Being further right isn't enough: the two fields must also overlap in height, or a field
        // placed up and to the right would pass.
        const bool rightOnTheLine = here.left() > before.right() && here.top() < before.bottom() &&
                                    here.bottom() > before.top();
        QVERIFY2(below || rightOnTheLine, qPrintable(fields[i]));
    }
}

void TestTForm3::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("OK") << "BitBtnOK" << true;
    QTest::newRow("Bounce") << "BitBtnBounce" << false;
    QTest::newRow("Cancel") << "BitBtnCancel" << false;
}

void TestTForm3::buttons()
{
    QFETCH(QString, name);
    QFETCH(bool, isDefault);
    DialogFixture f;
    auto* b = f.child<QPushButton>(qPrintable(name));
    f.dialog.show();
    QVERIFY(!b->text().isEmpty());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), b->text().remove(QLatin1Char('&')));
    QCOMPARE(b->isDefault(), isDefault);
    QVERIFY(!b->icon().isNull());
    // An icon object can be non-null and still yield no image, so a real 16 by 16 picture is asked
    // for too.
    QVERIFY(!b->icon().pixmap(16, 16).isNull());
    // The buttons stand below every field, Cancel, Bounce and OK from left to right.
    for (const char* field :
         {"EditProgram", "MemoSerial", "EditCompany", "ComboBoxOS", "EditVersion"})
        QVERIFY2(b->geometry().top() > f.child<QWidget>(field)->geometry().bottom(), field);
    const QList<QPushButton*> row{f.child<QPushButton>("BitBtnCancel"),
                                  f.child<QPushButton>("BitBtnBounce"),
                                  f.child<QPushButton>("BitBtnOK")};
    // Cancel has index 0 and so no left neighbour to compare with. Bounce is compared with Cancel,
    // and OK with Bounce.
    const auto at = row.indexOf(b);
    if (at > 0)
        QVERIFY(b->geometry().left() > row[at - 1]->geometry().right());
    QCOMPARE(b->geometry().center().y(), row.first()->geometry().center().y());
}

void TestTForm3::tabOrderFollowsTheFields()
{
    DialogFixture f;
    const QStringList expected{"EditProgram", "MemoSerial", "EditCompany",  "ComboBoxOS",
                               "EditVersion", "BitBtnOK",   "BitBtnBounce", "BitBtnCancel"};
    QStringList order;
    QWidget* w = f.child<QWidget>("EditProgram");
    // The focus chain is a ring, so the walk ends when it is back at its start. It also passes
    // widgets that are not in the list, such as labels or inner parts of a field; these are
    // skipped, and each listed name is taken once.
    do {
        if (expected.contains(w->objectName()) && !order.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != f.child<QWidget>("EditProgram"));
    QCOMPARE(order, expected);
    // Tab leaves the serial rather than typing a tab into it.
    QVERIFY(f.child<QPlainTextEdit>("MemoSerial")->tabChangesFocus());
}

void TestTForm3::osBoxOffersChoicesAndTakesTypedText()
{
    DialogFixture f;
    auto* box = f.child<QComboBox>("ComboBoxOS");
    QVERIFY(box->isEditable());
    QCOMPARE(f.dialog.os(), QString());
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    QVERIFY(items.size() > 1);
    // removeDuplicates returns how many entries it took out. With 0 the list is unchanged, so its
    // indexes still match those of the box in the loop below.
    QCOMPARE(items.removeDuplicates(), 0);
    // Every choice is a text that a list can hold, and picking it makes it the OS.
    for (int i = 0; i < items.size(); ++i) {
        QVERIFY(!items[i].isEmpty());
        QVERIFY2(Cp1252::encodeListText(items[i]).has_value(), qPrintable(items[i]));
        box->setCurrentIndex(i);
        QCOMPARE(f.dialog.os(), items[i]);
    }

    // Typed text and Enter in the box keep the choices as they were, and the typed OS
    // is handed over as typed.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    f.dialog.setProgram(QStringLiteral("Zip"));
    f.dialog.show();
    box->setFocus();
    QTest::keyClicks(box, "Linux");
    // By default an editable QComboBox adds typed text to its list on Enter, which is what the
    // comparison of the items guards against. The same key also presses OK, which fills the
    // hand-over checked last.
    QTest::keyClick(box, Qt::Key_Return);
    QStringList after;
    for (int i = 0; i < box->count(); ++i)
        after << box->itemText(i);
    QCOMPARE(after, items);
    QCOMPARE(f.handOver.EntryOS, QByteArray("Linux"));
}

// The serial column uses "\n" as the memo does, while the expected bytes end every line in "\r\n",
// the last one too. The other fields get no line ending.
void TestTForm3::readFormInfo_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("os");
    QTest::addColumn<int>("osItem"); // picked from the list instead of typed; -1: typed
    QTest::addColumn<QByteArray>("entryProgram");
    QTest::addColumn<QByteArray>("entrySerial");
    QTest::addColumn<QByteArray>("entryOS");
    QTest::addColumn<bool>("wrapsOnScreen");

    // This row and the next expect the same bytes: a final line break ends the last line and
    // doesn't start another one.
    QTest::newRow("two lines without final line break")
        << "Zip"
        << "AB-12\nCD-34"
        << "Windows 95" << -1 << QByteArray("Zip") << QByteArray("AB-12\r\nCD-34\r\n")
        << QByteArray("Windows 95") << false;
    QTest::newRow("two lines with final line break")
        << "Zip"
        << "AB-12\nCD-34\n"
        << "Windows 95" << -1 << QByteArray("Zip") << QByteArray("AB-12\r\nCD-34\r\n")
        << QByteArray("Windows 95") << false;
    QTest::newRow("empty middle line counts")
        << "Zip"
        << "one\n\nthree"
        << "" << -1 << QByteArray("Zip") << QByteArray("one\r\n\r\nthree\r\n") << QByteArray()
        << false;
    // Nothing typed means no lines, so no "\r\n" is expected. The next row differs by a single
    // "\n", which makes one empty line and gives exactly one "\r\n".
    QTest::newRow("empty memo gives an empty serial")
        << "Zip"
        << ""
        << "" << -1 << QByteArray("Zip") << QByteArray() << QByteArray() << false;
    QTest::newRow("a memo of one empty line")
        << "Zip"
        << "\n"
        << "" << -1 << QByteArray("Zip") << QByteArray("\r\n") << QByteArray() << false;
    QTest::newRow("free-text OS is stored as typed")
        << "Zip"
        << "1"
        << "Debian 12 / wine" << -1 << QByteArray("Zip") << QByteArray("1\r\n")
        << QByteArray("Debian 12 / wine") << false;
    // The picked item is handed over as the box shows it (entryOS empty: the item's text).
    QTest::newRow("OS picked from the list")
        << "Zip"
        << "1"
        << "" << 1 << QByteArray("Zip") << QByteArray("1\r\n") << QByteArray() << false;
    QTest::newRow("blanks are kept") << "  Zip "
                                     << " 1 "
                                     << " x " << -1 << QByteArray("  Zip ") << QByteArray(" 1 \r\n")
                                     << QByteArray(" x ") << false;
    // Each character must become one Windows-1252 byte: U+20AC gives 80, U+0160 gives 8A, U+00FF
    // gives FF. A hex escape in a literal runs on while hex digits follow, so a letter from A to F
    // right after one would change the byte; the blank and the N here end it.
    QTest::newRow("code-page letters and the euro sign")
        << QString::fromUtf8("Caf\u00e9 \u20ac") << QString::fromUtf8("\u00ff\u0160")
        << QString::fromUtf8("\u00a0NT") << -1 << QByteArray("Caf\xE9 \x80")
        << QByteArray("\xFF\x8A\r\n") << QByteArray("\xA0NT") << false;
    // 30 times 6 characters make 180 without a single blank, so wrapping has to happen inside the
    // word.
    const QString longLine = QString("ABCDE-").repeated(30);
    QTest::newRow("a long line that wraps on screen stays one line")
        << "Zip" << longLine << "" << -1 << QByteArray("Zip") << longLine.toLatin1() + "\r\n"
        << QByteArray() << true;
    // 40 times "word " is 200 characters; trimming the last blank leaves 199. Here the line can
    // break at blanks, and those must not turn into line ends.
    QTest::newRow("long words between blanks wrap and stay one line")
        << "Zip" << QString("word ").repeated(40).trimmed() << "" << -1 << QByteArray("Zip")
        << QString("word ").repeated(40).trimmed().toLatin1() + "\r\n"
        << QByteArray() << true;
}

void TestTForm3::readFormInfo()
{
    QFETCH(QString, program);
    QFETCH(QString, serial);
    QFETCH(QString, os);
    QFETCH(int, osItem);
    QFETCH(QByteArray, entryProgram);
    QFETCH(QByteArray, entrySerial);
    QFETCH(QByteArray, entryOS);
    QFETCH(bool, wrapsOnScreen);

    DialogFixture f;
    f.dialog.setProgram(program);
    f.dialog.setSerial(serial);
    f.dialog.setCompany(QStringLiteral("Acme"));
    if (osItem >= 0) {
        auto* box = f.child<QComboBox>("ComboBoxOS");
        QVERIFY(box->count() > osItem);
        box->setCurrentIndex(osItem);
        // The row can't know the item's text, so the expected bytes are worked out here, with Qt's
        // own encoder rather than the program's, to keep the check independent.
        entryOS = QStringEncoder("windows-1252").encode(box->itemText(osItem));
    } else
        f.dialog.setOS(os);
    f.dialog.setVersion(QStringLiteral("2.0"));

    // The wrap is proved before the form is read, as the row would otherwise pass without testing
    // anything. The window has to be shown because the wrap width comes from the memo's real size.
    if (wrapsOnScreen) {
        f.dialog.show();
        auto* memo = f.child<QPlainTextEdit>("MemoSerial");
        // The serial holds no "\n" in these rows, so the whole text is the first block, and more
        // than one layout line in it can only come from wrapping.
        const QTextBlock block = memo->document()->firstBlock();
        memo->document()->documentLayout()->blockBoundingRect(block); // lays the block out
        QVERIFY2(block.layout()->lineCount() > 1, "the line should wrap on screen");
    }

    // Called directly, without a button: reading the form fills the hand-over and returns true
    // when every field passes.
    QVERIFY(f.dialog.ReadFormInfo());
    QCOMPARE(f.handOver.EntryProgram, entryProgram);
    QCOMPARE(f.handOver.EntrySerial, entrySerial);
    QCOMPARE(f.handOver.EntryCompany, QByteArray("Acme"));
    QCOMPARE(f.handOver.EntryOS, entryOS);
    QCOMPARE(f.handOver.EntryVersion, QByteArray("2.0"));
    QVERIFY(f.prompts.messages.isEmpty());
}

// The action is a small command: "click" with a button's name, "key" with a key and the widget
// that gets it, "close", or else the name of a dialog method. Expected tags are 1 for OK, 2 for
// Bounce and 0 for every way of cancelling.
void TestTForm3::outcome_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK button") << "click BitBtnOK" << 1 << true;
    QTest::newRow("Bounce button") << "click BitBtnBounce" << 2 << true;
    QTest::newRow("Cancel button") << "click BitBtnCancel" << 0 << false;
    QTest::newRow("close box") << "close" << 0 << false;
    QTest::newRow("Esc") << "key Escape EditProgram" << 0 << false;
    QTest::newRow("Enter in the program name") << "key Return EditProgram" << 1 << true;
    QTest::newRow("Enter in the company") << "key Return EditCompany" << 1 << true;
    QTest::newRow("Enter in the OS box") << "key Return ComboBoxOS" << 1 << true;
    QTest::newRow("Enter in the version") << "key Return EditVersion" << 1 << true;
    QTest::newRow("OK method") << "BitBtnOKClick" << 1 << true;
    QTest::newRow("Bounce method") << "BitBtnBounceClick" << 2 << true;
    QTest::newRow("Cancel method") << "BitBtnCancelClick" << 0 << false;
}

void TestTForm3::outcome()
{
    QFETCH(QString, action);
    QFETCH(int, tag);
    QFETCH(bool, accepted);

    DialogFixture f;
    f.dialog.setProgram(QStringLiteral("Zip"));
    f.dialog.setSerial(QStringLiteral("123"));
    f.dialog.show();
    // Must come after the dialog is built, since building it sets the shared Tag to 0. With -1 in
    // place, a 0 at the end shows that cancelling itself wrote the value.
    f.shared.Tag = -1; // whatever an earlier showing left

    const QStringList words = action.split(' ');
    if (words[0] == "click") {
        QTest::mouseClick(f.child<QPushButton>(qPrintable(words[1])), Qt::LeftButton);
    } else if (words[0] == "key") {
        auto* target = f.child<QWidget>(qPrintable(words[2]));
        target->setFocus();
        // Any key word other than "Return" is sent as Escape, so a row with a new key needs a
        // branch here.
        QTest::keyClick(target, words[1] == "Return" ? Qt::Key_Return : Qt::Key_Escape);
    } else if (action == "close") {
        QVERIFY(f.dialog.close());
    } else {
        // The method is found by name at run time, so it must be known to the meta-object system;
        // a misspelt or unregistered name returns false and fails the row. The call finishes
        // before the checks below, as both sides live in the same thread.
        QVERIFY(QMetaObject::invokeMethod(&f.dialog, qPrintable(action)));
    }

    QCOMPARE(f.shared.Tag, tag);
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(f.dialog.Tag, 0); // the showing window keeps nothing itself
    if (accepted) {
        QCOMPARE(f.handOver.EntryProgram, QByteArray("Zip"));
        QCOMPARE(f.handOver.EntrySerial, QByteArray("123\r\n"));
    } else {
        // Cancelling must leave the hand-over alone, although the fields held text when the window
        // closed.
        QCOMPARE(f.handOver.EntryProgram, QByteArray("before"));
        QCOMPARE(f.handOver.EntrySerial, QByteArray("before"));
    }
}

void TestTForm3::enterInTheSerialStartsANewLine()
{
    DialogFixture f;
    f.dialog.show();
    f.shared.Tag = -1;
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    memo->setFocus();
    QTest::keyClicks(memo, "AB");
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "CD");
    // The keypad's Enter is a key code of its own, apart from Return, and a dialog would take
    // either as a press of its default button. Both must reach the memo.
    QTest::keyClick(memo, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(memo, "EF");

    QVERIFY(f.dialog.isVisible());
    // Still the marker: neither of the two keys ended the dialog, not even as a Cancel.
    QCOMPARE(f.shared.Tag, -1);
    QCOMPARE(f.dialog.serial(), QStringLiteral("AB\nCD\nEF"));

    QTest::keyClicks(f.child<QLineEdit>("EditProgram"), "Zip");
    QTest::keyClick(f.child<QLineEdit>("EditProgram"), Qt::Key_Return);
    QCOMPARE(f.shared.Tag, 1);
    // Three typed lines give three line ends, though no Enter followed "EF".
    QCOMPARE(f.handOver.EntrySerial, QByteArray("AB\r\nCD\r\nEF\r\n"));
}

void TestTForm3::newWindowStartsWithCancelAndEmptyFields()
{
    // The fixture isn't used because two windows in turn must share one hand-over and one shared
    // instance here.
    FakePrompts prompts;
    EntryHandOver handOver;
    TForm3 shared;
    {
        // The inner block destroys the first window before the next is built. Its outcome outlives
        // it because Tag is kept in the shared instance.
        TForm3 first(handOver, prompts, &shared);
        first.setProgram(QStringLiteral("Zip"));
        first.setOS(QStringLiteral("Windows 95"));
        first.BitBtnBounceClick();
        QCOMPARE(shared.Tag, 2);
    }
    // After a Bounce, a showing ended by nothing but closing the window is a Cancel,
    // also when the window was never pressed at all.
    TForm3 next(handOver, prompts, &shared);
    // The constructor alone resets the outcome: nothing has been shown or pressed yet, and the 2
    // from the Bounce is already gone.
    QCOMPARE(shared.Tag, 0);
    QCOMPARE(next.program(), QString());
    QCOMPARE(next.serial(), QString());
    QCOMPARE(next.company(), QString());
    QCOMPARE(next.os(), QString());
    QCOMPARE(next.version(), QString());
    QCOMPARE(prompts.execDialog(next), int(QDialog::Rejected));
    QCOMPARE(shared.Tag, 0);
    // The hand-over keeps the last values between showings.
    QCOMPARE(handOver.EntryProgram, QByteArray("Zip"));
}

void TestTForm3::sharedInstanceHandsNothingOver()
{
    // Built without hand-over, prompts or a shared instance, as the object that only holds the
    // outcome. Reading the form must then fail, and OK must leave even its own Tag at -1.
    TForm3 shared;
    shared.setProgram(QStringLiteral("Zip"));
    shared.Tag = -1;
    QVERIFY(!shared.ReadFormInfo());
    shared.BitBtnOKClick();
    QCOMPARE(shared.Tag, -1);
}

void TestTForm3::refusesTextAListCannotHold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("focused");
    QTest::newRow("^ in the name") << "program"
                                   << "Zip^2"
                                   << "^"
                                   << "LabelProgram"
                                   << "EditProgram";
    // The bad character sits after a line break, so a check that stopped at the first line would
    // miss it.
    QTest::newRow("~ in the second serial line") << "serial"
                                                 << "123\n45~6"
                                                 << "~"
                                                 << "LabelSerial"
                                                 << "MemoSerial";
    QTest::newRow("~ in the company") << "company"
                                      << "A~B"
                                      << "~"
                                      << "LabelCompany"
                                      << "EditCompany";
    // The diaeresis does exist in Windows-1252, so this row shows that fitting the code page isn't
    // enough. The omega in the next row has no place in the code page at all.
    QTest::newRow("diaeresis in the OS")
        << "os" << QString::fromUtf8("Win\u00a8") << QString::fromUtf8("\u00a8") << "LabelOS"
        << "ComboBoxOS";
    QTest::newRow("Greek omega in the version") << "version" << QString::fromUtf8("1.0\u03a9")
                                                << QString::fromUtf8("\u03a9") << "LabelVersion"
                                                << "EditVersion";
    // This character takes two UTF-16 units in a QString. The message must contain both together,
    // so a check that reports a single unit would fail.
    QTest::newRow("character outside the basic plane in the serial")
        << "serial" << QString::fromUtf8("key \U0001F511") << QString::fromUtf8("\U0001F511")
        << "LabelSerial"
        << "MemoSerial";
}

void TestTForm3::refusesTextAListCannotHold()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, character);
    QFETCH(QString, label);
    QFETCH(QString, focused);

    DialogFixture f;
    // The two lists run in parallel: a field's position in the second is that of its good text in
    // the first. For "os" the index is 3, so only "Windows 95" is replaced by the bad text.
    const QStringList good{"Zip", "123", "Acme", "Windows 95", "1.0"};
    const QStringList fields{"program", "serial", "company", "os", "version"};
    QStringList typed = good;
    typed[fields.indexOf(field)] = text;
    f.dialog.setProgram(typed[0]);
    f.dialog.setSerial(typed[1]);
    f.dialog.setCompany(typed[2]);
    f.dialog.setOS(typed[3]);
    f.dialog.setVersion(typed[4]);
    f.dialog.show();
    f.shared.Tag = -1;
    // The focus starts on a field other than the faulty one in every row. Otherwise the later
    // focus check would pass even if the refusal moved nothing.
    f.child<QWidget>(label == "LabelProgram" ? "EditVersion" : "EditProgram")->setFocus();

    // Both ways of accepting are tried in turn, the second on a window that has to be still open
    // after the first refusal.
    QTest::mouseClick(f.child<QPushButton>("BitBtnOK"), Qt::LeftButton);
    f.dialog.BitBtnBounceClick();

    // Each press is refused with a message that names the character and the field by
    // the label the user sees.
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    // Exactly one message per press. A failed comparison leaves the test at once, so the indexing
    // below is reached only with two entries.
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors[1], errors[0]);
    QVERIFY2(errors[0].contains(character), qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(spoken(f.child<QLabel>(qPrintable(label)))), qPrintable(errors[0]));
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.shared.Tag, -1);
    // In most rows the program name is fine and still isn't written: one bad field holds back the
    // whole entry, so the hand-over is not left half filled.
    QCOMPARE(f.handOver.EntryProgram, QByteArray("before"));
    QCOMPARE(f.handOver.EntrySerial, QByteArray("before"));
    // focusWidget gives the widget focused within this window, whether or not the desktop has made
    // the window active.
    QCOMPARE(f.dialog.focusWidget(), f.child<QWidget>(qPrintable(focused)));
    const QStringList kept{f.dialog.program(), f.dialog.serial(), f.dialog.company(), f.dialog.os(),
                           f.dialog.version()};
    // A refusal must not clear or trim anything, neither the bad text nor the four good ones.
    QCOMPARE(kept, typed);

    // Once the field is changed, OK goes through.
    typed[fields.indexOf(field)] = good[fields.indexOf(field)];
    f.dialog.setProgram(typed[0]);
    f.dialog.setSerial(typed[1]);
    f.dialog.setCompany(typed[2]);
    f.dialog.setOS(typed[3]);
    f.dialog.setVersion(typed[4]);
    f.dialog.BitBtnOKClick();
    // The earlier refusals leave no lasting block: the same window accepts once its texts are
    // valid.
    QCOMPARE(f.shared.Tag, 1);
    QVERIFY(!f.dialog.isVisible());
    QCOMPARE(f.handOver.EntryProgram, QByteArray("Zip"));
}

// Creates the application object that widgets need and runs the tests. The class is declared in a
// .cpp file, so its generated meta-object code has to be included at the end, after the class is
// known.
QTEST_MAIN(TestTForm3)
#include "tst_tform3.moc"

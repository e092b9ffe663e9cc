/*
 * Tests searching while typing, the shortcuts into and out of the find box, and the All fields
 * option. Typing starts a single-shot timer in FindPanel, and its timeout runs the search; Enter
 * searches at once and is the only way here that a text enters the history. The tests trigger the
 * timeout themselves, so they never wait for the clock. Results are read from ListView2 as in the
 * other search tests, and count as right only if the status line agrees.
 */
#include "app/FindPanel.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

// Tables pair a text with its expected results, so a new search case needs only a new row.
class TestSearchTyping : public QObject
{
    Q_OBJECT
private slots:
    void resultsFollowTheTypingAfterAPause_data();
    void resultsFollowTheTypingAfterAPause();
    void ctrlFGoesToTheFindBoxAndEscLeaves();
    void allFields_data();
    void allFields();
    void allFieldsReadsAppliedFields();
};

// gamma's company holds the single byte E9, an accented small letter. 7zap has an empty company
// between two separators, which keeps Windows XP in the OS field and 2.0 in the version.
const QByteArray ZipList("NRQ^WinZip~w1~c~o~v~fifth^gamma~g~Caf\xE9^UNZIPPER~u~c2^zip~z1"
                         "^Zip~z2^7zap~7~~Windows XP~2.0\xA8");

// The box that takes the search text; its item list is the history, so count() tells how many
// texts were kept.
static QComboBox* findBox(WindowFixture& f)
{
    return f.child<QComboBox>("ComboBox1");
}

// What the pause after the last key does; the test stands in for the clock.
static void pauseInTyping(WindowFixture& f)
{
    // The text change just before must have started the timer, so an inactive one means that the
    // typing was not noticed.
    QTimer& timer = f.child<FindPanel>("Panel3")->typingTimer();
    QVERIFY(timer.isActive());
    // Long enough that a typist's next key comes first, short enough to feel at once.
    QVERIFY2(timer.interval() >= 50 && timer.interval() <= 500,
             qPrintable(QString::number(timer.interval())));
    QVERIFY(timer.isSingleShot());
    // timeout is a private signal that other classes cannot emit, so it is invoked by name. This
    // does not stop the running timer; the panel has to do that itself, which the caller checks
    // afterwards.
    QMetaObject::invokeMethod(&timer, "timeout");
}

void TestSearchTyping::resultsFollowTheTypingAfterAPause_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("erased"); // backspaces after typing
    QTest::addColumn<QStringList>("results");
    QTest::newRow("part of a name") << "zi" << 0 << QStringList{"UNZIPPER", "WinZip", "zip", "Zip"};
    QTest::newRow("more letters narrow it") << "unz" << 0 << QStringList{"UNZIPPER"};
    // gamx matches nothing, but one backspace leaves gam. Only the text at the time of the pause
    // may count.
    QTest::newRow("corrected text") << "gamx" << 1 << QStringList{"gamma"};
    QTest::newRow("all erased") << "ga" << 2 << QStringList{"No matching items found"};
}

// Types key by key, fires the pause and compares the results, then types one more letter and
// presses Enter. Before the pause the results must be empty, and only Enter may add to the
// history.
void TestSearchTyping::resultsFollowTheTypingAfterAPause()
{
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(QStringList, results);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", ZipList)});
    w.btnSearchClick();
    QTest::keyClicks(findBox(f), typed);
    for (int i = 0; i < erased; ++i)
        QTest::keyClick(findBox(f), Qt::Key_Backspace);
    // Nothing is searched before the pause.
    QCOMPARE(f.captions("ListView2"), QStringList{});
    pauseInTyping(f);
    QCOMPARE(f.captions("ListView2"), results);
    // The placeholder is a row as well, so the number of rows would give 1 where the status says
    // 0.
    const int found = results == QStringList{"No matching items found"} ? 0 : int(results.size());
    QCOMPARE(w.statusText(), QStringLiteral("Found %1 matching item(s)").arg(found));
    // What was typed on the way is no search of the user's.
    QCOMPARE(findBox(f)->count(), 0);
    QVERIFY(!f.child<FindPanel>("Panel3")->typingTimer().isActive());
    // Enter keeps the text, and a pending pause is answered by it.
    QTest::keyClicks(findBox(f), "z");
    // The timer is running again from the z. Enter must stop it, or the same search would run a
    // second time after the pause.
    QTest::keyClick(findBox(f), Qt::Key_Return);
    QVERIFY(!f.child<FindPanel>("Panel3")->typingTimer().isActive());
    QCOMPARE(findBox(f)->count(), 1);
    // The z was appended to what the row had left, for example zi to ziz, so the history is
    // compared with the box's own text.
    QCOMPARE(findBox(f)->itemText(0), findBox(f)->currentText());
}

void TestSearchTyping::ctrlFGoesToTheFindBoxAndEscLeaves()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", ZipList)});
    w.show();
    // Keyboard focus belongs to the active window, so focusWidget() gives no usable answer until
    // activation has happened.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    f.list()->setFocus();
    QTest::keyClick(f.list(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w.SearchMode());
    QCOMPARE(QApplication::focusWidget(), findBox(f));
    // Again from the results: the cursor goes back to the box, its text selected.
    QTest::keyClicks(findBox(f), "zip");
    QTest::keyClick(findBox(f), Qt::Key_Return);
    auto* results = f.child<EntryListView>("ListView2");
    results->setFocus();
    // Ctrl+F must work from either list. In search mode already, it must not switch the mode off
    // but only move the cursor.
    QTest::keyClick(results, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w.SearchMode());
    QCOMPARE(QApplication::focusWidget(), findBox(f));
    // The old text is selected so that the next key replaces it.
    QCOMPARE(findBox(f)->lineEdit()->selectedText(), QStringLiteral("zip"));
    // Esc leaves search mode, and the entry list takes the cursor.
    QTest::keyClick(findBox(f), Qt::Key_Escape);
    QVERIFY(!w.SearchMode());
    QCOMPARE(QApplication::focusWidget(), f.list());
    QVERIFY(!f.child<QWidget>("Panel3")->isVisible());
}

// Most texts occur in one field of one entry only, so a result shows that this field was read. The
// last row guards the plain name search, which must give the same rows either way.
void TestSearchTyping::allFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");     // names only
    QTest::addColumn<QStringList>("allFields"); // with All fields
    const QStringList none{"No matching items found"};
    QTest::newRow("serial") << "z1" << none << QStringList{"zip"};
    QTest::newRow("company") << "C2" << none << QStringList{"UNZIPPER"};
    QTest::newRow("OS and version") << "windows xp" << none << QStringList{"7zap"};
    QTest::newRow("a field after the version") << "FIFTH" << none << QStringList{"WinZip"};
    // The search text is the capital in UTF-8, the list has the small letter as one byte. They
    // match only if the bytes are decoded and case is ignored beyond ASCII.
    QTest::newRow("accented capital finds its small letter")
        << QString::fromUtf8("CAF\xC3\x89") << none << QStringList{"gamma"};
    QTest::newRow("names as before") << "zip" << QStringList{"UNZIPPER", "WinZip", "zip", "Zip"}
                                     << QStringList{"UNZIPPER", "WinZip", "zip", "Zip"};
}

// Runs each text twice, first by name alone and then with the box ticked, in the same window.
void TestSearchTyping::allFields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, allFields);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", ZipList)});
    w.btnSearchClick();
    auto* check = f.child<QCheckBox>("CheckAllFields");
    QVERIFY(!check->isChecked());
    // Its caption is what a screen reader hears.
    QVERIFY(!check->text().isEmpty());
    // The ampersand in the caption marks the shortcut letter and is not spoken, so it is taken out
    // before comparing.
    QCOMPARE(QAccessible::queryAccessibleInterface(check)->text(QAccessible::Name),
             check->text().remove('&'));
    findBox(f)->setEditText(text);
    QTest::keyClick(findBox(f), Qt::Key_Return);
    QCOMPARE(f.captions("ListView2"), names);
    // The choice searches again at once, without keeping anything new.
    check->setChecked(true);
    QCOMPARE(f.captions("ListView2"), allFields);
    QCOMPARE(w.statusText(),
             QStringLiteral("Found %1 matching item(s)")
                 .arg(allFields == QStringList{"No matching items found"} ? 0 : allFields.size()));
    // The one item comes from the Enter above. It is kept even for texts that matched nothing.
    QCOMPARE(findBox(f)->count(), 1);
    // A result found by a field shows its entry.
    f.selectRows({0}, "ListView2");
    w.ListView2Click();
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), allFields.first());
}

// Applied changes live in memory until a save. The search must see the new serial and must no
// longer find the old one.
void TestSearchTyping::allFieldsReadsAppliedFields()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", ZipList)});
    f.click(f.rowOf("zip"));
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    // With everything selected, the first key replaces z1 instead of adding to it.
    memo->selectAll();
    QTest::keyClicks(memo, "Q-77");
    w.BitBtnApplyClick();
    w.btnSearchClick();
    f.child<QCheckBox>("CheckAllFields")->setChecked(true);
    const QStringList none{"No matching items found"};
    // Upper and lower case are mixed on purpose: Q-77 was typed and q-77 is searched. z1 was the
    // serial before Apply.
    for (const auto& [text, results] : {std::pair{QStringLiteral("q-77"), QStringList{"zip"}},
                                        std::pair{QStringLiteral("z1"), none}}) {
        // Setting the text from code starts the timer as typing does, which pauseInTyping checks.
        findBox(f)->setEditText(text);
        pauseInTyping(f);
        QCOMPARE(f.captions("ListView2"), results);
    }
}

QTEST_MAIN(TestSearchTyping)
#include "tst_searchtyping.moc"

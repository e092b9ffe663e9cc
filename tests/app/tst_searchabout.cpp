/*
 * Drives the main window through searching the open list and showing the About panel, and checks
 * what the user would see. Each test builds a WindowFixture and starts the window, in many cases
 * on a small list file, then calls the window's handlers or sends key and mouse events. Search
 * mode is switched on before a text is entered, and answers to questions are queued before the
 * step that asks. Search results and About use the same entry panel fields as the entry list, so
 * the tests check whose data those fields hold.
 */
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the test
// of the same name, which then runs once per row.
class TestSearchAbout : public QObject
{
    Q_OBJECT
private slots:
    void searchFindsAnyCaseSortedAscending();
    void searchWithNothingToFind_data();
    void searchWithNothingToFind();
    void historyIgnoresCase();
    void resultShowsItsOwnEntry();
    void modeOffAndOnKeepsResults();
    void aboutTwice();
    void openingHidesAbout();
    void readMeFoundInAnyCase();
    void longReadMeScrolls_data();
    void longReadMeScrolls();
    void urlLabelOpensItsAddress();
};

// After the NRQ identifier, ^ starts an entry, ~ parts its fields and the byte A8 ends the list.
// Four of the six names hold "zip" in some case; gamma and 7zap do not.
const QByteArray
    ZipList("NRQ^WinZip~w1~c~o~v~fifth^gamma~g^UNZIPPER~u~c2^zip~z1^Zip~z2^7zap~7\xA8");

static QString memo(WindowFixture& f)
{
    return f.child<QPlainTextEdit>("MemoSerial")->toPlainText();
}

// Sets the text without typing it, so Return is the one key pressed. Callers switch search mode on
// first.
static void search(WindowFixture& f, const QString& text)
{
    f.child<QComboBox>("ComboBox1")->setEditText(text);
    QTest::keyClick(f.child<QComboBox>("ComboBox1"), Qt::Key_Return);
}

void TestSearchAbout::searchFindsAnyCaseSortedAscending()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", ZipList)});
    w.ListView1ColumnClick(0); // entry list descending: results still ascend
    w.btnSearchClick();
    QVERIFY(w.SearchMode());
    QVERIFY(f.child<QToolButton>("btnSearch")->isChecked());
    search(f, "zip");
    QCOMPARE(f.captions("ListView2"), (QStringList{"UNZIPPER", "WinZip", "zip", "Zip"}));
    QCOMPARE(w.statusText(), QStringLiteral("Found 4 matching item(s)"));
    // The first header click after a search descends.
    w.ListView2ColumnClick(0);
    // zip stays ahead of Zip in both directions: without regard to case the names are equal, so
    // they keep their file order and are not reversed.
    QCOMPARE(f.captions("ListView2"), (QStringList{"zip", "Zip", "WinZip", "UNZIPPER"}));
    // Checks the pairs 0-1, 1-2 and 2-3. Equal names may give 0, so the strict check of Zip
    // against WinZip below is what rules out a comparison that is 0 throughout.
    for (int r = 0; r + 1 < 4; ++r)
        QVERIFY(w.ListView2Compare(r, r + 1) <= 0);
    QVERIFY(w.ListView2Compare(1, 2) < 0);
}

void TestSearchAbout::searchWithNothingToFind_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty text") << ZipList << "";
    QTest::newRow("empty list") << QByteArray("NRQ\xA8") << "zip";
    QTest::newRow("no name contains it") << ZipList << "rar";
}

void TestSearchAbout::searchWithNothingToFind()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, text);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", list)});
    w.btnSearchClick();
    search(f, text);
    QCOMPARE(f.captions("ListView2"), QStringList{"No matching items found"});
    QCOMPARE(w.statusText(), QStringLiteral("Found 0 matching item(s)"));
    // The placeholder stands for no entry.
    f.selectRows({0}, "ListView2");
    w.ListView2Click();
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QString());
    QCOMPARE(w.shownEntry(), NoEntry);
}

void TestSearchAbout::historyIgnoresCase()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", ZipList)});
    w.btnSearchClick();
    search(f, "zip");
    // Differs from the stored zip by case alone, so it adds no item and the first spelling stays.
    // zipper is new and goes to the top: three searches leave two items.
    search(f, "Zip");
    search(f, "zipper");
    auto* box = f.child<QComboBox>("ComboBox1");
    QCOMPARE(box->count(), 2);
    QCOMPARE(box->itemText(0), QStringLiteral("zipper"));
    QCOMPARE(box->itemText(1), QStringLiteral("zip"));
}

void TestSearchAbout::resultShowsItsOwnEntry()
{
    WindowFixture f;
    // Cuts off the end byte, adds a seventh entry and ends the list again, so that two entries are
    // named exactly zip, with the serials z1 and second.
    TForm1& w = f.start({f.listFile("l.nrq", ZipList.chopped(1) + "^zip~second\xA8")});
    // Apply to one "zip" through the entry list.
    f.click(f.rowOf("zip"));
    f.child<QLineEdit>("EditVersion")->insert("applied");
    w.BitBtnApplyClick();
    w.btnSearchClick();
    search(f, "zip");
    const QStringList results = f.captions("ListView2");
    // The last three names are equal without case and follow file order: row 2 is z1, row 3 is z2
    // and row 4 is second. The rows selected below rest on this.
    QCOMPARE(results, (QStringList{"UNZIPPER", "WinZip", "zip", "Zip", "zip"}));
    // Five fields: the fifth shows between question marks.
    f.selectRows({1}, "ListView2");
    w.ListView2Click();
    QCOMPARE(memo(f), QStringLiteral("w1\n???fifth???"));
    // Two results of the same name each show their own entry.
    f.selectRows({4}, "ListView2");
    w.ListView2Click();
    QCOMPARE(memo(f), QStringLiteral("second"));
    // Stays empty: the version applied to the first zip must not turn up under the second through
    // their common name.
    QCOMPARE(f.child<QLineEdit>("EditVersion")->text(), QString());
    f.selectRows({2}, "ListView2");
    w.ListView2Click();
    QCOMPARE(memo(f), QStringLiteral("z1"));
    QCOMPARE(f.child<QLineEdit>("EditVersion")->text(), QStringLiteral("applied"));
    // Apply on a shown result applies to that result's entry.
    f.child<QLineEdit>("EditCompany")->insert("R");
    QTest::keyClick(f.child<QLineEdit>("EditCompany"), Qt::Key_Shift);
    QVERIFY(f.child<QPushButton>("BitBtnApply")->isEnabled());
    w.BitBtnApplyClick();
    const EntryId shown = w.shownEntry();
    QCOMPARE(w.document().entries().name(shown).toByteArray(), QByteArray("zip"));
    // Both entries have the same name, so the serial tells them apart: z1 means the change was
    // stored for row 2 and not for the later zip.
    QVERIFY(w.document().overlay().find(shown)->serial().startsWith("z1"));
}

// btnSearchClick toggles the mode, so the three calls switch it on, off and on again.
// isVisibleTo() tells whether a widget would be visible if the window were shown, so the test need
// not show it.
void TestSearchAbout::modeOffAndOnKeepsResults()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", ZipList)});
    w.btnSearchClick();
    search(f, "gam");
    w.btnSearchClick();
    QVERIFY(!w.SearchMode());
    QVERIFY(!f.child<QToolButton>("btnSearch")->isChecked());
    QVERIFY(f.list()->isVisibleTo(&w));
    w.btnSearchClick();
    QCOMPARE(f.captions("ListView2"), QStringList{"gamma"});
    QVERIFY(f.child<QWidget>("Panel3")->isVisibleTo(&w));
}

void TestSearchAbout::aboutTwice()
{
    WindowFixture f;
    f.dir.write("prog/ReadMe.txt", "How to use it.\n");
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~serial~co~os~1\xA8")});
    f.click(0);
    f.child<QLineEdit>("EditOS")->insert("x");
    QTest::keyClick(f.child<QLineEdit>("EditOS"), Qt::Key_Shift);
    f.prompts.yesNoCancelAnswers.enqueue(UserPrompts::Answer::No); // drop the typing
    w.btnAboutClick();
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Question).size(), 1);
    QVERIFY(w.aboutShown());
    QVERIFY(f.child<QToolButton>("btnAbout")->isChecked());
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QStringLiteral("Numira"));
    QCOMPARE(memo(f), QStringLiteral("How to use it.\n"));
    QCOMPARE(f.child<QLineEdit>("EditCompany")->text(), QStringLiteral("Quarvel AB"));
    QCOMPARE(f.child<QLineEdit>("EditOS")->text(), QStringLiteral("Win 95/98/ME"));
    QCOMPARE(f.child<QLineEdit>("EditVersion")->text(), QStringLiteral(NUMIRA_TEST_VERSION));
    QVERIFY(!f.child<QPushButton>("BitBtnApply")->isEnabled());
    QCOMPARE(f.child<QLabel>("VersionLabel")->text(),
             QStringLiteral("Numira v" NUMIRA_TEST_VERSION));
    w.btnAboutClick();
    QVERIFY(!w.aboutShown());
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QStringLiteral("a"));
    // The x typed before About is gone, as the answer was No, and the fields are filled again from
    // the entry still selected.
    QCOMPARE(f.child<QLineEdit>("EditOS")->text(), QStringLiteral("os"));
    // With no row selected the panel stays empty.
    w.btnAboutClick();
    f.selectRows({});
    w.btnAboutClick();
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QString());
}

void TestSearchAbout::openingHidesAbout()
{
    WindowFixture f;
    const QString list = f.listFile("l.nrq", ZipList);
    TForm1& w = f.start({list});
    w.btnAboutClick();
    QVERIFY(w.OpenList(list));
    QVERIFY(!w.aboutShown());
    QVERIFY(!f.child<QToolButton>("btnAbout")->isChecked());
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QString());
}

void TestSearchAbout::readMeFoundInAnyCase()
{
    WindowFixture f;
    // Where file names are told apart by case, a lookup of exactly ReadMe.txt would miss this
    // file.
    f.dir.write("prog/README.TXT", "upper case name");
    TForm1& w = f.start();
    w.ShowAbout();
    QCOMPARE(memo(f), QStringLiteral("upper case name"));
}

void TestSearchAbout::longReadMeScrolls_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("longer than the box") << 200 << true;
    QTest::newRow("a few lines") << 1 << false;
}

// A read-me longer than the serial box gets a scroll bar to read it all; the entry
// shown again afterwards has none.
void TestSearchAbout::longReadMeScrolls()
{
    QFETCH(int, lines);
    QFETCH(bool, scrolls);
    WindowFixture f;
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "Line " + QByteArray::number(i) + "\n";
    // Each line a paragraph of its own, as the box shows a read-me's paragraphs whole.
    f.dir.write("prog/ReadMe.txt", QByteArray(text).replace("\n", "\n\n"));
    // replace() changes text itself, so this has to follow the read-me, which was made from a
    // copy. In the first row the serial has 200 lines too and must still show no scroll bar.
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~" + text.replace('\n', "\r\n") + "\xA8")});
    // isVisible() needs a window that is really shown, unlike isVisibleTo(), and the scroll bar
    // settles while events are processed.
    w.show();
    f.click(0);
    w.btnAboutClick();
    QCoreApplication::processEvents();
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    QScrollBar* bar = memo->verticalScrollBar();
    QCOMPARE(bar->isVisible(), scrolls);
    if (scrolls) {
        bar->setValue(bar->maximum());
        // Scrolled down, the end of the text comes into view.
        const QRect view = memo->viewport()->rect();
        QCOMPARE(memo->cursorForPosition(view.bottomLeft()).blockNumber(),
                 memo->document()->blockCount() - 1);
        // Block numbers start at 0, so a value above 0 at the top proves that the text moved. A
        // text that fits the box would pass the check above without scrolling.
        QVERIFY(memo->cursorForPosition(view.topLeft()).blockNumber() > 0);
    }
    w.btnAboutClick();
    QCoreApplication::processEvents();
    QCOMPARE(f.child<QLineEdit>("EditProgram")->text(), QStringLiteral("a"));
    QVERIFY(!bar->isVisible());
}

void TestSearchAbout::urlLabelOpensItsAddress()
{
    WindowFixture f;
    TForm1& w = f.start();
    auto* url = f.child<QLabel>("UrlLabel");
    QTest::mouseClick(url, Qt::LeftButton);
    // The fake prompts record each opened address, so the list holds one address after the click
    // and two after Return.
    QCOMPARE(f.prompts.openedUrls, QStringList{url->toolTip()});
    QVERIFY(url->toolTip().startsWith("https://"));
    // From the keyboard as well.
    QVERIFY(url->focusPolicy() & Qt::TabFocus);
    QTest::keyClick(url, Qt::Key_Return);
    QCOMPARE(f.prompts.openedUrls, QStringList({url->toolTip(), url->toolTip()}));
    QCOMPARE(url->cursor().shape(), Qt::PointingHandCursor);
    Q_UNUSED(w);
}

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included below it, where
// the class is complete.
QTEST_MAIN(TestSearchAbout)
#include "tst_searchabout.moc"

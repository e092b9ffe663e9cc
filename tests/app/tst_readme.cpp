/*
 * Holds the read-me to the program and checks how UserGuideText turns its plain layout into
 * formatted or reflowed text. The helpers work from two sides: some read headings, keys and words
 * straight from the plain text, others read the structure back out of a QTextDocument, and the
 * tests compare the two. Keys from both sides pass through QKeySequence, so that differences in
 * spelling do not count. The tests of the guide window write a small read-me of their own into the
 * fixture's program folder before opening it.
 */
#include "app/UserGuideText.h"
#include "app/UserGuideWindow.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {
// Gives an empty text when the file cannot be opened. The tests that need the key table then fail
// on finding no keys or tables.
QString readMe()
{
    QFile file(QStringLiteral(NUMIRA_README_SOURCE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The keys of the read-me's shortcut table: the first column of the rows under the
// dashed line that follows the "Keyboard shortcuts" heading, up to the next blank line.
// A row indented deeper than the table continues the row above.
QStringList listedShortcuts(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    // The heading must fill its line exactly; a mention of the same words inside a sentence is not
    // taken for it.
    qsizetype i = lines.indexOf(QStringLiteral("Keyboard shortcuts"));
    if (i < 0)
        return {};
    // Asks for two groups of dashes with spaces between, so the single underline below the heading
    // is passed over. In "  ------  ----" the captured part is the two leading spaces.
    static const QRegularExpression rule(QStringLiteral("^( *)-+ +-+ *$"));
    QRegularExpressionMatch ruleMatch;
    // The condition does all the work: it steps on and keeps the match for use below. If no such
    // line follows, i ends at the size, the next loop does not start and the result is empty.
    while (++i < lines.size() && !(ruleMatch = rule.match(lines[i])).hasMatch()) {
    }
    const qsizetype indent = ruleMatch.capturedLength(1);
    QStringList keys;
    static const QRegularExpression columns(QStringLiteral(" {2,}"));
    // The first step leaves the dashed line itself behind.
    for (++i; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i) {
        const QString& line = lines[i];
        // With an indent of 2, "  Ctrl+N  New list" has 'C' in that column and is a row; a line
        // with a space there belongs to the row above.
        if (line.size() > indent && line[indent] == u' ')
            continue;
        // Columns are parted by two or more spaces, so "Ctrl+N  New list" gives "Ctrl+N", while a
        // single space stays inside the key.
        const QString key = line.mid(indent).split(columns).value(0);
        // Reading and writing the key again settles its form: "Shift+Ctrl+N" becomes
        // "Ctrl+Shift+N", as the window's keys are written.
        keys << QKeySequence::fromString(key, QKeySequence::PortableText)
                    .toString(QKeySequence::PortableText);
    }
    return keys;
}

// Takes all shortcuts of an action, not only the one its menu shows, and then the QShortcut
// objects, which belong to no action. The search goes through every level below the window.
QStringList windowShortcuts(QWidget& window)
{
    QStringList keys;
    for (const QAction* action : window.findChildren<QAction*>())
        for (const QKeySequence& shortcut : action->shortcuts())
            keys << shortcut.toString(QKeySequence::PortableText);
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>())
        keys << shortcut->key().toString(QKeySequence::PortableText);
    return keys;
}

// The result is what keys has and from lacks: from {A} and keys {A, B} give {B}. Swapping the
// arguments asks the opposite question.
QStringList missingFrom(const QStringList& from, const QStringList& keys)
{
    QStringList missing;
    for (const QString& key : keys)
        if (!from.contains(key))
            missing << key;
    return missing;
}
// The headings of a plain text: lines underlined with "=" or "-".
QStringList underlinedHeadings(const QString& text)
{
    // The whole line must be one kind of sign. The dashed line of a table has a gap in it, so the
    // row above it is not taken for a heading.
    static const QRegularExpression underline(QStringLiteral("^(=+|-+)$"));
    const QStringList lines = text.split(u'\n');
    QStringList headings;
    // Stops one short of the end because each step reads the line below. A blank line above an
    // underline gives no heading.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty() && underline.match(lines[i + 1].trimmed()).hasMatch())
            headings << lines[i].trimmed();
    return headings;
}

// What a formatted document holds: its headings, and each table as rows of cells.
struct Formatted
{
    QStringList headings;
    // Indexed by table, then row, then column, with the blanks around each cell's text removed.
    QList<QList<QStringList>> tables;
    QStringList listItems;
    QStringList paragraphs; // blocks outside tables, lists and headings
};

// Walks the blocks in document order and puts each in one group only. The table is asked for
// first, so a block inside a cell never counts as a heading, list item or paragraph as well.
Formatted readFormatted(const QTextDocument& document)
{
    Formatted out;
    QList<QTextTable*> seen;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QTextCursor at(b);
        if (QTextTable* table = at.currentTable()) {
            // Each cell holds blocks of its own, so the walk meets the same table many times. It
            // is read whole at the first of them and skipped afterwards.
            if (seen.contains(table))
                continue;
            seen << table;
            QList<QStringList> rows;
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c) {
                    // Selects from the first to the last position of the cell, so a cell of
                    // several blocks is read in full.
                    QTextCursor cell = table->cellAt(r, c).firstCursorPosition();
                    cell.setPosition(table->cellAt(r, c).lastCursorPosition().position(),
                                     QTextCursor::KeepAnchor);
                    cells << cell.selectedText().trimmed();
                }
                rows << cells;
            }
            out.tables << rows;
        } else if (b.blockFormat().headingLevel() > 0) {
            out.headings << b.text();
        } else if (b.textList()) {
            out.listItems << b.text();
        } else if (!b.text().trimmed().isEmpty()) {
            out.paragraphs << b.text();
        }
    }
    return out;
}

// Goes through HTML and Qt's own reader, so the tests see what a text box would show, not the
// markup. The result holds copies of the texts and outlives the document.
Formatted formatted(const QString& plain)
{
    QTextDocument document;
    document.setHtml(UserGuideText::toHtml(plain));
    return readFormatted(document);
}

// The words of a text in order, whatever its line breaks.
QStringList wordsOf(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}
} // namespace

// The user guide that the About panel and the guide window show tells the truth about
// the program, and reads as the formatted text its layout means.
class TestReadMe : public QObject
{
    Q_OBJECT
private slots:
    void shortcutTableMatchesTheWindow();
    void namesTheCommandLine_data();
    void namesTheCommandLine();
    void layoutBecomesStructure_data();
    void layoutBecomesStructure();
    void guideShowsTheHeadingsAndTheKeyTable();
    void reflowedKeepsTheWordsAndTables();
    void guideWindowFindsText();
    void guideWindowKeys();
};

void TestReadMe::layoutBecomesStructure_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QString>("tables"); // rows by "|", cells by "/"
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("paragraphs");
    // The two text lines come out as one paragraph joined by a space, and the underlines leave no
    // text behind.
    QTest::newRow("title and heading")
        << "Title\n=====\n\nSome text\nrunning on.\n\nPart\n----\n\nMore."
        << QStringList{"Title", "Part"} << "" << QStringList{}
        << QStringList{"Some text running on.", "More."};
    // A line indented to the second column joins the cell above it. Where the row had only a first
    // cell, as with "Alt+F, Alt+E", that line becomes its second cell.
    QTest::newRow("table with a heading row, a continued cell and a one-column row")
        << "  Keys    What\n  ------  ----\n  Ctrl+N  New list\n          and more\n"
           "  Alt+F, Alt+E\n          menus\n"
        << QStringList{} << "Keys/What|Ctrl+N/New list and more|Alt+F, Alt+E/menus" << QStringList{}
        << QStringList{};
    // No dashed line is needed: the aligned gap between the columns is enough to make a table.
    QTest::newRow("table at the margin")
        << "Apply   keeps it.\n        Later too.\nUndo    drops it." << QStringList{}
        << "Apply/keeps it. Later too.|Undo/drops it." << QStringList{} << QStringList{};
    QTest::newRow("list items continued")
        << "- One thing\n  goes on.\n- Two." << QStringList{} << ""
        << QStringList{"One thing goes on.", "Two."} << QStringList{};
    // The deeper rows form a table, and the text after them goes on as a paragraph of its own.
    QTest::newRow("term, description and a table inside it")
        << "Add\n    Opens the dialog:\n      OK      adds.\n      Cancel  closes.\n    Done."
        << QStringList{} << "OK/adds.|Cancel/closes." << QStringList{}
        << QStringList{"Add", "Opens the dialog:", "Done."};
    // The signs must be escaped on the way to HTML; otherwise the tags would turn into bold text
    // and vanish from the paragraph.
    QTest::newRow("markup is text")
        << "A <b>bold</b> & \"quoted\" claim." << QStringList{} << "" << QStringList{}
        << QStringList{"A <b>bold</b> & \"quoted\" claim."};
}

void TestReadMe::layoutBecomesStructure()
{
    QFETCH(QString, plain);
    QFETCH(QStringList, headings);
    QFETCH(QString, tables);
    QFETCH(QStringList, items);
    QFETCH(QStringList, paragraphs);
    const Formatted f = formatted(plain);
    QCOMPARE(f.headings, headings);
    // Rows of all tables go into one line, such as "OK/adds.|Cancel/closes.", so an empty expected
    // text means that no table may appear.
    QStringList rows;
    for (const QList<QStringList>& table : f.tables)
        for (const QStringList& row : table)
            rows << row.join(u'/');
    QCOMPARE(rows.join(u'|'), tables);
    QCOMPARE(f.listItems, items);
    QCOMPARE(f.paragraphs, paragraphs);
}

void TestReadMe::guideShowsTheHeadingsAndTheKeyTable()
{
    const QString text = readMe();
    const Formatted f = formatted(text);
    QCOMPARE(f.headings, underlinedHeadings(text));
    QVERIFY(!f.tables.isEmpty());
    // The first table is the key table: a heading row, then a row per key listed.
    const QList<QStringList>& keys = f.tables.first();
    QStringList firstColumn;
    // The first row holds the column titles, not a key. The lists are then compared in order, so a
    // row out of place fails too.
    for (const QStringList& row : keys.mid(1))
        firstColumn << QKeySequence::fromString(row.value(0), QKeySequence::PortableText)
                           .toString(QKeySequence::PortableText);
    QCOMPARE(firstColumn, listedShortcuts(text));
    for (const QStringList& row : keys)
        QVERIFY2(row.size() == 2 && !row[1].isEmpty(), qPrintable(row.join(u'/')));
    // Nothing is lost on the way.
    QTextDocument document;
    document.setHtml(UserGuideText::toHtml(text));
    QStringList plainWords = wordsOf(text);
    // Underlines, table rules and list dashes turn into structure and are missing from the shown
    // text, so they leave the expected words. "=====" is five signs out of five and goes; "--help"
    // has two dashes out of six and stays.
    plainWords.removeIf(
        [](const QString& w) { return w.count(u'=') == w.size() || w.count(u'-') == w.size(); });
    QCOMPARE(wordsOf(document.toPlainText()), plainWords);
}

void TestReadMe::reflowedKeepsTheWordsAndTables()
{
    const QString text = readMe();
    const QString flowed = UserGuideText::reflowed(text);
    // Underlines and dashes are kept here, unlike in the HTML, so no word is taken out before
    // comparing.
    QCOMPARE(wordsOf(flowed), wordsOf(text));
    // Section 1 is the second piece between blank lines, the first paragraph after the title. Its
    // words, joined by single spaces, must stand as one whole line.
    const QStringList lines = flowed.split(u'\n');
    // A paragraph is one line, to be wrapped by the box that shows it.
    QVERIFY(lines.contains(wordsOf(text.section(QStringLiteral("\n\n"), 1, 1)).join(u' ')));
    // The tables' lines and the headings stand as they were.
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(QLatin1String("  Ctrl+")) || line.startsWith(QLatin1String("---")) ||
            underlinedHeadings(text).contains(line))
            QVERIFY2(lines.contains(line), qPrintable(line));
}

void TestReadMe::guideWindowFindsText()
{
    WindowFixture f;
    // "beta" stands once in each of two paragraphs, so the text of the block under the cursor
    // tells which place was found.
    f.dir.write(QStringLiteral("prog/ReadMe.txt"),
                "Guide\n=====\n\nAlpha beta.\n\nPart\n----\n\nGamma beta delta.\n");
    TForm1& w = f.start();
    w.showUserGuide();
    UserGuideWindow* guide = w.userGuide();
    QVERIFY(guide && guide->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(guide));
    QVERIFY(guide->windowTitle().contains(QStringLiteral("User guide")));
    QTextBrowser* text = guide->text();
    QVERIFY(!text->accessibleName().isEmpty());
    auto* find = guide->findChild<QLineEdit*>(QStringLiteral("GuideFind"));
    auto* status = guide->findChild<QLabel*>(QStringLiteral("GuideFindStatus"));
    QVERIFY(!find->accessibleName().isEmpty());
    // Reads the cursor anew at each call, so the same helper serves after every search step.
    const auto at = [text] { return text->textCursor().block().text(); };
    // Found as typed, then the next place, then round to the first again.
    QTest::keyClicks(find, QStringLiteral("bet"));
    QCOMPARE(text->textCursor().selectedText(), QStringLiteral("bet"));
    QCOMPARE(at(), QStringLiteral("Alpha beta."));
    // With two places in all, Return goes to the second, F3 wraps to the first and Shift+F3 wraps
    // back to the second.
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(at(), QStringLiteral("Gamma beta delta."));
    QTest::keyClick(find, Qt::Key_F3);
    QCOMPARE(at(), QStringLiteral("Alpha beta."));
    QTest::keyClick(find, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(at(), QStringLiteral("Gamma beta delta."));
    QVERIFY(status->text().isEmpty());
    // The box now holds "betx", which is nowhere in the text: the status says so and the cursor
    // keeps the last place found.
    QTest::keyClicks(find, QStringLiteral("x"));
    QVERIFY(!status->text().isEmpty());
    QCOMPARE(at(), QStringLiteral("Gamma beta delta."));
    // Opened again, it shows the read-me as it stands now.
    f.dir.write(QStringLiteral("prog/ReadMe.txt"), "Other\n=====\n");
    w.showUserGuide();
    // The window is used again rather than made anew, which also keeps the text pointer taken
    // earlier valid.
    QCOMPARE(w.userGuide(), guide);
    QCOMPARE(text->document()->begin().text(), QStringLiteral("Other"));
}

void TestReadMe::guideWindowKeys()
{
    WindowFixture f;
    f.dir.write(QStringLiteral("prog/ReadMe.txt"), "Guide\n=====\n\nText.\n");
    TForm1& w = f.start();
    w.show();
    w.showUserGuide();
    UserGuideWindow* guide = w.userGuide();
    QVERIFY(QTest::qWaitForWindowActive(guide));
    QCOMPARE(QApplication::focusWidget(), guide->text());
    QTest::keyClick(guide->text(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("GuideFind"));
    // Escape works from the find box too. It hides the window without deleting it, so guide can
    // still be asked below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!guide->isVisible());
    // No read-me: the user is told, and no empty window opens.
    QFile::remove(f.programDir() + QStringLiteral("/ReadMe.txt"));
    // The guide is read again at each call, so the missing file is noticed although the window was
    // filled before.
    w.showUserGuide();
    QVERIFY(!guide->isVisible());
    QCOMPARE(f.prompts.texts(FakePrompts::Kind::Error).size(), 1);
}

void TestReadMe::shortcutTableMatchesTheWindow()
{
    const QStringList listed = listedShortcuts(readMe());
    // Two empty lists would agree with each other, so a table that could not be read has to fail
    // here.
    QVERIFY2(listed.size() >= 5, qPrintable(listed.join(u' ')));
    WindowFixture f;
    const QStringList window = windowShortcuts(f.make());
    // The comparison runs both ways: first the window's keys that the read-me leaves out, then the
    // read-me's keys that the window does not know.
    const QStringList unlisted = missingFrom(listed, window);
    QVERIFY2(unlisted.isEmpty(),
             qPrintable(QStringLiteral("not in the read-me: ") + unlisted.join(u' ')));
    const QStringList unknown = missingFrom(window, listed);
    QVERIFY2(unknown.isEmpty(),
             qPrintable(QStringLiteral("not in the window: ") + unknown.join(u' ')));
    // removeDuplicates changes the list in place and returns how many it took out, so 0 means that
    // no key is listed twice.
    QStringList unique = listed;
    QCOMPARE(unique.removeDuplicates(), 0);
}

void TestReadMe::namesTheCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("help") << "--help";
    QTest::newRow("version") << "--version";
    QTest::newRow("command-line tool") << "numira-cli";
}

void TestReadMe::namesTheCommandLine()
{
    QFETCH(QString, text);
    // Looks for the text anywhere in the read-me, whatever the section.
    QVERIFY(readMe().contains(text));
}

// The windows and their text boxes need a full QApplication, which this main function makes.
QTEST_MAIN(TestReadMe)
#include "tst_readme.moc"

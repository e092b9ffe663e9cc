/*
 * Holds the read-me against the program. The shortcut table is parsed out of the text and compared
 * in both directions with the keys of the window's actions and QShortcut objects; the command-line
 * names are only searched for. Both lists of keys are written in QKeySequence's portable form, so
 * they can be compared as strings.
 */
#include "support/WindowFixture.h"

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>
#include <QShortcut>
#include <QtTest>

namespace {
// A file that cannot be opened gives an empty text, on which the checks of both tests fail.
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
    // The heading has to be a line of its own, with no indent or trailing space, because indexOf
    // compares whole lines.
    const QStringList lines = text.split(u'\n');
    qsizetype i = lines.indexOf(QStringLiteral("Keyboard shortcuts"));
    if (i < 0)
        return {};
    // Matches two runs of dashes with spaces between them. For "  ----  ----" the captured indent
    // is 2.
    static const QRegularExpression rule(QStringLiteral("^( *)-+ +-+ *$"));
    QRegularExpressionMatch ruleMatch;
    // When no dashed line follows, i stops at the end of the text, the loop over the rows does not
    // run and the result is empty.
    while (++i < lines.size() && !(ruleMatch = rule.match(lines[i])).hasMatch()) {
    }
    const qsizetype indent = ruleMatch.capturedLength(1);
    QStringList keys;
    static const QRegularExpression columns(QStringLiteral(" {2,}"));
    for (++i; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i) {
        const QString& line = lines[i];
        if (line.size() > indent && line[indent] == u' ')
            continue;
        // Columns are split at two or more spaces: "Ctrl+N  New list" gives "Ctrl+N".
        const QString key = line.mid(indent).split(columns).value(0);
        // The round trip brings different spellings to one form, so "ctrl+n" becomes "Ctrl+N".
        keys << QKeySequence::fromString(key, QKeySequence::PortableText)
                    .toString(QKeySequence::PortableText);
    }
    return keys;
}

QStringList windowShortcuts(QWidget& window)
{
    QStringList keys;
    // Takes all the shortcuts of an action, not just the first, so a second key for the same
    // command must be in the read-me too.
    for (const QAction* action : window.findChildren<QAction*>())
        for (const QKeySequence& shortcut : action->shortcuts())
            keys << shortcut.toString(QKeySequence::PortableText);
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>())
        keys << shortcut->key().toString(QKeySequence::PortableText);
    return keys;
}

// Returns those of `keys` that are not in `from`; swapping the arguments checks the other
// direction.
QStringList missingFrom(const QStringList& from, const QStringList& keys)
{
    QStringList missing;
    for (const QString& key : keys)
        if (!from.contains(key))
            missing << key;
    return missing;
}
} // namespace

// The user guide that the About panel shows tells the truth about the program.
class TestReadMe : public QObject
{
    Q_OBJECT
private slots:
    void shortcutTableMatchesTheWindow();
    void namesTheCommandLine_data();
    void namesTheCommandLine();
};

void TestReadMe::shortcutTableMatchesTheWindow()
{
    const QStringList listed = listedShortcuts(readMe());
    // A table that was not found or was misread is reported here, before the comparison with the
    // window.
    QVERIFY2(listed.size() >= 5, qPrintable(listed.join(u' ')));
    WindowFixture f;
    const QStringList window = windowShortcuts(f.make());
    const QStringList unlisted = missingFrom(listed, window);
    QVERIFY2(unlisted.isEmpty(),
             qPrintable(QStringLiteral("not in the read-me: ") + unlisted.join(u' ')));
    const QStringList unknown = missingFrom(window, listed);
    QVERIFY2(unknown.isEmpty(),
             qPrintable(QStringLiteral("not in the window: ") + unknown.join(u' ')));
    QStringList unique = listed;
    // removeDuplicates returns how many it removed, so 0 means that each key is listed once.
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
    QVERIFY(readMe().contains(text));
}

QTEST_MAIN(TestReadMe)
#include "tst_readme.moc"

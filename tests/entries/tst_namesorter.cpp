/*
 * Checks that NameSorter puts rows in the same order as std::stable_sort with NameOrder::compare,
 * ascending and descending. Each case builds a table and its rows, asks for positions() and
 * compares them with the expected row numbers. It also checks the tie flags, which tell whether a
 * row's name equals that of the row before it. The lists vary in length, shared prefixes, existing
 * order and size, and a second test shuffles, repeats or empties rows.
 */
#include "entries/NameOrder.h"
#include "entries/NameSorter.h"

#include <QtTest>

#include <algorithm>
#include <random>

using Names = QList<QByteArray>;

class TestNameSorter : public QObject
{
    Q_OBJECT
private slots:
    void matchesStableNameOrder_data();
    void matchesStableNameOrder();
    void rowsInAnyOrder_data();
    void rowsInAnyOrder();
};

namespace {
// Names drawn from a few bytes that the order treats differently, so that prefixes,
// case-equal names and zero bytes meet at every position of an 11-byte piece (see NameSorter).
Names randomNames(int count, int maxLength, quint32 start, const QByteArray& prefix = {})
{
    // A list of single bytes instead of a string literal, so that sizeof counts just these nine; a
    // literal would add another zero byte at its end.
    static const char alphabet[] = {'a', 'A', 'b', 'B', '\0', '\x7F', '\xE9', '\xFF', '_'};
    std::mt19937 random(start);
    Names names;
    for (int i = 0; i < count; ++i) {
        // The shared start in any mix of case, which the order does not tell apart.
        QByteArray name = prefix;
        for (char& c : name)
            if (random() % 2)
                c = char(QChar::toLower(c));
        // From 0 to maxLength inclusive, so empty names occur, or names that are no more than the
        // prefix.
        const int length = int(random() % quint32(maxLength + 1));
        for (int j = 0; j < length; ++j)
            name.append(alphabet[random() % sizeof alphabet]);
        names.append(name);
    }
    return names;
}
Names inNameOrder(Names names)
{
    std::stable_sort(names.begin(), names.end(), [](const QByteArray& a, const QByteArray& b) {
        return NameOrder::compare(a, b) < 0;
    });
    return names;
}
} // namespace

void TestNameSorter::matchesStableNameOrder_data()
{
    QTest::addColumn<Names>("names");
    QTest::newRow("empty list") << Names{};
    QTest::newRow("case-equal names keep their order") << Names{"b", "a", "B", "A", "a", "b"};
    // Lengths run from 0 to 26 and so pass the ends of two 11-byte pieces, at 11 and 22. Each
    // length comes in three spellings that tie, and the list is reversed so that the longest names
    // stand first and must move.
    QTest::newRow("prefix first, at every length around a piece") << [] {
        Names names;
        const QByteArray letters("aBcDeFgHiJkLmNoPqRsTuVwXyZ");
        for (int length = 0; length <= letters.size(); ++length) {
            names << letters.left(length) << letters.left(length).toUpper();
            names << letters.left(length).toLower();
        }
        std::reverse(names.begin(), names.end());
        return names;
    }();
    // If a short piece were filled up with zero bytes and its length forgotten, "a" and "a\0"
    // would look equal. The lengths up to 24 put the zero bytes at each place in a piece and
    // across its end.
    QTest::newRow("zero bytes are not padding") << [] {
        Names names{""};
        for (int length = 0; length <= 24; ++length) {
            names << QByteArray(length, 'a') << QByteArray(length, 'a') + '\0';
            names << QByteArray(length, 'A') + QByteArray(2, '\0');
        }
        std::reverse(names.begin(), names.end());
        return names;
    }();
    QTest::newRow("bytes above 0x7F unsigned and not folded")
        << Names{"\xE9t\xE9", "\xC9T\xC9", "zeta", "_a", "Z1", "\xFF", "\x01"};
    // The names agree on their first 100 bytes, nine full pieces and one byte of the tenth.
    // Ascending, the positions are 2, 1, 0, 3, 4: the bare 100 first, then "a", then "b" and "B"
    // as a tie in their old order, then the 101st X.
    QTest::newRow("long names that agree for many pieces")
        << Names{QByteArray(100, 'x') + "b", QByteArray(100, 'X') + "a", QByteArray(100, 'x'),
                 QByteArray(100, 'x') + "B", QByteArray(101, 'X')};
    QTest::newRow("random short names") << randomNames(3000, 10, 1);
    QTest::newRow("random long names") << randomNames(1000, 30, 2);
    QTest::newRow("random names, enough to be read in table order") << randomNames(20000, 24, 3);
    // Lists that are in order already, or were and got rows added at their end, in both
    // directions; short names make many equal ones.
    QTest::newRow("in order, many equal names") << inNameOrder(randomNames(5000, 3, 5));
    QTest::newRow("in order but for a few rows added at the end")
        << inNameOrder(randomNames(4000, 6, 6, "m")) + randomNames(1500, 6, 7);
    // The added names start with a or A and so come before all the names with m: the part already
    // in order has to move behind the larger part that is not.
    QTest::newRow("in order but for many rows added at the end")
        << inNameOrder(randomNames(1500, 6, 8, "m")) + randomNames(4000, 6, 9, "a");
    // The shared start has 14 bytes, so the first piece tells no two names apart and the second
    // differs only after its third byte.
    QTest::newRow("many names agreeing on their first pieces")
        << randomNames(20000, 10, 4, "PROGRAM SUITE ");
    // Large enough for the sort to share its buckets out between two threads.
    QTest::newRow("many random names, sorted on two threads") << randomNames(150000, 8, 10);
    QTest::newRow("many names in one first bucket, sorted on two threads")
        << randomNames(150000, 6, 11, "Z");
}

void TestNameSorter::matchesStableNameOrder()
{
    QFETCH(Names, names);
    // Descending is not ascending read backwards, because equal names keep their old order both
    // ways. For b, a, B, A, a, b the positions are 1, 3, 4, 0, 2, 5 ascending and 0, 2, 5, 1, 3, 4
    // descending.
    for (const bool ascending : {true, false}) {
        std::vector<std::uint32_t> expected(std::size_t(names.size()));
        for (std::uint32_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int c = NameOrder::compare(names[a], names[b]);
            return ascending ? c < 0 : c > 0;
        });
        EntryTable table;
        std::vector<EntryId> rows;
        for (const QByteArray& name : names)
            rows.push_back(table.add(name));
        std::vector<bool> ties;
        const auto got = NameSorter(table, rows).positions(ascending, &ties);
        QCOMPARE(std::vector<std::uint32_t>(got.begin(), got.end()), expected);
        // Each row's tie with the row before it, as the plain comparison sees it.
        QCOMPARE(ties.size(), expected.size());
        // The first row has none before it, so its flag must be false. The test on i also keeps
        // expected[i - 1] from being read at 0.
        for (std::size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(ties[i],
                     i > 0 && NameOrder::compare(names[expected[i]], names[expected[i - 1]]) == 0);
    }
}

void TestNameSorter::rowsInAnyOrder_data()
{
    QTest::addColumn<int>("kept");      // of every 4 entries, this many have a row
    QTest::addColumn<int>("emptyRows"); // rows without an entry
    QTest::addColumn<int>("twice");     // entries that stand in a second row too
    QTest::newRow("every entry once, shuffled") << 4 << 0 << 0;
    QTest::newRow("with rows without an entry") << 4 << 300 << 0;
    QTest::newRow("an entry in two rows") << 4 << 0 << 50;
    QTest::newRow("half of the entries") << 2 << 0 << 0;
}

void TestNameSorter::rowsInAnyOrder()
{
    QFETCH(int, kept);
    QFETCH(int, emptyRows);
    QFETCH(int, twice);
    // Short names: many rows have equal names, whose old order must stay.
    const Names names = randomNames(20000, 4, 21);
    EntryTable table;
    std::vector<EntryId> rows;
    for (int i = 0; i < names.size(); ++i) {
        const EntryId id = table.add(names[i]);
        // With kept at 2, entries 0, 1, 4, 5, 8 and so on get a row. The others stay in the table
        // and must not show up in the positions.
        if (i % 4 < kept)
            rows.push_back(id);
    }
    std::mt19937 random(7);
    std::shuffle(rows.begin(), rows.end(), random);
    // Drawn before the empty rows go in, so that each repeated row is one with an entry. These
    // rows tie with their first ones and must keep the order they have here.
    for (int i = 0; i < twice; ++i)
        rows.push_back(rows[random() % rows.size()]);
    for (int i = 0; i < emptyRows; ++i)
        rows.insert(rows.begin() + std::ptrdiff_t(random() % rows.size()), NoEntry);
    // A row without an entry sorts like an empty name. It therefore ties with entries whose name
    // is empty, and among them the old row order decides.
    const auto nameOf = [&](std::uint32_t p) {
        return rows[p] == NoEntry ? QByteArrayView() : table.name(rows[p]);
    };
    for (const bool ascending : {true, false}) {
        std::vector<std::uint32_t> expected(rows.size());
        for (std::uint32_t i = 0; i < expected.size(); ++i)
            expected[i] = i;
        std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int c = NameOrder::compare(nameOf(a), nameOf(b));
            return ascending ? c < 0 : c > 0;
        });
        std::vector<bool> ties;
        const auto got = NameSorter(table, rows).positions(ascending, &ties);
        QCOMPARE(std::vector<std::uint32_t>(got.begin(), got.end()), expected);
        for (std::size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(ties[i], i > 0 && NameOrder::compare(nameOf(expected[i]),
                                                          nameOf(expected[i - 1])) == 0);
    }
}

QTEST_GUILESS_MAIN(TestNameSorter)
#include "tst_namesorter.moc"

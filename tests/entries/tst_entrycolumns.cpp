/*
 * Checks the text a cell shows and the order a column sort gives, both against descriptions held
 * by the test. An entry is written as a list of byte strings, its name first and its fields after
 * it; ListBytes turns such lists into rows and bytes, and an EditOverlay carries fields that
 * replace stored ones. For sorts, keyOf works out each key, std::stable_sort gives the expected
 * rows, and EntryListModel::sortByColumn has to reach the same order. Positions in the starting
 * list tie entries, applied fields and row ids together, so these must stay in step.
 */
#include "support/ListBytes.h"

#include "entries/EditOverlay.h"
#include "entries/EntryColumns.h"
#include "entries/EntryListModel.h"
#include "entries/NameOrder.h"

#include <QtTest>

#include <algorithm>
#include <numeric>
#include <random>

using Entries = QList<QByteArrayList>;
// Applied fields by entry position.
using Applied = QMap<int, QByteArrayList>;

// Qt Test calls the slot ending in _data first, then runs its namesake once for each row made
// there, so the paired names must keep matching.
class TestEntryColumns : public QObject
{
    Q_OBJECT
private slots:
    void cellText_data();
    void cellText();
    void sortMatchesStableSort_data();
    void sortMatchesStableSort();
    void sortsInTurnMatchStableSort_data();
    void sortsInTurnMatchStableSort();
};

namespace {
// An applied list has no name in it: index 0 is the serial, then company, OS and version, and
// anything from index 4 on is passed as further fields. Past the end value() gives an empty field,
// so {"only"} stores three empty ones.
void apply(EditOverlay& overlay, const std::vector<EntryId>& ids, const Applied& applied)
{
    for (auto it = applied.cbegin(); it != applied.cend(); ++it) {
        const QByteArrayList& f = it.value();
        overlay.store(ids[std::size_t(it.key())],
                      EntryRecord(f.value(0), f.value(1), f.value(2), f.value(3), f.mid(4)));
    }
}

// The field an entry shows in a column, read from the test's own description of it.
QByteArray keyOf(const QByteArrayList& entry, const Applied& applied, int position,
                 EntryColumn column)
{
    if (column == EntryColumn::Program)
        return entry.value(0);
    const int index = EntryColumns::fieldIndex(column);
    // Stored fields sit one place further on, because the name takes index 0: for index 1 the key
    // is applied[1] or entry[2]. Once a position has applied fields the stored ones no longer
    // count, even where the applied list is shorter.
    QByteArray field =
        applied.contains(position) ? applied[position].value(index) : entry.value(index + 1);
    if (column == EntryColumn::Serial) {
        // Cutting at both characters in turn leaves the text before whichever comes first:
        // "L1\r\nL2" has '\r' at 2 and becomes "L1", with no '\n' left to find.
        for (const char lineBreak : {'\r', '\n'})
            if (const qsizetype at = field.indexOf(lineBreak); at >= 0)
                field.truncate(at);
    }
    return field;
}

// The same start gives the same entries on each platform: the C++ standard fixes the output of
// std::mt19937, and % is used on it rather than a distribution, whose results may differ between
// libraries.
Entries randomEntries(int count, quint32 start)
{
    // Few letters, so that many fields are equal and many names too.
    static const char letters[] = {'a', 'A', 'b', 'B', 'c', '\xE9'};
    std::mt19937 random(start);
    const auto text = [&](int maxLength) {
        QByteArray t;
        const int length = int(random() % quint32(maxLength + 1));
        for (int i = 0; i < length; ++i)
            t += letters[random() % sizeof letters];
        return t;
    };
    Entries entries;
    for (int i = 0; i < count; ++i) {
        QByteArrayList entry{text(3)};
        // Zero to six fields: fewer than four leave the later columns empty, more than four add
        // fields that no column shows.
        const int fields = int(random() % 7);
        for (int f = 0; f < fields; ++f)
            entry << text(f == 0 ? 14 : 4);
        entries << entry;
    }
    return entries;
}
} // namespace

void TestEntryColumns::cellText_data()
{
    QTest::addColumn<Entries>("entry"); // one entry
    QTest::addColumn<Applied>("applied");
    QTest::addColumn<bool>("endByte");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QStringList>("cells"); // Program, Serial, Company, OS, Version
    QTest::addColumn<QList<int>>("cutColumns");

    const qsizetype any = 1000;
    QTest::newRow("four fields") << Entries{{"Word", "S-1", "Acme", "Linux", "2.0"}} << Applied{}
                                 << true << any
                                 << QStringList{"Word", "S-1", "Acme", "Linux", "2.0"}
                                 << QList<int>{};
    QTest::newRow("no fields") << Entries{{"Bare"}} << Applied{} << true << any
                               << QStringList{"Bare", "", "", "", ""} << QList<int>{};
    QTest::newRow("one field") << Entries{{"Solo", "K"}} << Applied{} << true << any
                               << QStringList{"Solo", "K", "", "", ""} << QList<int>{};
    QTest::newRow("three fields") << Entries{{"Tri", "K", "Co", "Mac"}} << Applied{} << true << any
                                  << QStringList{"Tri", "K", "Co", "Mac", ""} << QList<int>{};
    QTest::newRow("six fields") << Entries{{"Six", "s", "c", "o", "v", "e5", "e6"}} << Applied{}
                                << true << any << QStringList{"Six", "s", "c", "o", "v"}
                                << QList<int>{};
    QTest::newRow("empty fields between")
        << Entries{{"Gap", "", "", "OS", ""}} << Applied{} << true << any
        << QStringList{"Gap", "", "", "OS", ""} << QList<int>{};
    QTest::newRow("last field runs to the end of a list without end byte")
        << Entries{{"Open", "s", "co"}} << Applied{} << false << any
        << QStringList{"Open", "s", "co", "", ""} << QList<int>{};
    QTest::newRow("serial shows its first line")
        << Entries{{"Lines", "L1\r\nL2\r\nL3", "Co"}} << Applied{} << true << any
        << QStringList{"Lines", "L1", "Co", "", ""} << QList<int>{};
    // A "\r\n" pair gives one space, not two. The serial "\nx" has an empty first line, so its
    // cell is empty.
    QTest::newRow("line breaks elsewhere become spaces")
        << Entries{{"Two\r\nLines", "\nx", "A\nB\rC", "\r\n"}} << Applied{} << true << any
        << QStringList{"Two Lines", "", "A B C", " ", ""} << QList<int>{};
    // The literal is split after \x9A because a hex escape takes in all the hex digits that
    // follow, and the 'a' would become part of it.
    QTest::newRow("Windows-1252 text")
        << Entries{{"Caf\xE9", "\x80-1",
                    "S\x9A"
                    "a"}}
        << Applied{} << true << any
        << QStringList{QString::fromUtf8("Caf\u00E9"), QString::fromUtf8("\u20AC-1"),
                       QString::fromUtf8("S\u0161a"), "", ""}
        << QList<int>{};
    // "1234" fits the limit of 4 exactly and is not reported as cut, while "12345" shows the same
    // text and is.
    QTest::newRow("cut at the limit")
        << Entries{{"Program", "ABCDEFG", "xy", "1234", "12345"}} << Applied{} << true
        << qsizetype(4) << QStringList{"Prog", "ABCD", "xy", "1234", "1234"} << QList<int>{0, 1, 4};
    // Lines dropped after the first do not count as cut, even when the break comes right at the
    // limit.
    QTest::newRow("a serial's first line ending at the limit is whole")
        << Entries{{"P", "ABCD\r\nEF"}} << Applied{} << true << qsizetype(4)
        << QStringList{"P", "ABCD", "", "", ""} << QList<int>{};
    QTest::newRow("applied fields replace the stored ones")
        << Entries{{"Old", "s", "c", "o", "v"}}
        << Applied{{0, {"new\r\nline2", "NewCo", "Win", "9"}}} << true << any
        << QStringList{"Old", "new", "NewCo", "Win", "9"} << QList<int>{};
    QTest::newRow("applied fields, fewer than stored")
        << Entries{{"Old", "s", "c", "o", "v"}} << Applied{{0, {"only"}}} << true << any
        << QStringList{"Old", "only", "", "", ""} << QList<int>{};
    QTest::newRow("applied fields on an entry without any")
        << Entries{{"Bare"}} << Applied{{0, {"s", "c", "o", "v"}}} << true << any
        << QStringList{"Bare", "s", "c", "o", "v"} << QList<int>{};
}

void TestEntryColumns::cellText()
{
    QFETCH(Entries, entry);
    QFETCH(Applied, applied);
    QFETCH(bool, endByte);
    QFETCH(qsizetype, limit);
    QFETCH(QStringList, cells);
    QFETCH(QList<int>, cutColumns);

    EntryTable table;
    // A neighbour on each side: a cell never reads into another entry.
    ListBytes list(table, Entries{{"Before", "b1", "b2", "b3", "b4"}} + entry +
                              (endByte ? Entries{{"After", "a1", "a2", "a3", "a4"}} : Entries{}));
    // The entry under test is the last one here, so the byte taken off is the one behind its last
    // field, and only the end of the bytes can stop the reading.
    if (!endByte)
        list.bytes.chop(1);
    EditOverlay overlay;
    // The ids hold just the entry under test, so position 0 in the applied map means row 1 of the
    // list.
    apply(overlay, {list.rows[1]}, applied);
    for (int c = 0; c < EntryColumns::Count; ++c) {
        bool cut = false;
        QCOMPARE(EntryColumns::cellText(table, overlay, list.bytes, list.rows[1],
                                        EntryColumns::at(c), limit, &cut),
                 cells[c]);
        QCOMPARE(cut, cutColumns.contains(c));
    }
}

void TestEntryColumns::sortMatchesStableSort_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<Applied>("applied");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");

    // The first and last entries are identical, so only their starting order separates them. By
    // serial, "Alpha" and "echo" tie too, as "s1" and "S1" differ only in case and the text after
    // the line break does not count; the name then puts "Alpha" first in both directions.
    const Entries mixed{
        {"delta", "S3", "Acme", "Linux", "2"},
        {"Alpha", "s1\r\nzz", "acme", "Win", "10"},
        {"charlie"},               // no fields: every column empty
        {"bravo", "S2"},           // one field
        {"alpha", "", "", "", ""}, // empty fields
        {"echo", "S1\r\naa", "Zeta", "Mac", "1", "extra5", "extra6"},
        {"Bravo", "s2", "ACME", "linux"}, // equal to others but for letter case
        {"foxtrot", "S9", "\xC9lan", "Linux", "2"},
        {"golf", "S0", "Acme", "BSD", "2"}, // applied below
        {"delta", "S3", "Acme", "Linux", "2"},
    };
    // This gives "golf" an empty company; a sort that read the stored field would put it among the
    // "Acme" rows.
    const Applied applied{{8, {"A0", "", "Beos", "3"}}};
    const char* names[] = {"Program", "Serial", "Company", "OS", "Version"};
    for (int column = 0; column < EntryColumns::Count; ++column) {
        for (const bool ascending : {true, false}) {
            const QByteArray direction = ascending ? " ascending" : " descending";
            QTest::newRow(names[column] + direction) << mixed << applied << column << ascending;
            // Each random row has a start number of its own: column 2 uses 5 ascending and 4
            // descending.
            QTest::newRow(QByteArray("random, ") + names[column] + direction)
                << randomEntries(6000, quint32(column * 2 + ascending)) << Applied{{5, {"x"}}}
                << column << ascending;
        }
    }
}

void TestEntryColumns::sortMatchesStableSort()
{
    QFETCH(Entries, entries);
    QFETCH(Applied, applied);
    QFETCH(int, column);
    QFETCH(bool, ascending);
    const EntryColumn by = EntryColumns::at(column);

    EntryTable table;
    ListBytes list(table, entries);
    EditOverlay overlay;
    apply(overlay, list.rows, applied);

    // A plain stable sort on the same keys: the column's text, then the name.
    std::vector<int> expected(std::size_t(entries.size()));
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        int c = NameOrder::compare(keyOf(entries[a], applied, a, by),
                                   keyOf(entries[b], applied, b, by));
        // Only the column's comparison is turned round. Rows that tie on it still go by ascending
        // name, and rows that tie on both keep their order, so a descending sort is not the
        // ascending one reversed.
        if (!ascending)
            c = -c;
        if (c != 0)
            return c < 0;
        return by != EntryColumn::Program && NameOrder::compare(entries[a][0], entries[b][0]) < 0;
    });
    std::vector<EntryId> expectedRows;
    for (const int position : expected)
        expectedRows.push_back(list.rows[std::size_t(position)]);

    EntryListModel model(table);
    model.setRows(list.rows);
    model.sortByColumn(by, ascending, overlay, list.bytes);
    QCOMPARE(model.rows(), expectedRows);
}

void TestEntryColumns::sortsInTurnMatchStableSort_data()
{
    // Sorts asked one after the other: a column's letter (P, S, C, O, V) and '+' or '-';
    // 'e' a field applied, 'r' an entry renamed, 'x' a row removed.
    QTest::addColumn<QString>("steps");
    // From the second sort on, full ties must keep the order the sort before left, not that of the
    // starting list.
    QTest::newRow("one column turned round and back") << "C+C-C+C-";
    QTest::newRow("descending first") << "V-V+";
    QTest::newRow("another column between") << "C+O-C-O+";
    QTest::newRow("by name, then a column") << "P+P-C-C+P-";
    QTest::newRow("a field applied between") << "C+eC-eC+";
    QTest::newRow("renamed between") << "S+rS-";
    QTest::newRow("a row removed between") << "O+xO-";
}

// The test keeps its own account of the changes in applied and names, beside those made to the
// overlay and the table. A step that changes one side must change the other too.
void TestEntryColumns::sortsInTurnMatchStableSort()
{
    QFETCH(QString, steps);
    const Entries entries = randomEntries(3000, 11);
    EntryTable table;
    ListBytes list(table, entries);
    EditOverlay overlay;
    Applied applied{{5, {"x", "", "b"}}};
    apply(overlay, list.rows, applied);
    // Rows move as the steps run, so each id is tied to its starting position, by which entries,
    // names and applied are looked up.
    QHash<EntryId, int> positionOf;
    for (std::size_t i = 0; i < list.rows.size(); ++i)
        positionOf.insert(list.rows[i], int(i));
    QByteArrayList names;
    for (const QByteArrayList& entry : entries)
        names << entry.value(0);

    EntryListModel model(table);
    model.setRows(list.rows);
    const QString columns = QStringLiteral("PSCOV");
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const int third = model.rowCount() / 3;
        // Held by id, so it still means the same entry after the sort below has moved it.
        const EntryId thirdEntry = model.rows()[std::size_t(third)];
        if (steps[i] == u'e') {
            // A company that sorts among the others, so the runs of equal ones change.
            applied[positionOf[thirdEntry]] = {"s", "a", "b"};
            // No call is made on the model here, so the next sort has to take the new company from
            // the overlay.
            apply(overlay, list.rows, applied);
            continue;
        }
        if (steps[i] == u'r') {
            names[positionOf[thirdEntry]] = "b";
            table.rename(thirdEntry, "b");
            continue;
        }
        if (steps[i] == u'x') {
            model.removeRowsAt({third});
            continue;
        }
        // The letter's place in "PSCOV" is the column's number, so that string must follow the
        // order of EntryColumns::at.
        const EntryColumn by = EntryColumns::at(int(columns.indexOf(steps[i])));
        // Moves on to the sign, and the loop's own increment then goes to the next step: in "C+O-"
        // the first sort uses indexes 0 and 1, and the loop resumes at 2.
        const bool ascending = steps[++i] == u'+';
        // A plain stable sort of the rows as they stand: the column's text, then the name.
        std::vector<EntryId> expected = model.rows();
        std::stable_sort(expected.begin(), expected.end(), [&](EntryId a, EntryId b) {
            const int pa = positionOf[a];
            const int pb = positionOf[b];
            QByteArrayList ea = entries[pa];
            QByteArrayList eb = entries[pb];
            ea[0] = names[pa];
            eb[0] = names[pb];
            int c = NameOrder::compare(keyOf(ea, applied, pa, by), keyOf(eb, applied, pb, by));
            if (!ascending)
                c = -c;
            if (c != 0)
                return c < 0;
            return by != EntryColumn::Program && NameOrder::compare(ea[0], eb[0]) < 0;
        });
        model.sortByColumn(by, ascending, overlay, list.bytes);
        QCOMPARE(model.rows(), expected);
        // Type-ahead (through the sort's index of names) finds the first row with a name
        // that begins with the held entry's, as a walk over the rows does.
        const QByteArray prefix = names[positionOf[thirdEntry]].left(2);
        int first = -1;
        for (int r = 0; r < model.rowCount() && first < 0; ++r) {
            const QByteArray name = names[positionOf[model.rows()[std::size_t(r)]]];
            // A name shorter than the prefix is compared whole and does not match, as "a" against
            // "ab".
            if (NameOrder::compare(name.left(prefix.size()), prefix) == 0)
                first = r;
        }
        QCOMPARE(model.findByPrefix(prefix, 0), first);
    }
}

// The .moc include has to follow the class, because Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(TestEntryColumns)
#include "tst_entrycolumns.moc"

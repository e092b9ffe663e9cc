/*
 * Exercises EntryListModel over a small EntryTable: sorting by name, inserting and removing rows,
 * and renaming through setData. The table makes the entries and the model is given their ids as
 * rows. Sorts in turn are compared with std::stable_sort on the rows held just before, and
 * persistent indexes show whether a held row follows its entry. Where a QAbstractItemModelTester
 * is used, it is attached before the first change, so that it sees the signals of them all.
 */
#include "entries/EntryListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "entries/NameOrder.h"

#include <algorithm>

class TestEntryListModel : public QObject
{
    Q_OBJECT
private slots:
    void sortKeepsSelectionAndIsStable();
    void nameSortsInTurnAreStable_data();
    void nameSortsInTurnAreStable();
    void removeRows_data();
    void removeRows();
    void renameRefusesSeparators_data();
    void renameRefusesSeparators();
};

static QStringList captions(const EntryListModel& m)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, 0).data().toString();
    return out;
}

void TestEntryListModel::sortKeepsSelectionAndIsStable()
{
    EntryTable table;
    EntryListModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const EntryId b = table.add("b");
    const EntryId a1 = table.add("a", 10);
    const EntryId big = table.add("B");
    const EntryId a2 = table.add("A", 20);
    model.append(std::vector<EntryId>{b, a1, big, a2});
    // The model has to update a persistent index when rows move, so this one goes from row 2 to 3
    // and then to 1.
    const QPersistentModelIndex held = model.index(2, 0); // "B"

    model.sortByName(true);
    QCOMPARE(captions(model), (QStringList{"a", "A", "b", "B"}));
    QCOMPARE(model.entryAt(0), a1); // equal names keep their order
    QCOMPARE(held.row(), 3);
    model.sortByName(false);
    // Ties are not turned round with the direction: "b" stood before "B" and still does, where a
    // reversed list would read B, b, A, a.
    QCOMPARE(captions(model), (QStringList{"b", "B", "a", "A"}));
    QCOMPARE(held.row(), 1);
}

void TestEntryListModel::nameSortsInTurnAreStable_data()
{
    // Sorts asked one after the other, '+' ascending, '-' descending, 'x' a row removed,
    // 'i' a row put back, 'r' an entry renamed.
    QTest::addColumn<QString>("steps");
    QTest::newRow("turned round and back") << "+-+-";
    QTest::newRow("the same way twice") << "++--+";
    QTest::newRow("descending first") << "-+-";
    QTest::newRow("rows removed between") << "+x-x+";
    QTest::newRow("rows put back between") << "+i-i+-";
    QTest::newRow("renamed between") << "+-r+r-+";
}

void TestEntryListModel::nameSortsInTurnAreStable()
{
    // Many equal names (letter case aside), prefixes of each other, empty names and rows
    // without an entry, checked after each step against a plain stable sort of the rows
    // as they stood.
    QFETCH(QString, steps);
    EntryTable table;
    EntryListModel model(table);
    // Long names agree on more than one piece the sort reads at a time.
    const QByteArray names[] = {"ab",
                                "AB",
                                "a",
                                "",
                                "Ab",
                                "abc",
                                "b",
                                "B",
                                "aB",
                                "A",
                                "Program Suite 2000 Pro",
                                "PROGRAM SUITE 2000 PRO",
                                "Program Suite 2000 Pro X"};
    constexpr quint32 NameCount = sizeof names / sizeof names[0];
    std::vector<EntryId> rows;
    quint32 x = 7;
    for (int i = 0; i < 300; ++i) {
        // Wrapping 32-bit arithmetic gives the same rows on each run, and the upper bits are used
        // because the low ones repeat in short cycles. The first x is 3429651764; its upper half,
        // 52332, leaves 6 by 17 and 7 by 13, so the first row is named "B".
        x = x * 1103515245u + 12345u;
        rows.push_back((x >> 16) % 17 == 0 ? NoEntry : table.add(names[(x >> 16) % NameCount]));
    }
    model.append(rows);
    // A row without an entry sorts as an empty name, so it ties with entries named "" and keeps
    // its order among them.
    const auto nameOf = [&](EntryId id) {
        return id == NoEntry ? QByteArrayView() : table.name(id);
    };
    for (const QChar step : steps) {
        std::vector<EntryId> expected = model.rows();
        const int third = int(expected.size() / 3);
        if (step == 'x') {
            model.removeRowsAt({third});
            continue;
        }
        if (step == 'i') {
            // An entry that ties with none of its new neighbours, or with some of them.
            model.insertRowsAt({{third, table.add("ab")}, {third * 2, table.add("zz")}});
            continue;
        }
        if (step == 'r') {
            // A row without an entry has no name to change, so the first row's entry is taken
            // instead. "Ab" ties with "ab" and "AB", which brings the entry into a run of equal
            // names.
            table.rename(expected[std::size_t(third)] == NoEntry ? expected[0]
                                                                 : expected[std::size_t(third)],
                         "Ab");
            continue;
        }
        const bool ascending = step == '+';
        // Descending asks for c > 0 rather than negating the ascending answer, which would make
        // equal names "less" than each other and break the ordering std::stable_sort needs.
        std::stable_sort(expected.begin(), expected.end(), [&](EntryId a, EntryId b) {
            const int c = NameOrder::compare(nameOf(a), nameOf(b));
            return ascending ? c < 0 : c > 0;
        });
        // A held row (the current row, a selection) follows its entry.
        const QPersistentModelIndex held = model.index(third, 0);
        const EntryId heldEntry = model.rows()[std::size_t(third)];
        model.sortByName(ascending);
        QCOMPARE(model.rows(), expected);
        // Rows without an entry share the id NoEntry, so for them this shows only that the held
        // row is again such a row.
        QCOMPARE(model.rows()[std::size_t(held.row())], heldEntry);
    }
}

void TestEntryListModel::removeRows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<int>>("remove");
    QTest::addColumn<int>("left");
    QTest::newRow("one row") << 5 << std::vector<int>{2} << 4;
    // Five numbers, unsorted, but only four rows, as 1 is given twice: 0, 1, 3 and 5 go, 2 and 4
    // stay.
    QTest::newRow("runs and duplicates") << 6 << std::vector<int>{5, 0, 1, 1, 3} << 2;
    QTest::newRow("every row") << 3 << std::vector<int>{0, 1, 2} << 0;
    // Taking out the even rows makes each of the 500 a run of its own.
    QTest::newRow("scattered, more runs than signalled") << 1000 << [] {
        std::vector<int> v;
        for (int i = 0; i < 1000; i += 2)
            v.push_back(i);
        return v;
    }() << 500;
}

void TestEntryListModel::removeRows()
{
    QFETCH(int, count);
    QFETCH(std::vector<int>, remove);
    QFETCH(int, left);
    EntryTable table;
    EntryListModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    std::vector<EntryId> ids;
    // Each entry is named after its starting row, so a caption tells which row survived.
    for (int i = 0; i < count; ++i)
        ids.push_back(table.add(QByteArray::number(i)));
    model.append(ids);
    model.removeRowsAt(remove);
    QCOMPARE(model.rowCount(), left);
    // The count alone would also pass with the wrong rows gone.
    for (int r = 0; r < model.rowCount(); ++r) {
        const int original = model.index(r, 0).data().toString().toInt();
        QVERIFY(std::find(remove.begin(), remove.end(), original) == remove.end());
    }
}

void TestEntryListModel::renameRefusesSeparators_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refused");
    QTest::newRow("caret") << "a^b"
                           << "^";
    QTest::newRow("tilde") << "a~b"
                           << "~";
    // Windows-1252 has this character, as byte A8, and it is refused all the same; the omega below
    // has no byte there.
    QTest::newRow("diaeresis byte") << QString::fromUtf8("a\u00A8") << QString::fromUtf8("\u00A8");
    QTest::newRow("outside the code page")
        << QString::fromUtf8("\u03A9mega") << QString::fromUtf8("\u03A9");
    QTest::newRow("accepted accents and euro")
        << QString::fromUtf8("Caf\u00E9 \u20AC") << QString();
    QTest::newRow("empty name accepted") << QString() << QString();
}

void TestEntryListModel::renameRefusesSeparators()
{
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    EntryTable table;
    EntryListModel model(table);
    model.setEditable(true);
    model.append(table.add("old"));
    QSignalSpy refusals(&model, &EntryListModel::nameRefused);
    QSignalSpy renames(&model, &EntryListModel::entryRenamed);
    const bool ok = model.setData(model.index(0, 0), typed);
    QCOMPARE(ok, refused.isEmpty());
    if (ok) {
        // A null QString equals an empty one, so the empty name passes here too.
        QCOMPARE(model.index(0, 0).data().toString(), typed);
        QCOMPARE(renames.size(), 1);
    } else {
        // A refusal leaves the old name in place and reports just the offending character, "^" for
        // "a^b", not the whole text.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("old"));
        QCOMPARE(refusals.size(), 1);
        QCOMPARE(refusals.at(0).at(0).toString(), refused);
    }
}

QTEST_GUILESS_MAIN(TestEntryListModel)
#include "tst_entrylistmodel.moc"

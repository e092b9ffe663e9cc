/*
 * Checks that RowEntryReader hands entries to a callback in the order of the rows asked for,
 * wherever they lie in the file. The test makes 400 entries, lets ListBytes turn them into bytes
 * and an EntryTable, writes the bytes to a temporary file and opens it as a working copy. It then
 * reads shuffled rows with the group and block sizes of the data row and compares what arrives
 * with the entries kept in memory.
 */
#include "storage/RowEntryReader.h"

#include "support/ListBytes.h"
#include "support/TempDir.h"

#include <QtTest>

#include <algorithm>
#include <random>

using Entries = QList<QByteArrayList>;

class TestRowEntryReader : public QObject
{
    Q_OBJECT
private slots:
    void handsOverEntriesInRowOrder_data();
    void handsOverEntriesInRowOrder();
};

void TestRowEntryReader::handsOverEntriesInRowOrder_data()
{
    QTest::addColumn<qint64>("groupBytes");
    QTest::addColumn<qint64>("blockBytes");
    QTest::addColumn<bool>("endByte");

    QTest::newRow("small list, through the map")
        << RowEntryReader::GroupBytes << qint64(1 << 20) << true;
    QTest::newRow("one group, one block") << qint64(1) << qint64(1 << 20) << true;
    QTest::newRow("groups of a few rows, small blocks") << qint64(1) << qint64(64) << true;
    // Long fields take 30 to 119 bytes, so an entry holding one cannot fit into a block of 24.
    QTest::newRow("groups of many rows, entries longer than a block")
        << qint64(4000) << qint64(24) << true;
    QTest::newRow("no end byte, the last entry ends with the file")
        << qint64(300) << qint64(40) << false;
    QTest::newRow("no end byte, through the map")
        << RowEntryReader::GroupBytes << qint64(40) << false;
}

void TestRowEntryReader::handsOverEntriesInRowOrder()
{
    QFETCH(qint64, groupBytes);
    QFETCH(qint64, blockBytes);
    QFETCH(bool, endByte);

    // Entries of every shape: no fields, empty fields, many fields, long fields, serials of
    // several lines; each entry's name tells its fields apart from its neighbours'.
    Entries entries;
    // The fixed seed gives the same entries in each data row, so the data rows differ in the sizes
    // and the end byte, not in the list.
    std::mt19937 random(11);
    for (int i = 0; i < 400; ++i) {
        QByteArrayList entry{"name" + QByteArray::number(i)};
        const int fields = int(random() % 7);
        for (int f = 0; f < fields; ++f)
            entry << QByteArray(int(random() % 5 == 0 ? 30 + random() % 90 : random() % 8),
                                char('a' + f)) +
                         (f == 0 ? "\r\n" + QByteArray::number(i) : QByteArray());
        entries << entry;
    }
    EntryTable table;
    ListBytes list(table, entries);
    if (!endByte)
        list.bytes.chop(1);
    TempDir dir;
    WorkingCopy work;
    work.Open(dir.write("list.rev", list.bytes));

    // Rows scattered over the list, one entry twice, a row for no entry.
    std::vector<EntryId> rows = list.rows;
    std::shuffle(rows.begin(), rows.end(), random);
    // The insert at 3 comes second and shifts this one: the repeated id ends up at rows 8 and 202,
    // with NoEntry at row 3.
    rows.insert(rows.begin() + 7, rows[200]);
    rows.insert(rows.begin() + 3, NoEntry);
    const auto skipped = [](EntryId id) { return id % 5 == 1; };

    RowEntryReader reader(work, table, skipped);
    reader.setSizes(groupBytes, blockBytes);
    std::size_t next = 0;
    reader.read(rows, [&](std::size_t row, EntryId id, QByteArrayView name, QByteArrayView fields) {
        // QCOMPARE returns from the lambda alone, so reading goes on after a mismatch, and next
        // has still advanced.
        QCOMPARE(row, next++);
        QCOMPARE(id, rows[row]);
        if (id == NoEntry) {
            QVERIFY(name.isEmpty() && fields.isEmpty());
            return;
        }
        const QByteArrayList& entry = entries[qsizetype(id)];
        QCOMPARE(name, entry[0]);
        // Each field after its separator, as in the list, unless its row is skipped.
        const QByteArray expected =
            entry.size() < 2 || skipped(id) ? QByteArray() : "~" + entry.mid(1).join('~');
        QCOMPARE(fields.toByteArray(), expected);
    });
    // Rows that are skipped or hold NoEntry count too: they also get their call, with empty
    // fields.
    QCOMPARE(next, rows.size());
}

QTEST_GUILESS_MAIN(TestRowEntryReader)
#include "tst_rowentryreader.moc"

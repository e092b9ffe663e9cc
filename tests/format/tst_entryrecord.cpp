/*
 * Checks how the bytes after an entry's name are split at ~ into fields and written back
 * unchanged, and how a field that would break that format is found. The first four fields have
 * accessors of their own; any further ones are kept in order behind them.
 */
#include "format/EntryRecord.h"

#include <QtTest>

class TestEntryRecord : public QObject
{
    Q_OBJECT
private slots:
    void splitAndAppend_data();
    void splitAndAppend();
    void fourFieldsAndBeyond();
    void fieldHoldingSeparator_data();
    void fieldHoldingSeparator();
};

void TestEntryRecord::splitAndAppend_data()
{
    QTest::addColumn<QByteArray>("text"); // an entry's bytes from its first field on
    QTest::addColumn<QList<QByteArray>>("fields");

    // Empty text still means one empty field, since a separator came before it. A record without
    // fields is a different thing, tested further down.
    QTest::newRow("one empty field") << QByteArray() << QList<QByteArray>{""};
    QTest::newRow("four fields") << QByteArray("s~c~o~v") << QList<QByteArray>{"s", "c", "o", "v"};
    QTest::newRow("empty fields between")
        << QByteArray("~~o~") << QList<QByteArray>{"", "", "o", ""};
    QTest::newRow("fewer than four") << QByteArray("s~c") << QList<QByteArray>{"s", "c"};
    QTest::newRow("six fields, the last two of their own")
        << QByteArray("s~c~o~v~5~6") << QList<QByteArray>{"s", "c", "o", "v", "5", "6"};
    QTest::newRow("serial of several lines and bytes above 0x7F")
        << QByteArray("a\r\nb~\xE9~o~v") << QList<QByteArray>{"a\r\nb", "\xE9", "o", "v"};
}

void TestEntryRecord::splitAndAppend()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<QByteArray>, fields);
    const EntryRecord record = EntryRecord::split(text);
    QCOMPARE(record.fields(), fields);
    std::vector<QByteArrayView> views;
    // The views point into text and own nothing, so text has to outlive them. Both ways of
    // splitting must give the same fields.
    EntryRecord::splitInto(text, views);
    QCOMPARE(qsizetype(views.size()), fields.size());
    for (std::size_t i = 0; i < views.size(); ++i)
        QCOMPARE(views[i].toByteArray(), fields[qsizetype(i)]);
    // Written after a name, the record reads back as the same fields.
    QByteArray out("^name");
    // appendTo puts a ~ before each field, the first included, so "s~c" after "^name" gives
    // "^name~s~c".
    record.appendTo(out);
    QCOMPARE(out, "^name~" + text);
}

void TestEntryRecord::fourFieldsAndBeyond()
{
    const EntryRecord record("s", "c", "o", "v", {"5", "6"});
    QCOMPARE(record.fieldCount(), 6);
    QCOMPARE(record.serial(), QByteArray("s"));
    QCOMPARE(record.company(), QByteArray("c"));
    QCOMPARE(record.os(), QByteArray("o"));
    QCOMPARE(record.version(), QByteArray("v"));
    QCOMPARE(record.beyondFourth(), (QList<QByteArray>{"5", "6"}));
    QCOMPARE(EntryRecord::split("s~c~o~v~5~6"), record);

    const EntryRecord none;
    QCOMPARE(none.fieldCount(), 0);
    // Asking for a field the record does not have gives empty bytes.
    QCOMPARE(none.version(), QByteArray());
    QByteArray out("^n");
    none.appendTo(out);
    QCOMPARE(out, QByteArray("^n")); // an entry without fields stays without
}

void TestEntryRecord::fieldHoldingSeparator_data()
{
    QTest::addColumn<EntryRecord>("record");
    QTest::addColumn<qsizetype>("index");
    // No field holds a separator, so the result is -1 and not a position.
    QTest::newRow("clean") << EntryRecord("s", "c", "o", "v") << qsizetype(-1);
    // Positions count from 0: serial 0, company 1, OS 2.
    QTest::newRow("name separator in the OS") << EntryRecord("s", "c", "o^", "v") << qsizetype(2);
    QTest::newRow("field separator in the serial")
        << EntryRecord("a~b", "c", "o", "v") << qsizetype(0);
    // The search goes beyond the version at 3: "5" is at 4 and the end byte at 5. Written out,
    // that byte would end the entry early.
    QTest::newRow("end byte in a sixth field")
        << EntryRecord("s", "c", "o", "v", {"5", "\xA8"}) << qsizetype(5);
}

void TestEntryRecord::fieldHoldingSeparator()
{
    QFETCH(EntryRecord, record);
    QFETCH(qsizetype, index);
    QCOMPARE(record.fieldHoldingSeparator(), index);
}

QTEST_GUILESS_MAIN(TestEntryRecord)
#include "tst_entryrecord.moc"

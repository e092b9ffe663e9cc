#include "entries/EntrySearch.h"

#include <QtTest>

class TestEntrySearch : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void findsRenamedEntryByItsNewName();
};

using Ids = QList<int>;

void TestEntrySearch::find_data()
{
    QTest::addColumn<QByteArrayList>("names");
    QTest::addColumn<Ids>("rows"); // entry ids in row order
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Ids>("found");

    const QByteArrayList zips{"Zip", "ZIP", "WinZip", "unzipper", "Zap", "z ip", "zi"};
    QTest::newRow("zip in any letter case")
        << zips << Ids{0, 1, 2, 3, 4, 5, 6} << QByteArray("zip") << Ids{0, 1, 2, 3};
    QTest::newRow("capital text finds small letters")
        << zips << Ids{0, 1, 2, 3, 4, 5, 6} << QByteArray("ZIP") << Ids{0, 1, 2, 3};
    QTest::newRow("match after a false start and at the very end")
        << QByteArrayList{"zizip", "zzi", "aZIp"} << Ids{0, 1, 2} << QByteArray("zip") << Ids{0, 2};
    QTest::newRow("accented small letter finds its capital")
        << QByteArrayList{"\xC9"
                          "cole",
                          "caf\xE9", "cafe"}
        << Ids{0, 1, 2} << QByteArray("\xE9") << Ids{0, 1};
    QTest::newRow("accented capital finds its small letter")
        << QByteArrayList{"caf\xE9", "cafe"} << Ids{0, 1} << QByteArray("CAF\xC9") << Ids{0};
    QTest::newRow("y diaeresis and its capital at 0x9F")
        << QByteArrayList{"\x9F"
                          "a",
                          "b\xFF", "y"}
        << Ids{0, 1, 2} << QByteArray("\xFF") << Ids{0, 1};
    QTest::newRow("s caron, oe, z caron and their capitals")
        << QByteArrayList{"\x8A\x8C\x8E", "\x9A\x9C\x9E", "SOEZ"} << Ids{0, 1, 2}
        << QByteArray("\x9A\x9C\x9E") << Ids{0, 1};
    QTest::newRow("sharp s finds only itself") << QByteArrayList{"stra\xDF"
                                                                 "e",
                                                                 "STRASSE", "strasse"}
                                               << Ids{0, 1, 2} << QByteArray("\xDF") << Ids{0};
    QTest::newRow("sharp s is no SS") << QByteArrayList{"stra\xDF"
                                                        "e",
                                                        "STRASSE"}
                                      << Ids{0, 1} << QByteArray("ss") << Ids{1};
    QTest::newRow("division sign is no small multiplication sign")
        << QByteArrayList{"a\xF7"
                          "b",
                          "a\xD7"
                          "b"}
        << Ids{0, 1} << QByteArray("\xF7") << Ids{0};
    QTest::newRow("micro sign stays as it is")
        << QByteArrayList{"\xB5s", "MS"} << Ids{0, 1} << QByteArray("\xB5") << Ids{0};
    QTest::newRow("empty text finds nothing")
        << QByteArrayList{"a", ""} << Ids{0, 1} << QByteArray() << Ids{};
    QTest::newRow("empty names are never found")
        << QByteArrayList{"", "x", ""} << Ids{0, 1, 2} << QByteArray("x") << Ids{1};
    QTest::newRow("text longer than the name")
        << QByteArrayList{"zi", "zip"} << Ids{0, 1} << QByteArray("zipp") << Ids{};
    QTest::newRow("equal names are both found")
        << QByteArrayList{"Zip", "Other", "Zip"} << Ids{0, 1, 2} << QByteArray("zip") << Ids{0, 2};
    QTest::newRow("row order kept, not table order")
        << QByteArrayList{"a1", "a2", "a3", "b"} << Ids{2, 3, 0, 1} << QByteArray("A")
        << Ids{2, 0, 1};
    QTest::newRow("few rows of a large table, in row order") << [] {
        QByteArrayList names;
        for (int i = 0; i < 100; ++i)
            names << (i % 10 == 0 ? "WinZip " : "Editor ") + QByteArray::number(i);
        return names;
    }() << Ids{90, 10, 5} << QByteArray("zip") << Ids{90, 10};
    QTest::newRow("entries without a row are not searched")
        << QByteArrayList{"a1", "a2", "a3"} << Ids{2, 0} << QByteArray("a") << Ids{2, 0};
    QTest::newRow("thorn finds its capital, the euro sign stays")
        << QByteArrayList{"\x80\xFE", "\x80\xDE", "\x7F"} << Ids{0, 1, 2} << QByteArray("\x80\xFE")
        << Ids{0, 1};
}

void TestEntrySearch::find()
{
    QFETCH(QByteArrayList, names);
    QFETCH(Ids, rows);
    QFETCH(QByteArray, text);
    QFETCH(Ids, found);

    EntryTable table;
    for (const QByteArray& name : names)
        table.add(name, 8);
    std::vector<EntryId> rowIds;
    for (int id : rows)
        rowIds.push_back(EntryId(id));

    const std::vector<EntryId> result = EntrySearch::find(table, rowIds, text);
    Ids got;
    for (EntryId id : result)
        got << int(id);
    QCOMPARE(got, found);
}

void TestEntrySearch::findsRenamedEntryByItsNewName()
{
    EntryTable table;
    const EntryId a = table.add("WinZip", 8);
    const EntryId b = table.add("Editor", 20);
    table.rename(a, "Packer");
    table.rename(b, "Zip editor");
    const std::vector<EntryId> rows{a, b};
    QCOMPARE(EntrySearch::find(table, rows, "zip"), std::vector<EntryId>{b});
    QCOMPARE(EntrySearch::find(table, rows, "pack"), std::vector<EntryId>{a});
}

QTEST_MAIN(TestEntrySearch)
#include "tst_entrysearch.moc"

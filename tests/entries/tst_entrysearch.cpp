/*
 * Checks the two searches of EntrySearch: one over entry names, one over names and fields
 * together. The name cases fill an EntryTable, pass row ids to the search and compare the ids that
 * come back, in row order. For the field search, ListBytes builds the list's bytes and the table
 * side by side, so that each entry's tag points at its first field in those bytes, while an
 * EditOverlay holds fields that take the place of stored ones. The last test compares the field
 * search with plainFind, a direct walk over the same data, on random lists.
 */
#include "entries/EntrySearch.h"

#include "entries/EditOverlay.h"
#include "format/Cp1252.h"

#include <QtTest>

#include <random>

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the rows for
// the slot named like it without that ending, so the two names must stay paired.
class TestEntrySearch : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void findsRenamedEntryByItsNewName();
    void findInAllFields_data();
    void findInAllFields();
    void findInAllFieldsAgreesWithPlainSearch_data();
    void findInAllFieldsAgreesWithPlainSearch();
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
    // In "zizip" the first "zi" is followed by another z, so the search must start again at index
    // 2 to find "zip". "aZIp" has its match in the last three bytes, where a loop that stops one
    // short would miss it.
    QTest::newRow("match after a false start and at the very end")
        << QByteArrayList{"zizip", "zzi", "aZIp"} << Ids{0, 1, 2} << QByteArray("zip") << Ids{0, 2};
    // The literal is split because a hex escape takes in each hex digit that follows: "\xC9cole"
    // would read the c as part of the number. The other split literals below have the same reason.
    QTest::newRow("accented small letter finds its capital")
        << QByteArrayList{"\xC9"
                          "cole",
                          "caf\xE9", "cafe"}
        << Ids{0, 1, 2} << QByteArray("\xE9") << Ids{0, 1};
    QTest::newRow("accented capital finds its small letter")
        << QByteArrayList{"caf\xE9", "cafe"} << Ids{0, 1} << QByteArray("CAF\xC9") << Ids{0};
    // In Windows-1252 the capital of 0xFF is 0x9F. Taking off 0x20, as for most accented letters,
    // would give 0xDF, which is the sharp s.
    QTest::newRow("y diaeresis and its capital at 0x9F")
        << QByteArrayList{"\x9F"
                          "a",
                          "b\xFF", "y"}
        << Ids{0, 1, 2} << QByteArray("\xFF") << Ids{0, 1};
    // These pairs lie 0x10 apart (0x9A and 0x8A, for example), not 0x20 like the letters from 0xC0
    // on. "SOEZ" shows that the letters are not reduced to plain ones.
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
    // 0xD7 and 0xF7 are 0x20 apart, just like a capital and its small letter, but they are two
    // signs. A folding rule for the whole range from 0xE0 on would wrongly make them equal.
    QTest::newRow("division sign is no small multiplication sign")
        << QByteArrayList{"a\xF7"
                          "b",
                          "a\xD7"
                          "b"}
        << Ids{0, 1} << QByteArray("\xF7") << Ids{0};
    QTest::newRow("micro sign stays as it is")
        << QByteArrayList{"\xB5s", "MS"} << Ids{0, 1} << QByteArray("\xB5") << Ids{0};
    // An empty text is contained in any name, so without a rule of its own this search would
    // return both rows.
    QTest::newRow("empty text finds nothing")
        << QByteArrayList{"a", ""} << Ids{0, 1} << QByteArray() << Ids{};
    QTest::newRow("empty names are never found")
        << QByteArrayList{"", "x", ""} << Ids{0, 1, 2} << QByteArray("x") << Ids{1};
    QTest::newRow("text longer than the name")
        << QByteArrayList{"zi", "zip"} << Ids{0, 1} << QByteArray("zipp") << Ids{};
    QTest::newRow("equal names are both found")
        << QByteArrayList{"Zip", "Other", "Zip"} << Ids{0, 1, 2} << QByteArray("zip") << Ids{0, 2};
    // Rows 2, 3, 0, 1 hold a3, b, a1, a2. The answer has to be 2, 0, 1 as met going down the rows;
    // sorted by id it would be 0, 1, 2.
    QTest::newRow("row order kept, not table order")
        << QByteArrayList{"a1", "a2", "a3", "b"} << Ids{2, 3, 0, 1} << QByteArray("A")
        << Ids{2, 0, 1};
    // Each tenth name is a "WinZip", so ids 90 and 10 match and id 5, "Editor 5", does not. Ids
    // such as 0 and 20 match by name too, but have no row and must stay out.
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
    // The expected ids rely on the table numbering its entries from 0 in the order they are added.
    // The tag 8 is a filler: this search is given no list bytes that a tag could point into.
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
    // The renames go in opposite directions: one entry loses "zip" and the other gains it. A
    // search over names kept from before the renames would fail both comparisons.
    table.rename(a, "Packer");
    table.rename(b, "Zip editor");
    const std::vector<EntryId> rows{a, b};
    QCOMPARE(EntrySearch::find(table, rows, "zip"), std::vector<EntryId>{b});
    QCOMPARE(EntrySearch::find(table, rows, "pack"), std::vector<EntryId>{a});
}

namespace {
// A list's bytes with each entry's tag, as a working copy holds them.
struct ListBytes
{
    QByteArray bytes = "NRQ";
    EntryTable table;

    EntryId add(const QByteArray& name, const QByteArrayList& fields)
    {
        bytes += '^' + name;
        // Stays 0 for an entry without fields, which plainFind takes as nothing to read. The tag
        // of a real field cannot be 0, since bytes already holds "NRQ" and the name.
        qint64 tag = 0;
        for (const QByteArray& field : fields) {
            bytes += '~';
            // The tag is set just once, at the first field. For the first entry "Packer" the bytes
            // are then "NRQ^Packer~", so the tag is 11, the place where its serial starts.
            if (tag == 0)
                tag = bytes.size();
            bytes += field;
        }
        return table.add(name, tag);
    }
};

// The search as the entry panel would see it: every field of every row, one by one.
std::vector<EntryId> plainFind(const EntryTable& table, const std::vector<EntryId>& rows,
                               const EditOverlay& overlay, const QByteArray& list,
                               const QByteArray& text)
{
    std::vector<EntryId> found;
    // Without this, contains() would be true for an empty needle and each row would be returned.
    if (text.isEmpty())
        return found;
    // Text and fields go through the same folding, so that letter case drops out on both sides of
    // the comparison.
    const QByteArray needle = Cp1252::toUpper(text);
    const auto holds = [&](QByteArrayView field) {
        return Cp1252::toUpper(field).contains(needle);
    };
    for (const EntryId id : rows) {
        QByteArrayList fields;
        // An applied record replaces the stored fields as a whole: when there is one, the list's
        // bytes are not looked at. The name still comes from the table.
        if (const EntryRecord* record = overlay.find(id)) {
            fields = record->fields();
        } else if (const qint64 tag = table.tag(id); tag > 0) {
            qint64 end = tag;
            // The fields run up to the next entry's '^', the byte 0xA8 or the end of the list. The
            // size check comes first because the last entry may have neither byte after it.
            while (end < list.size() && list[end] != '^' && list[end] != '\xA8')
                ++end;
            // Splitting before the search keeps a match from reaching over a '~' into the next
            // field.
            fields = list.mid(tag, end - tag).split('~');
        }
        bool match = holds(table.name(id));
        for (const QByteArray& field : fields)
            match = match || holds(field);
        if (match)
            found.push_back(id);
    }
    return found;
}
} // namespace

void TestEntrySearch::findInAllFields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Ids>("found");
    // Entries: 0 "Packer" serial ABC-zip-1; 1 "Editor" company Zipsoft; 2 "WinZip";
    // 3 "Viewer" with OS and a fifth field; 4 "Tool" applied with version "zip 2";
    // 5 "Bare" without fields; 6 "Last" whose serial ends the list without an end byte
    // beyond it.
    QTest::newRow("serial, company and name") << QByteArray("zip") << Ids{0, 1, 2, 4};
    QTest::newRow("OS in any letter case") << QByteArray("WINDOWS xp") << Ids{3};
    QTest::newRow("a field after the fourth") << QByteArray("extra") << Ids{3};
    // "Tool" has "old" three times in the list's bytes, but its applied record does not, so a
    // search that still read the bytes would return 4.
    QTest::newRow("applied fields replace the stored ones") << QByteArray("old") << Ids{};
    QTest::newRow("applied version") << QByteArray("ZIP 2") << Ids{4};
    QTest::newRow("accented capital finds its small letter") << QByteArray("\xC9") << Ids{1};
    // Entry 1 has a company ending in "dition" followed by the OS "Win". Joined without their
    // separator they would match.
    QTest::newRow("no match across two fields") << QByteArray("ditionwin") << Ids{};
    QTest::newRow("the next entry's fields are its own") << QByteArray("zipsoft") << Ids{1};
    // The bytes do hold "1~", as in "ABC-zip-1~Pack Co", so a raw search through them would hit.
    // The '~' belongs to no field, and no name here has one.
    QTest::newRow("separator looks in names only") << QByteArray("1~") << Ids{};
    QTest::newRow("serial's second line") << QByteArray("line2") << Ids{6};
    QTest::newRow("empty text") << QByteArray() << Ids{};
}

void TestEntrySearch::findInAllFields()
{
    QFETCH(QByteArray, text);
    QFETCH(Ids, found);
    ListBytes list;
    list.add("Packer", {"ABC-zip-1", "Pack Co", "Win 98", "1.0"});
    list.add("Editor", {"E-1",
                        "Zipsoft \xE9"
                        "dition",
                        "Win", "2"});
    list.add("WinZip", {"W-1"});
    list.add("Viewer", {"V-1", "", "Windows XP", "3", "extra"});
    const EntryId tool = list.add("Tool", {"T-1", "old", "old", "old"});
    // Without fields its tag is 0, so a search may not take the bytes that follow as its fields.
    list.add("Bare", {});
    list.add("Last", {"line1\r\nline2"});
    EditOverlay overlay;
    // Stored under the entry's id while the list's bytes stay as they are, so both the old and the
    // applied fields are there to choose from.
    overlay.store(tool, EntryRecord("T-1", "Tools Inc", "Linux", "zip 2"));
    std::vector<EntryId> rows;
    for (EntryId id = 0; id < list.table.size(); ++id)
        rows.push_back(id);
    const std::vector<EntryId> result =
        EntrySearch::findInAllFields(list.table, rows, overlay, list.bytes, text);
    Ids got;
    for (EntryId id : result)
        got << int(id);
    QCOMPARE(got, found);
}

void TestEntrySearch::findInAllFieldsAgreesWithPlainSearch_data()
{
    QTest::addColumn<int>("rowShare"); // rows per 100 entries: few rows take another path
    // 120 gives 400 * 120 / 100 = 480 rows for 400 entries, so some entries must repeat; 5 gives
    // 20 rows. A repeated row counts again in the result, as plainFind adds an id for each row
    // that matches.
    QTest::newRow("every entry a row, some twice") << 120;
    QTest::newRow("few rows") << 5;
}

void TestEntrySearch::findInAllFieldsAgreesWithPlainSearch()
{
    QFETCH(int, rowShare);
    // Short texts from a small alphabet with capitals, accents and separators, so that
    // matches, near misses, word edges and field ends are all common.
    std::mt19937 random(20261216);
    // The generator has a fixed start, so a failing case comes back on the next run.
    const QByteArray alphabet("aAbB\xE9\xC9 -^~\xA8\r\n");
    const auto text = [&](int maxLength, bool separators) {
        QByteArray t;
        const int length = int(random() % unsigned(maxLength + 1));
        // Counts the bytes kept rather than the draws, since a refused separator adds nothing and
        // another byte must be drawn for it.
        while (t.size() < length) {
            const char c = alphabet[int(random() % unsigned(alphabet.size()))];
            // Names and fields are made without separators: a '^' or '~' inside one would cut it
            // in two and the list would no longer hold the entries that were added.
            if (separators || (c != '^' && c != '~' && c != '\xA8'))
                t += c;
        }
        return t;
    };
    ListBytes list;
    EditOverlay overlay;
    for (int i = 0; i < 400; ++i) {
        QByteArrayList fields;
        const int count = int(random() % 7);
        for (int f = 0; f < count; ++f)
            fields << text(12, false);
        const EntryId id = list.add(text(6, false), fields);
        // About one entry in ten gets three applied fields, written as one text with '~' between
        // them and unrelated to its stored ones.
        if (random() % 10 == 0)
            overlay.store(id, EntryRecord::split(text(6, false) + '~' + text(6, false) + '~' +
                                                 text(6, false)));
    }
    list.bytes += "\xA8";
    std::vector<EntryId> rows;
    for (int i = 0; i < 400 * rowShare / 100; ++i)
        rows.push_back(EntryId(random() % 400));
    for (int i = 0; i < 300; ++i) {
        // Each tenth needle may contain separators, which must not match across field or entry
        // ends. The length can be 0 too, where both searches have to return nothing.
        const QByteArray needle = text(4, i % 10 == 0);
        QCOMPARE(EntrySearch::findInAllFields(list.table, rows, overlay, list.bytes, needle),
                 plainFind(list.table, rows, overlay, list.bytes, needle));
    }
}

QTEST_MAIN(TestEntrySearch)
#include "tst_entrysearch.moc"

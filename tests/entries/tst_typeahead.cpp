/*
 * Checks EntryListModel::findByPrefix, which returns the first row at or after a given one whose
 * name starts with a text, going on from the top when it reaches the end, or a negative number
 * when there is none. arrange() first brings the model into one of several states: sorted by name
 * or company, unsorted, or changed after a sort. One test compares the answers with walk(), a
 * plain pass over the names in their current rows. The other spells out expected names for a few
 * steps.
 */
#include "support/ListBytes.h"

#include "entries/EditOverlay.h"
#include "entries/EntryListModel.h"
#include "entries/TypeAhead.h"

#include <QtTest>

#include <random>

using Entries = QList<QByteArrayList>;

class TestTypeAhead : public QObject
{
    Q_OBJECT
private slots:
    void findsNextMatchingRow_data();
    void findsNextMatchingRow();
    void examples_data();
    void examples();
};

namespace {
// How the rows were put in order before typing.
enum class Arrangement {
    // The values run from 0 without gaps, in the order of the labels in findsNextMatchingRow_data.
    // Its loop ends at RemovedAfterNameSort, so a value added after that one would not be run.
    Ascending,
    Descending,
    CompanyAscending,
    CompanyDescending,
    Unsorted,
    RenamedAfterSort,
    RemovedAfterCompanySort,
    RemovedAfterNameSort,
};

const Entries& names()
{
    // Each entry is a name, a serial and a company. "b" and "zulu" have no company and come first
    // in the company order.
    static const Entries entries{
        {"beta", "s", "Zeta"},
        {"Alpha", "s", "Acme"},
        {"BETA2", "s", "Acme"},
        {"gamma", "s", "Beta"},
        {"b", "s"},
        {"Beta3", "s", "Acme"},
        {"\xE9t\xE9", "s", "Co"},
        {"\xC9T\xC9", "s", "Co"},
        {"alphabet", "s", "Zeta"},
        {"", "s", "Co"},
        {"be", "s", "Beta"},
        {"_x", "s", "Acme"},
        {"Beta", "s", "Beta"},
        {"zulu"},
    };
    return entries;
}

// The rows as arranged, in a model over the table.
void arrange(EntryListModel& model, EntryTable& table, const ListBytes& list, Arrangement how)
{
    EditOverlay overlay;
    // Starts from the list's own order, which the unsorted case keeps as it is.
    model.setRows(list.rows);
    switch (how) {
    case Arrangement::Ascending:
        model.sortByName(true);
        break;
    case Arrangement::Descending:
        model.sortByName(false);
        break;
    case Arrangement::CompanyAscending:
        model.sortByColumn(EntryColumn::Company, true, overlay, list.bytes);
        break;
    case Arrangement::CompanyDescending:
        model.sortByColumn(EntryColumn::Company, false, overlay, list.bytes);
        break;
    case Arrangement::Unsorted:
        break;
    case Arrangement::RenamedAfterSort:
        model.sortByName(true);
        // In the short list row 0 is the entry with the empty name. As "bz" it still stands before
        // Alpha, so a search that relied on the names being sorted would miss it or be led astray
        // by it.
        table.rename(model.entryAt(0), "bz"); // now out of the order
        break;
    case Arrangement::RemovedAfterCompanySort:
        model.sortByColumn(EntryColumn::Company, true, overlay, list.bytes);
        // In the short list this takes out "b", "BETA2", "Beta3" and the empty name, which belong
        // to three different companies (or none). What the model knows about where each company's
        // rows start must still fit afterwards.
        model.removeRowsAt({0, 3, 4, 9});
        break;
    case Arrangement::RemovedAfterNameSort:
        model.sortByName(false);
        // In the short list, descending, this takes out "\xC9T\xC9", "_x" and one of the two equal
        // betas, so that a run of matches gets shorter and the rows after it move up.
        model.removeRowsAt({1, 2, 7});
        break;
    }
}

// The test's own letter-case rule: a-z as A-Z, nothing else.
QByteArray upper(QByteArray text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return text;
}

QByteArrayList upperNames(const EntryTable& table, const std::vector<EntryId>& rows)
{
    QByteArrayList names;
    for (const EntryId id : rows)
        names << upper(table.name(id).toByteArray());
    return names;
}

// A plain walk from `from` on, wrapping.
int walk(const QByteArrayList& upperNames, const QByteArray& upperPrefix, int from)
{
    const int n = int(upperNames.size());
    for (int k = 0; k < n; ++k) {
        // Visits each row once, beginning with `from` itself. With 14 rows and from 12 the order
        // is 12, 13, 0 and on to 11. Without rows the loop does not run and the answer is -1.
        const int i = (from + k) % n;
        if (upperNames[i].startsWith(upperPrefix))
            return i;
    }
    return -1;
}
} // namespace

void TestTypeAhead::findsNextMatchingRow_data()
{
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QByteArrayList>("prefixes");

    // "beta4", "betas", "c", "0" and "\xFF" start none of the names. They would sort in between,
    // before or after the names, so each end of a search by halves meets a miss.
    const QByteArrayList prefixes{"b",         "B",     "be", "BeTa", "beta3", "beta4",
                                  "a",         "alp",   "z",  "_",    "\xE9",  "\xC9",
                                  "\xE9t\xE9", "betas", "c",  "0",    "\xFF"};
    // Enough names from few letters for the sorts' larger paths and long runs of matches.
    Entries many;
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        QByteArray name;
        // The length is drawn once, from 0 to 5, before the loop counts it down. The index stays
        // below 6 and so never picks the literal's closing zero byte.
        for (int length = int(random() % 6); length > 0; --length)
            name += "aAbBe_"[random() % 6];
        // Three companies for 5000 entries make long groups, each with its own run of sorted
        // names.
        many << QByteArrayList{name, "s", QByteArray(1, "xyz"[random() % 3])};
    }
    const QByteArrayList manyPrefixes{"a", "A", "ab", "AbB", "e_", "b", "bbbbb", "_", "x"};

    // In the order of Arrangement, which is the index here.
    const char* labels[] = {"ascending",
                            "descending",
                            "company ascending",
                            "company descending",
                            "unsorted",
                            "renamed after a sort",
                            "rows removed after a company sort",
                            "rows removed after a descending name sort"};
    for (int how = 0; how <= int(Arrangement::RemovedAfterNameSort); ++how) {
        QTest::newRow(labels[how]) << how << names() << prefixes;
        QTest::newRow((QByteArray("many, ") + labels[how]).constData())
            << how << many << manyPrefixes;
    }
}

void TestTypeAhead::findsNextMatchingRow()
{
    QFETCH(int, arrangement);
    QFETCH(Entries, entries);
    QFETCH(QByteArrayList, prefixes);

    EntryTable table;
    const ListBytes list(table, entries);
    EntryListModel model(table);
    arrange(model, table, list, Arrangement(arrangement));
    const int n = model.rowCount();
    // Read after arrange(), so that walk() sees the renamed entry and the rows left after a
    // removal.
    const QByteArrayList names = upperNames(table, model.rows());
    // From every row of a short list, from rows all over a long one: the next row after
    // the current one, and the row itself while it matches.
    const int step = n > 100 ? 37 : 1;
    for (const QByteArray& prefix : prefixes)
        for (int from = 0; from < n; from += step)
            QVERIFY2(model.findByPrefix(prefix, from) == walk(names, upper(prefix), from),
                     qPrintable(QStringLiteral("prefix %1 from row %2")
                                    .arg(QString::fromLatin1(prefix))
                                    .arg(from)));
}

void TestTypeAhead::examples_data()
{
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("current"); // the current row's name
    QTest::addColumn<QByteArray>("found");   // the name found after it, empty for none

    const int ascending = int(Arrangement::Ascending);
    const int descending = int(Arrangement::Descending);
    const int company = int(Arrangement::CompanyAscending);
    // Ascending: "", Alpha, alphabet, b, be, beta, Beta, BETA2, Beta3, gamma, zulu, _x,
    // \xC9T\xC9, \xE9t\xE9. By company: b, zulu (none), Alpha, BETA2, Beta3, _x (Acme), be,
    // Beta, gamma (Beta), "", \xC9T\xC9, \xE9t\xE9 (Co), alphabet, beta (Zeta).
    QTest::newRow("next after current")
        << ascending << QByteArray("be") << QByteArray("be") << QByteArray("beta");
    QTest::newRow("letter case aside")
        << ascending << QByteArray("BE") << QByteArray("Alpha") << QByteArray("be");
    // No row after alphabet starts with "al", so the search goes past the end and comes to Alpha
    // near the top.
    QTest::newRow("wraps to the first match")
        << ascending << QByteArray("al") << QByteArray("alphabet") << QByteArray("Alpha");
    QTest::newRow("accented letters keep their case")
        << ascending << QByteArray("\xC9") << QByteArray("zulu") << QByteArray("\xC9T\xC9");
    QTest::newRow("no match") << ascending << QByteArray("q") << QByteArray("b") << QByteArray();
    // The rows read Beta3, BETA2, beta, Beta here: the two equal names keep their old order in a
    // descending sort too, so "beta" comes before "Beta".
    QTest::newRow("descending, next down the rows")
        << descending << QByteArray("b") << QByteArray("BETA2") << QByteArray("beta");
    QTest::newRow("company order, next down the rows")
        << company << QByteArray("be") << QByteArray("BETA2") << QByteArray("Beta3");
    // gamma is the one name with g. The search starts on the row after it, goes all the way round
    // and comes back to it.
    QTest::newRow("company order, wraps")
        << company << QByteArray("g") << QByteArray("gamma") << QByteArray("gamma");
}

void TestTypeAhead::examples()
{
    QFETCH(int, arrangement);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, current);
    QFETCH(QByteArray, found);

    EntryTable table;
    const ListBytes list(table, names());
    EntryListModel model(table);
    arrange(model, table, list, Arrangement(arrangement));
    const auto& rows = model.rows();
    // Compared byte for byte, with letter case, since the list holds both "beta" and "Beta" and
    // the current row must be the one named.
    const auto at = std::find_if(rows.begin(), rows.end(),
                                 [&](EntryId id) { return table.name(id) == current; });
    QVERIFY(at != rows.end());
    // Starts on the row after the current one, or on row 0 if the current one is the last, so that
    // the start is always a valid row. For "be" on row 4 it is 5, where "beta" stands.
    const int next = model.findByPrefix(
        prefix, int(at - rows.begin()) + 1 == int(rows.size()) ? 0 : int(at - rows.begin()) + 1);
    QCOMPARE(next < 0 ? QByteArray() : table.name(rows[std::size_t(next)]).toByteArray(), found);
}

QTEST_GUILESS_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"

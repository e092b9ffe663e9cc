/*
 * Imports small hand-made lists into an open ListDocument and compares the result byte by byte
 * with what the working copy must hold. In this data '^' starts a name, '~' starts a field and the
 * byte A8 ends the list. Most tests write a list to a temporary folder, open and scan it, run
 * ListImporter on a second file, then check bytes, rows, counts and the edited flag together. A
 * good import puts the new entries over the old end byte. A refused or failed one must leave the
 * document as it was.
 */
#include "StoredEntries.h"
#include "format/FileError.h"
#include "storage/ListDocument.h"
#include "storage/ListImporter.h"
#include "support/BlockEdgeEntries.h"
#include "support/FailingFile.h"
#include "support/TempDir.h"

#include <QtTest>

// The tests share no state: each makes its own folder and document. The folder is declared before
// the document, so the document is destroyed first, while its files are still there.
class TestListImporter : public QObject
{
    Q_OBJECT
private slots:
    void readingDuringImportLeavesTheAppendInPlace();
    void appendsByteForByte_data();
    void appendsByteForByte();
    void namesAcrossReadBlocks();
    void importingTheListItselfDoublesIt_data();
    void importingTheListItselfDoublesIt();
    void wrongIdentifierChangesNothing_data();
    void wrongIdentifierChangesNothing();
    void failedImportRestoresEverything_data();
    void failedImportRestoresEverything();
};

void TestListImporter::appendsByteForByte_data()
{
    QTest::addColumn<QByteArray>("work");
    QTest::addColumn<QByteArray>("imported");
    QTest::addColumn<QByteArray>("expected");
    // The tag is the zero-based offset in the working copy of the entry's first field byte. After
    // "NRQ^a~1" (7 bytes) an appended "^x~1" has '^' at 7, 'x' at 8, '~' at 9 and its field at 10,
    // hence x@10.
    QTest::addColumn<QStringList>("newRows"); // name@tag of the rows added
    const QByteArray list("NRQ^a~1\xA8");

    QTest::newRow("identifier and end byte only")
        << list << QByteArray("NRQ\xA8") << list << QStringList{};
    QTest::newRow("identifier alone") << list << QByteArray("NRQ") << list << QStringList{};
    QTest::newRow("two entries") << list << QByteArray("NRQ^x~s~c~o~v^y~2\xA8")
                                 << QByteArray("NRQ^a~1^x~s~c~o~v^y~2\xA8")
                                 << QStringList{"x@10", "y@20"};
    QTest::newRow("more than four fields")
        << list << QByteArray("NRQ^x~1~2~3~4~5~6\xA8") << QByteArray("NRQ^a~1^x~1~2~3~4~5~6\xA8")
        << QStringList{"x@10"};
    // With no '~' there is no field to point at, so the tag is 0 and not an offset.
    QTest::newRow("entries without fields get tag 0")
        << list << QByteArray("NRQ^x^y\xA8") << QByteArray("NRQ^a~1^x^y\xA8")
        << QStringList{"x@0", "y@0"};
    // Names are not keys: the second "a" becomes a row of its own and the first keeps its field.
    QTest::newRow("name equal to an existing one")
        << list << QByteArray("NRQ^a~9\xA8") << QByteArray("NRQ^a~1^a~9\xA8")
        << QStringList{"a@10"};
    QTest::newRow("no end byte: read to the end, end byte added")
        << list << QByteArray("NRQ^x~1~2") << QByteArray("NRQ^a~1^x~1~2\xA8")
        << QStringList{"x@10"};
    QTest::newRow("bytes after the end byte are not read")
        << list << QByteArray("NRQ^x~1\xA8^y~2") << QByteArray("NRQ^a~1^x~1\xA8")
        << QStringList{"x@10"};
    QTest::newRow("leading bytes and a field before the first name are not appended")
        << list << QByteArray("NRQjunk~pre~more^x~1\xA8") << QByteArray("NRQ^a~1^x~1\xA8")
        << QStringList{"x@10"};
    // A '^' with nothing after it still counts as an entry, one with an empty name and no fields,
    // so one row is added.
    QTest::newRow("name separator as the last byte")
        << list << QByteArray("NRQ^") << QByteArray("NRQ^a~1^\xA8") << QStringList{"@0"};
    // The append must look at the last byte before writing over it. Here that byte is the field
    // "1", so writing starts behind it, at 7, the same place as in a list whose end byte is
    // replaced.
    QTest::newRow("working copy without end byte keeps its last byte")
        << QByteArray("NRQ^a~1") << QByteArray("NRQ^x~2\xA8") << QByteArray("NRQ^a~1^x~2\xA8")
        << QStringList{"x@10"};
    QTest::newRow("working copy of the identifier alone")
        << QByteArray("NRQ") << QByteArray("NRQ^x~2\xA8") << QByteArray("NRQ^x~2\xA8")
        << QStringList{"x@6"};
}

void TestListImporter::appendsByteForByte()
{
    QFETCH(QByteArray, work);
    QFETCH(QByteArray, imported);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, newRows);
    TempDir dir;
    ListDocument doc(dir.path());
    QVERIFY(openScanned(doc, dir.write("list.nrq", work)));
    const auto oldRows = doc.entryList().rows();
    const int rowsBefore = int(oldRows.size());
    const qint64 countBefore = doc.EntryCount();

    QList<int> progress;
    const ListImporter::Result result = ListImporter(doc).Import(
        dir.write("other.nrq", imported), [&](int percent) { progress << percent; });

    QVERIFY(result.identifierRight);
    QCOMPARE(result.identifier, QByteArray("NRQ"));
    QCOMPARE(result.added, newRows.size());
    QCOMPARE(result.total, countBefore + newRows.size());
    QCOMPARE(TempDir::read(doc.WorkPath()), expected);
    QCOMPARE(doc.work().WorkSize(), expected.size());
    QCOMPARE(rowTags(doc, rowsBefore), newRows);
    // Compares just as many rows as there were before the import, so the rows added at the end do
    // not matter here; they were checked through their tags above.
    QVERIFY(std::equal(oldRows.begin(), oldRows.end(), doc.entryList().rows().begin()));
    QCOMPARE(doc.EntryCount(), result.total);
    // Holds also for the rows of test data that add nothing: an import with the right identifier
    // marks the list as edited even when its bytes stay equal.
    QVERIFY(doc.Edited());
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    // Equal neighbours are allowed: progress may repeat a percentage but must not fall back.
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
}

void TestListImporter::namesAcrossReadBlocks()
{
    // In the working copy the list without its end byte comes first.
    const QByteArray list("NRQ^a~1\xA8");
    // The offset is 7: 8 bytes of list less the end byte. The imported entries land there, and the
    // tags in entries.rows are compared with offsets in the working copy, not in the imported
    // file.
    const BlockEdgeEntries entries(list.size() - 1);
    TempDir dir;
    ListDocument doc(dir.path());
    QVERIFY(openScanned(doc, dir.write("list.nrq", list)));
    ListImporter(doc).Import(dir.write("other.nrq", "NRQ" + entries.bytes + '\xA8'));
    QCOMPARE(TempDir::read(doc.WorkPath()), list.chopped(1) + entries.bytes + '\xA8');
    QCOMPARE(rowTags(doc, 1), entries.rows);
}

void TestListImporter::importingTheListItselfDoublesIt_data()
{
    QTest::addColumn<bool>("fromWorkingCopy");
    QTest::newRow("its list file") << false;
    QTest::newRow("its working copy") << true;
}

// With the working copy as its own source, the import reads the file it is making longer, and its
// first '^' replaces the end byte that marks where to stop. Exactly 3 added entries show that the
// appended ones are not read again.
void TestListImporter::importingTheListItselfDoublesIt()
{
    QFETCH(bool, fromWorkingCopy);
    TempDir dir;
    ListDocument doc(dir.path());
    const QByteArray content("NRQ^a~1~2~3~4~5^b^c~3\xA8");
    QVERIFY(openScanned(doc, dir.write("list.nrq", content)));

    const auto result =
        ListImporter(doc).Import(fromWorkingCopy ? doc.WorkPath() : doc.CurrentPath());

    QCOMPARE(result.added, 3);
    QCOMPARE(result.total, 6);
    QCOMPARE(TempDir::read(doc.WorkPath()),
             QByteArray("NRQ^a~1~2~3~4~5^b^c~3^a~1~2~3~4~5^b^c~3\xA8"));
    QCOMPARE(rowEntries(doc), (QStringList{"a~1~2~3~4~5", "b", "c~3", "a~1~2~3~4~5", "b", "c~3"}));
    // The import writes to the working copy; the list file keeps its content until a save.
    QCOMPARE(TempDir::read(doc.CurrentPath()), content);
}

void TestListImporter::wrongIdentifierChangesNothing_data()
{
    QTest::addColumn<QByteArray>("imported");
    QTest::addColumn<QByteArray>("identifier");
    QTest::newRow("lower case") << QByteArray("nrq^x~1\xA8") << QByteArray("nrq");
    QTest::newRow("other letters") << QByteArray("ABC^x~1\xA8") << QByteArray("ABC");
    // The length is given because a QByteArray made from a plain literal would stop at the zero
    // byte and hold two bytes instead of three.
    QTest::newRow("two bytes: the third counts as zero")
        << QByteArray("NR") << QByteArray("NR\0", 3);
    QTest::newRow("empty file") << QByteArray() << QByteArray(3, '\0');
}

// A wrong identifier is an ordinary result, not an exception: the three bytes found are handed
// back, the total stays at the existing count and progress is not called once.
void TestListImporter::wrongIdentifierChangesNothing()
{
    QFETCH(QByteArray, imported);
    QFETCH(QByteArray, identifier);
    TempDir dir;
    ListDocument doc(dir.path());
    const QByteArray content("NRQ^a~1\xA8");
    QVERIFY(openScanned(doc, dir.write("list.nrq", content)));

    int progressCalls = 0;
    const auto result =
        ListImporter(doc).Import(dir.write("other.nrq", imported), [&](int) { ++progressCalls; });

    QVERIFY(!result.identifierRight);
    QCOMPARE(result.identifier, identifier);
    QCOMPARE(result.added, 0);
    QCOMPARE(result.total, 1);
    QCOMPARE(TempDir::read(doc.WorkPath()), content);
    QCOMPARE(rowEntries(doc), QStringList{"a~1"});
    QCOMPARE(doc.EntryCount(), 1);
    QVERIFY(!doc.Edited());
    QCOMPARE(progressCalls, 0);
}

void TestListImporter::failedImportRestoresEverything_data()
{
    QTest::addColumn<QByteArray>("work");
    QTest::addColumn<QByteArray>("imported");
    QTest::addColumn<qint64>("room"); // bytes the working copy may grow by
    const QByteArray list("NRQ^a~1\xA8");
    // "^x~1^y~2" and the end byte, over the old end byte: the file grows by 8.
    const QByteArray two("NRQ^x~1^y~2\xA8");
    QTest::newRow("not one byte fits") << list << two << qint64(0);
    // The limit is 8 + 5 = 13 bytes and writing starts at 7, so "^x~1^y" fits and "~2" does not.
    QTest::newRow("fails in the second entry") << list << two << qint64(5);
    QTest::newRow("only the end byte is missing") << list << two << qint64(7);
    // Three bytes fit behind the 7 of the list. The rollback must not add an end byte that was not
    // there before.
    QTest::newRow("no end byte to start from") << QByteArray("NRQ^a~1") << two << qint64(3);
    // About 1.3 MB of entries, of which half fits, so the file already holds many appended bytes
    // when the write fails. Dropping what is still buffered would not be enough to restore it.
    QByteArray many("NRQ");
    for (int i = 0; i < 40000; ++i)
        many += "^entry" + QByteArray::number(i) + "~serial~company~os~1.0";
    QTest::newRow("fails after the write buffer was handed on")
        << list << QByteArray(many + '\xA8') << qint64(many.size() / 2);
}

void TestListImporter::failedImportRestoresEverything()
{
    QFETCH(QByteArray, work);
    QFETCH(QByteArray, imported);
    QFETCH(qint64, room);
    TempDir dir;
    // The limit counts the whole file, so the list itself fits and opening succeeds; the append is
    // what runs into it.
    const qint64 limit = work.size() + room;
    ListDocument doc(dir.path(), filesLimitedTo(limit));
    QVERIFY(openScanned(doc, dir.write("list.nrq", work)));
    const auto rowsBefore = doc.entryList().rows();
    const std::size_t tableBefore = doc.entries().size();
    const QString importPath = dir.write("other.nrq", imported);

    try {
        ListImporter(doc).Import(importPath);
        QFAIL("a write past the limit must raise");
    } catch (const FileError& error) {
        // The error names the file that could not be written, not the one being imported.
        QCOMPARE(error.file(), doc.WorkPath());
        QVERIFY2(error.reason().contains("No space left"), qPrintable(error.reason()));
    }
    QCOMPARE(TempDir::read(doc.WorkPath()), work);
    QCOMPARE(doc.work().bytes(), QByteArrayView(work));
    QCOMPARE(doc.entryList().rows(), rowsBefore);
    QCOMPARE(doc.EntryCount(), 1);
    // Taking the new rows away is not enough: the entry table must also be back at its old size,
    // with no entries left over from the failed import.
    QCOMPARE(doc.entries().size(), tableBefore);
    QVERIFY(!doc.Edited());
    QCOMPARE(TempDir::read(importPath), imported);
}

void TestListImporter::readingDuringImportLeavesTheAppendInPlace()
{
    TempDir dir;
    ListDocument doc(dir.path());
    QVERIFY(doc.OpenList(dir.write("list.nrq", "NRQ^old~o1~o2\xA8")));
    doc.Scan();
    const QString other = dir.write("other.nrq", "NRQ^new~n1^next~x\xA8");
    // The window handles events while an import runs: an entry shown then reads the
    // working copy in the middle of the append.
    QList<QByteArray> shown;
    ListImporter(doc).Import(other, [&](int) {
        // Each call replaces the last reading, so the comparison below sees the final one. Reading
        // at the first entry's tag goes to the front of the file while the append works at its
        // end; if the two disturbed each other, the byte comparison would show it.
        shown = doc.work().ReadFields(doc.entries().tag(doc.entryList().entryAt(0)), 100);
    });
    QCOMPARE(shown, (QList<QByteArray>{"o1", "o2"}));
    QCOMPARE(doc.work().bytes(), QByteArrayView("NRQ^old~o1~o2^new~n1^next~x\xA8"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestListImporter)
#include "tst_listimporter.moc"

/*
 * Saves open lists with ListSaver and compares the result with exact bytes or with the entries
 * read back from the saved file. A saved row takes its name from the entry table and its fields
 * from the overlay if an edit is stored there, otherwise from the working copy; the tests mix
 * these sources, the row orders and the ways a save can fail. List files go into one folder and
 * the program's files into another, so listing the first shows whether a save left anything beside
 * its target.
 */
#include "StoredEntries.h"
#include "format/FileError.h"
#include "storage/EntryAppender.h"
#include "storage/ListDocument.h"
#include "storage/ListImporter.h"
#include "storage/ListSaver.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>

class TestListSaver : public QObject
{
    Q_OBJECT
private slots:
    void unchangedSortedListIsByteIdentical_data();
    void unchangedSortedListIsByteIdentical();
    void rowsAreSavedInShownOrder_data();
    void rowsAreSavedInShownOrder();
    void everyKindOfChangeSurvivesReopening();
    void progressCountsCopiedRows_data();
    void progressCountsCopiedRows();
    void permissionsWhileWrittenAndAfter();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
};

// A scratch folder with "lists" for list files and "prog" as the program folder.
class SaveFolders : public TempDir
{
public:
    // The TempDir base is complete before this body runs, so file() can already be used. Both
    // folders have to exist before a test writes a list or opens a document.
    SaveFolders()
    {
        QDir().mkpath(file("lists"));
        QDir().mkpath(file("prog"));
    }
    QString lists() const { return file("lists"); }
    QString prog() const { return file("prog"); }
};

// Finds the nth row with this name, counted from 0, or gives -1. nth goes down only on a name
// match, because && skips the decrement otherwise: for the second "dup", nth is 1 at the first
// match and 0 at the second. The row number holds until rows are removed or sorted.
static int rowNamed(ListDocument& doc, QByteArrayView name, int nth = 0)
{
    const auto& rows = doc.entryList().rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (doc.entries().name(rows[i]) == name && nth-- == 0)
            return int(i);
    return -1;
}

// The contents are already in ascending order. The test sorts before it saves, so an unsorted row
// here would fail without any fault in the saver.
void TestListSaver::unchangedSortedListIsByteIdentical_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty list") << QByteArray("NRQ\xA8");
    QTest::newRow("four fields each") << QByteArray("NRQ^alpha~s~c~o~v^beta~s2~c2~o2~v2\xA8");
    // b has no field and c has one empty field. The saver must keep the two apart, so "^b" may not
    // become "^b~" nor "^c~" become "^c".
    QTest::newRow("more than four fields, none, one empty")
        << QByteArray("NRQ^a~1~2~3~4~5~6^b^c~\xA8");
    QTest::newRow("empty fields, serial of several lines")
        << QByteArray("NRQ^a~l1\r\nl2\r\n~~~^b~x\xA8");
    // The sort ignores case, so these three names compare as equal and have to stay in the order
    // they were read.
    QTest::newRow("names equal but for case keep their order")
        << QByteArray("NRQ^Abc~1^abc~2^ABC~3\xA8");
    // 3 << 20 is 3145728 bytes in a single field, so copying it takes more than one block.
    QTest::newRow("field larger than the write block")
        << QByteArray("NRQ^a~" + QByteArray(3 << 20, 's') + "~c^b~2\xA8");
}

void TestListSaver::unchangedSortedListIsByteIdentical()
{
    QFETCH(QByteArray, content);
    SaveFolders dir;
    const QString list = dir.write("lists/list.nrq", content);
    ListDocument doc(dir.prog());
    QVERIFY(openScanned(doc, list));
    doc.entryList().sortByName(true);

    ListSaver saver(doc);
    saver.Save(dir.file("lists/copy.nrq"));
    // The second save replaces the file the document was opened from. Its fields still have to
    // come from the working copy, which the first save must have left usable.
    saver.Save(list);

    QCOMPARE(TempDir::read(dir.file("lists/copy.nrq")), content);
    QCOMPARE(TempDir::read(list), content);
    QCOMPARE(filesIn(dir.lists()), (QStringList{"copy.nrq", "list.nrq"}));
    // The saver does not touch this flag, so false also shows that sorting alone does not count as
    // an edit.
    QVERIFY(!doc.Edited());
}

void TestListSaver::rowsAreSavedInShownOrder_data()
{
    QTest::addColumn<int>("order"); // 0 as read, 1 ascending, -1 descending
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("as read") << 0 << QStringList{"delta~4", "Bravo~2", "alpha~1~x", "charlie"};
    // Order by byte value would put "Bravo" first, as 'B' is 0x42 and 'a' is 0x61. Ignoring case
    // places it between alpha and charlie.
    QTest::newRow("ascending") << 1 << QStringList{"alpha~1~x", "Bravo~2", "charlie", "delta~4"};
    QTest::newRow("descending") << -1 << QStringList{"delta~4", "charlie", "Bravo~2", "alpha~1~x"};
}

void TestListSaver::rowsAreSavedInShownOrder()
{
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    SaveFolders dir;
    ListDocument doc(dir.prog());
    QVERIFY(
        openScanned(doc, dir.write("lists/list.nrq", "NRQ^delta~4^Bravo~2^alpha~1~x^charlie\xA8")));
    if (order != 0)
        doc.entryList().sortByName(order > 0);

    ListSaver(doc).Save(dir.file("lists/saved.nrq"));

    QCOMPARE(entriesInFile(dir.file("lists/saved.nrq"), dir.file("prog2")), expected);
}

void TestListSaver::everyKindOfChangeSurvivesReopening()
{
    SaveFolders dir;
    ListDocument doc(dir.prog());
    QVERIFY(openScanned(
        doc,
        dir.write("lists/list.nrq",
                  "NRQ^keep~k1~k2~k3~k4~k5^gone~g^old~o1~o2^dup~d1^dup~d2^bare^edited~e1\xA8")));

    doc.entryList().removeRowsAt({rowNamed(doc, "gone")});
    // The rename changes the entry table; the working copy still reads "old". The saver has to
    // combine the new name with the fields o1 and o2 found at the entry's tag.
    doc.entries().rename(doc.entryList().entryAt(rowNamed(doc, "old")), "renamed");
    // Edits belong to entries: only the second "dup" changes, and the renamed entry keeps
    // its record under its new name.
    doc.overlay().store(doc.entryList().entryAt(rowNamed(doc, "dup", 1)),
                        EntryRecord::split("D2~c~os~v"));
    doc.overlay().store(doc.entryList().entryAt(rowNamed(doc, "bare")),
                        EntryRecord::split("b1~b2~b3~b4"));
    // The id is kept across the rename, which a lookup by name would not survive. Rows are looked
    // up afresh for the other edits because the removal above moved them.
    const EntryId edited = doc.entryList().entryAt(rowNamed(doc, "edited"));
    doc.overlay().store(edited, EntryRecord::split("z1~z2~z3~z4"));
    doc.entries().rename(edited, "zeta");
    EntryHandOver added;
    added.EntryProgram = "added";
    added.EntrySerial = "l1\r\nl2\r\n";
    // The two members left unset are still written, as empty fields: the saved entry ends in
    // "~co~~".
    added.EntryCompany = "co";
    EntryAppender(doc).AddEntry(added);
    const auto imported =
        ListImporter(doc).Import(dir.write("lists/other.nrq", "NRQ^imp1~i1~i2~i3~i4~i5^imp2\xA8"));
    QCOMPARE(imported.added, 2);
    // Sorting gives the expected list a fixed order. The two "dup" entries compare as equal, so d1
    // stays ahead of D2.
    doc.entryList().sortByName(true);

    const QString target = dir.file("lists/saved.nrq");
    ListSaver(doc).Save(target);

    // "keep" and "imp1" have five fields, more than the four of an overlay record. They come out
    // whole because unedited entries are copied from the working copy as they stand.
    const QStringList expected{
        "added~l1\r\nl2\r\n~co~~", "bare~b1~b2~b3~b4",    "dup~d1",
        "dup~D2~c~os~v",           "imp1~i1~i2~i3~i4~i5", "imp2",
        "keep~k1~k2~k3~k4~k5",     "renamed~o1~o2",       "zeta~z1~z2~z3~z4"};
    QCOMPARE(rowEntries(doc), expected);
    QCOMPARE(entriesInFile(target, dir.file("prog2")), expected);
    // The window clears Edited once the save has worked; the saver leaves it alone.
    QVERIFY(doc.Edited());
}

void TestListSaver::progressCountsCopiedRows_data()
{
    QTest::addColumn<QByteArray>("rows"); // c: copied from the working copy, o: from the overlay
    QTest::addColumn<int>("last");        // -1: never called
    QTest::newRow("all copied") << QByteArray("ccc") << 100;
    // Two of three rows are copied: 200 / 3 is 66.67 and is reported as 66. The overlay row at the
    // end makes no call of its own, so 100 is not reached.
    QTest::newRow("last row from the overlay: truncated, not rounded") << QByteArray("cco") << 66;
    QTest::newRow("only the first copied") << QByteArray("coo") << 33;
    QTest::newRow("all from the overlay") << QByteArray("ooo") << -1;
    QTest::newRow("no rows") << QByteArray() << -1;
}

void TestListSaver::progressCountsCopiedRows()
{
    QFETCH(QByteArray, rows);
    QFETCH(int, last);
    SaveFolders dir;
    QByteArray content("NRQ");
    for (int i = 0; i < rows.size(); ++i)
        content += "^n" + QByteArray::number(i) + "~f";
    ListDocument doc(dir.prog());
    QVERIFY(openScanned(doc, dir.write("lists/list.nrq", content + '\xA8')));
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] == 'o')
            doc.overlay().store(doc.entryList().entryAt(i), EntryRecord::split("s~c~o~v"));

    QList<int> seen;
    ListSaver(doc).Save(dir.file("lists/saved.nrq"), [&](int percent) { seen << percent; });

    if (last < 0) {
        // Compares the whole list, so a single call with 0 or 100 would fail as well.
        QCOMPARE(seen, QList<int>{});
    } else {
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), last);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    }
}

void TestListSaver::permissionsWhileWrittenAndAfter()
{
    SaveFolders dir;
    const QByteArray oldContent("NRQ^b~2\xA8");
    const QString list = dir.write("lists/list.nrq", oldContent);
    const auto keep = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(list, keep));
    ListDocument doc(dir.prog());
    // The open list is a different file from the target, so the old and the new bytes can be told
    // apart. Its one unedited row makes sure that progress is called during the save.
    QVERIFY(openScanned(doc, dir.write("prog/source.nrq", "NRQ^a~1\xA8")));
    // Qt's User flags tell what the current user may do and come on top of the owner, group and
    // other bits. Without them the comparison covers the file mode alone.
    const auto modeBits = [](QFileDevice::Permissions p) {
        return p & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    };

    QByteArray listWhileWritten;
    QStringList othersCanRead;
    // While the save runs, the target must still hold its old bytes, and any other file in the
    // folder must be open to its owner alone. Otherwise others could read the new content before
    // it gets the list's permissions.
    ListSaver(doc).Save(list, [&](int) {
        listWhileWritten = TempDir::read(list);
        for (const QString& name : filesIn(dir.lists())) {
            const QFileInfo info(dir.file("lists/" + name));
            if (name != "list.nrq" &&
                modeBits(info.permissions()) != (QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                othersCanRead << name;
        }
    });

    // If progress had not been called, this would be empty and the check after it would prove
    // nothing.
    QCOMPARE(listWhileWritten, oldContent);
    QCOMPARE(othersCanRead, QStringList{});
    QCOMPARE(TempDir::read(list), QByteArray("NRQ^a~1\xA8"));
    QCOMPARE(modeBits(QFileInfo(list).permissions()), keep);
    QCOMPARE(filesIn(dir.lists()), QStringList{"list.nrq"});

    // A new file gets the permissions any newly created file gets.
    const QString fresh = dir.file("lists/fresh.nrq");
    ListSaver(doc).Save(fresh);
    // The same process makes the reference file, so the same umask applies and no fixed mode has
    // to be assumed.
    QFile reference(dir.file("lists/reference"));
    QVERIFY(reference.open(QIODevice::WriteOnly));
    reference.close();
    QCOMPARE(modeBits(QFileInfo(fresh).permissions()), modeBits(reference.permissions()));
}

// The first two cases fail in the file system. The other three come from the document's own data,
// which would give a wrong list if it were written as it stands.
enum class SaveFailure {
    FileSizeLimit,
    FolderIsAFile,
    SeparatorInName,
    SeparatorInRecord,
    TagOutsideWorkingCopy
};
// Lets the enum travel through the test table, which stores its cells as QVariant.
Q_DECLARE_METATYPE(SaveFailure)

void TestListSaver::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<SaveFailure>("failure");
    QTest::newRow("file-size limit reached") << SaveFailure::FileSizeLimit;
    QTest::newRow("target folder is a regular file") << SaveFailure::FolderIsAFile;
    QTest::newRow("name holding a separator byte") << SaveFailure::SeparatorInName;
    QTest::newRow("record holding the end byte") << SaveFailure::SeparatorInRecord;
    QTest::newRow("row tag outside the working copy") << SaveFailure::TagOutsideWorkingCopy;
}

void TestListSaver::failedSaveKeepsOldFile()
{
    QFETCH(SaveFailure, failure);
    SaveFolders dir;
    const QByteArray oldContent("NRQ^old~1\xA8");
    const QString oldFile = dir.write("lists/list.nrq", oldContent);
    QByteArray content("NRQ");
    for (int i = 0; i < 200; ++i)
        content += "^entry" + QByteArray::number(i) + "~serial~company~os~1.0";
    ListDocument doc(dir.prog());
    QVERIFY(openScanned(doc, dir.write("lists/big.nrq", content + '\xA8')));
    // Seven rows come before this one, so the bad entry is not the first that the save meets.
    const EntryId some = doc.entryList().entryAt(7);

    QString target = oldFile;
    switch (failure) {
    case SaveFailure::FileSizeLimit:
        break;
    case SaveFailure::FolderIsAFile:
        // The path now runs through list.nrq as if it were a folder, so no file can be created
        // there.
        target = oldFile + "/list.nrq";
        break;
    case SaveFailure::SeparatorInName:
        // Written as it stands, "a^b" would read back as two entries: "a" without fields and "b"
        // with the fields of both.
        doc.entries().rename(some, "a^b");
        break;
    case SaveFailure::SeparatorInRecord:
        // The end byte inside a field would end the list there for a reader, and the 192 entries
        // after it would be lost.
        doc.overlay().store(some, EntryRecord::split("s~c\xA8~o~v"));
        break;
    case SaveFailure::TagOutsideWorkingCopy:
        // The content has 6093 bytes and the working copy one more for the end byte. The tag
        // becomes 6103, which is past its end.
        doc.entries().setTag(some, content.size() + 10);
        break;
    }
    const QStringList filesBefore = filesIn(dir.lists());

    try {
        if (failure == SaveFailure::FileSizeLimit) {
            // The content is far larger than 64 bytes. The limit lives in this block, so it is
            // gone before the handler runs and before the files are read back.
            FileSizeLimit limit(64);
            QVERIFY(limit.ok());
            ListSaver(doc).Save(target);
        } else {
            ListSaver(doc).Save(target);
        }
        QFAIL("the save must fail");
    } catch (const FileError& error) {
        // The error names the file the user asked for, even if the failing write went to another
        // one.
        QCOMPARE(error.file(), target);
        QVERIFY(!error.reason().isEmpty());
    }
    QCOMPARE(TempDir::read(oldFile), oldContent);
    // The listing was taken just before the save, so a half-written file left in the folder would
    // show up here.
    QCOMPARE(filesIn(dir.lists()), filesBefore);
}

QTEST_GUILESS_MAIN(TestListSaver)
#include "tst_listsaver.moc"

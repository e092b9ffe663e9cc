/*
 * Checks how a document takes a list file into its working copy and finds the entries in it.
 * OpenList tests the identifier and makes the working copy; Scan, a separate step, then fills the
 * rows with names and tags. Tags are byte offsets from the start of the file, so the expected rows
 * prove where the scan found each entry as well as its name. The remaining tests cover the names
 * and lifetime of working copies, and the check for a list changed on disk since it was opened.
 */
#include "StoredEntries.h"
#include "format/FileError.h"
#include "storage/ListDocument.h"
#include "support/BlockEdgeEntries.h"
#include "support/TempDir.h"

#include <QtTest>

#include <cstdio>
#include <memory>

class TestListDocument : public QObject
{
    Q_OBJECT
private slots:
    void scan_data();
    void scan();
    void identifier_data();
    void identifier();
    void fieldSpanningManyBufferFills();
    void namesAcrossReadBlocks();
    void newListNumbering_data();
    void newListNumbering();
    void openReplacesWorkingCopy();
    void openingTheWorkingCopyItselfKeepsIt();
    void missingListRaises();
    void listChangedOnDisk_data();
    void listChangedOnDisk();
    void twoDocumentsInOneFolder();
};

// "name@tag" for every row, in file order.
static QStringList rowsOf(ListDocument& doc)
{
    QStringList out;
    for (EntryId id : doc.entryList().rows())
        out << QString::fromLatin1(doc.entries().name(id)) + '@' +
                   QString::number(doc.entries().tag(id));
    return out;
}

// A tag is the offset of an entry's first field. In "NRQ^ab~s~c~o~v^cd~1" the first "s" is at 7,
// and the second entry's "^" at 14 puts its "1" at 18. Tag 0 can stand for "no fields", because
// offset 0 belongs to the identifier.
void TestListDocument::scan_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty list") << QByteArray("NRQ\xA8") << QStringList{};
    QTest::newRow("identifier alone") << QByteArray("NRQ") << QStringList{};
    QTest::newRow("two entries") << QByteArray("NRQ^ab~s~c~o~v^cd~1\xA8")
                                 << QStringList{"ab@7", "cd@18"};
    QTest::newRow("no end byte, last field complete")
        << QByteArray("NRQ^abc~s1~c") << QStringList{"abc@8"};
    // Skipped bytes still count in the offset: "xyz" moves the first field from 6 to 9.
    QTest::newRow("bytes before the first name are skipped")
        << QByteArray("NRQxyz^a~1\xA8") << QStringList{"a@9"};
    QTest::newRow("field before any name gives no row")
        << QByteArray("NRQ~junk~more^a~1\xA8") << QStringList{"a@16"};
    QTest::newRow("entry without fields keeps tag 0")
        << QByteArray("NRQ^a^b~1\xA8") << QStringList{"a@0", "b@8"};
    QTest::newRow("name directly before the end byte")
        << QByteArray("NRQ^a~1^z\xA8") << QStringList{"a@6", "z@0"};
    // The row keeps only where the first field starts, so a sixth field needs no room of its own
    // and makes no second row.
    QTest::newRow("six fields, one row")
        << QByteArray("NRQ^six~1~2~3~4~5~6\xA8") << QStringList{"six@8"};
    QTest::newRow("garbage after the end byte is ignored")
        << QByteArray("NRQ^a~1\xA8^b~2") << QStringList{"a@6"};
    // A separator with nothing after it still opens an entry, which gets an empty name and no
    // fields.
    QTest::newRow("name separator as the very last byte")
        << QByteArray("NRQ^") << QStringList{"@0"};
    // Entries are not merged by name; the tags 6 and 10 tell the two rows apart.
    QTest::newRow("duplicate names both listed")
        << QByteArray("NRQ^a~1^a~2\xA8") << QStringList{"a@6", "a@10"};
}

void TestListDocument::scan()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, rows);
    TempDir dir;
    ListDocument doc(dir.file("prog"));
    // The program folder has to exist before the list is opened, because the working copy is
    // created in it.
    QDir().mkpath(dir.file("prog"));
    QVERIFY(openScanned(doc, dir.write("list.nrq", content)));
    QCOMPARE(rowsOf(doc), rows);
    QCOMPARE(doc.EntryCount(), rows.size());
}

// The identifier that was read is reported even when the file is refused, cut short if the file is
// shorter than three bytes.
void TestListDocument::identifier_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("identifier");
    QTest::newRow("right") << QByteArray("NRQ\xA8") << true << QByteArray("NRQ");
    QTest::newRow("lower case") << QByteArray("nrq^a\xA8") << false << QByteArray("nrq");
    QTest::newRow("other bytes") << QByteArray("ABC^a\xA8") << false << QByteArray("ABC");
    QTest::newRow("short") << QByteArray("NR") << false << QByteArray("NR");
    QTest::newRow("empty file") << QByteArray() << false << QByteArray();
}

void TestListDocument::identifier()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, identifier);
    TempDir dir;
    ListDocument doc(dir.path());
    const QString path = dir.write("x.nrq", content);
    // Calls OpenList directly, without Scan, so the row count below is 0 for the accepted file as
    // well.
    QCOMPARE(doc.OpenList(path), accepted);
    QCOMPARE(doc.Identifier(), identifier);
    // A file that is no list never becomes the open list, nor leaves a working copy.
    QCOMPARE(doc.FileOpen(), accepted);
    QCOMPARE(doc.CurrentPath(), accepted ? path : QString());
    QCOMPARE(QFileInfo::exists(dir.file("x.nrq.rev")), accepted);
    QCOMPARE(doc.entryList().rowCount(), 0);
}

// The serial of 70000 bytes must come back whole from a single ReadField, and the entry after it
// must still be found by the scan.
void TestListDocument::fieldSpanningManyBufferFills()
{
    TempDir dir;
    ListDocument doc(dir.path());
    const QByteArray serial(70000, 's');
    QVERIFY(openScanned(doc, dir.write("x.nrq", "NRQ^first~" + serial + "~c^second~2\xA8")));
    QCOMPARE(rowsOf(doc).size(), 2);
    WorkingCopy work;
    work.Open(doc.WorkPath());
    // 0 is the id of the first scanned entry. Its tag is 10, just after "NRQ^first~".
    work.SeekWork(doc.entries().tag(0));
    QCOMPARE(work.ReadField(), serial);
    // The first read has gone past the "~" that ended the serial, so the next one begins at "c"
    // without another seek.
    QCOMPARE(work.ReadField(), QByteArray("c"));
    // LastChar gives the byte that ended the field. Here it is the "^" of the next entry, which is
    // how a reader knows that no more fields follow.
    QCOMPARE(work.LastChar(), '^');
}

void TestListDocument::namesAcrossReadBlocks()
{
    // The rows must be exactly what was written, wherever a read block ends.
    const BlockEdgeEntries entries(3);
    TempDir dir;
    ListDocument doc(dir.path());
    // The generated bytes hold just the entries, so the identifier and the end byte are added
    // around them.
    QVERIFY(openScanned(doc, dir.write("x.nrq", "NRQ" + entries.bytes + '\xA8')));
    QCOMPARE(rowsOf(doc), entries.rows);
}

// A number is taken when either the list or its working copy exists. With NewFile1.nrq and
// NewFile2.nrq.rev present, 3 is the first free one; a gap below a taken number is filled first.
void TestListDocument::newListNumbering_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing there") << QStringList{} << "NewFile1.nrq";
    QTest::newRow("list and working copy taken")
        << QStringList{"NewFile1.nrq", "NewFile2.nrq.rev"} << "NewFile3.nrq";
    QTest::newRow("gap is reused") << QStringList{"NewFile2.nrq"} << "NewFile1.nrq";
}

void TestListDocument::newListNumbering()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    TempDir dir;
    for (const QString& name : existing)
        dir.write(name, "x");
    ListDocument doc(dir.path());
    doc.NewList();
    QCOMPARE(doc.CurrentPath(), dir.file(expected));
    QCOMPARE(doc.WorkPath(), dir.file(expected + ".rev"));
    QVERIFY(doc.Untitled());
    QVERIFY(!doc.Edited());
    // A new list exists only as its working copy. The name is chosen, but no list file is made.
    QVERIFY(!QFileInfo::exists(doc.CurrentPath()));
    QCOMPARE(TempDir::read(doc.WorkPath()), QByteArray("NRQ\xA8"));
}

// Opening another list must remove the previous working copy and clear the edited and untitled
// states of the document that held it.
void TestListDocument::openReplacesWorkingCopy()
{
    TempDir dir;
    QDir().mkpath(dir.file("prog"));
    ListDocument doc(dir.file("prog"));
    doc.NewList();
    const QString newWork = doc.WorkPath();
    // Set by hand, so that the check after opening shows the state being cleared and not merely
    // never set.
    doc.markEdited();
    QVERIFY(doc.OpenList(dir.write("a.nrq", "NRQ^a~1\xA8")));
    QVERIFY(!QFileInfo::exists(newWork));
    // The working copy lies in the program folder under the list's file name, although the list
    // itself is elsewhere.
    QCOMPARE(doc.WorkPath(), dir.file("prog/a.nrq.rev"));
    QVERIFY(!doc.Edited());
    QVERIFY(!doc.Untitled());
    // A leftover working copy of the same name is replaced by a fresh copy.
    doc.CloseWorkingCopy();
    // Written only after the document has let go of its copy, so this stands for a file left by an
    // earlier run.
    dir.write("prog/a.nrq.rev", "stale");
    QVERIFY(doc.OpenList(dir.file("a.nrq")));
    QCOMPARE(TempDir::read(doc.WorkPath()), QByteArray("NRQ^a~1\xA8"));
}

void TestListDocument::openingTheWorkingCopyItselfKeepsIt()
{
    TempDir dir;
    ListDocument doc(dir.path());
    QVERIFY(doc.OpenList(dir.write("a.nrq", "NRQ^a~1\xA8")));
    const QString work = doc.WorkPath();
    // The file to open is also the working copy to be replaced. Deleting the old copy before its
    // content was taken over would lose the list.
    QVERIFY(openScanned(doc, work));
    QCOMPARE(rowsOf(doc), QStringList{"a@6"});
}

// The error must name the list that was asked for, and the document must not count as open
// afterwards.
void TestListDocument::missingListRaises()
{
    TempDir dir;
    ListDocument doc(dir.path());
    try {
        doc.OpenList(dir.file("gone.nrq"));
        QFAIL("opening a missing list must raise");
    } catch (const FileError& e) {
        QCOMPARE(e.file(), dir.file("gone.nrq"));
    }
    QVERIFY(!doc.FileOpen());
}

// The text is a set of words looked for in the test: "rewrite remember" first rewrites the list
// and then has the document remember it. "replace", "touch" and "delete" must stand alone, as they
// are compared whole.
void TestListDocument::listChangedOnDisk_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("changed");
    QTest::newRow("untouched") << "" << false;
    QTest::newRow("rewritten in place") << "rewrite" << true;
    QTest::newRow("replaced by another file of the same size") << "replace" << true;
    QTest::newRow("given another modification time") << "touch" << true;
    QTest::newRow("deleted: simply written again") << "delete" << false;
    QTest::newRow("remembered again after a save") << "rewrite remember" << false;
    QTest::newRow("another path (saved elsewhere)") << "rewrite elsewhere" << false;
}

void TestListDocument::listChangedOnDisk()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, changed);
    TempDir dir;
    const QString list = dir.write("l.nrq", "NRQ^a~1\xA8");
    ListDocument doc(dir.path());
    QVERIFY(doc.OpenList(list));
    // A freshly opened list must count as unchanged, or the cases that expect a change would prove
    // nothing.
    QVERIFY(!doc.listChangedOnDisk());
    if (meanwhile.contains("rewrite"))
        dir.write("l.nrq", "NRQ^a~1^b~2\xA8");
    if (meanwhile == "replace") {
        // Both contents are 8 bytes long, so a comparison of sizes alone would miss the exchange.
        const QString other = dir.write("other.nrq", "NRQ^z~9\xA8");
        // std::rename puts the file over an existing one on POSIX systems, where QFile::rename
        // would refuse.
        QCOMPARE(std::rename(QFile::encodeName(other), QFile::encodeName(list)), 0);
    }
    if (meanwhile == "touch") {
        // The file is opened because setFileTime works only on an open file. Going back an hour
        // makes the time differ even where the file system stores it coarsely.
        QFile file(list);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    // With the list gone there is no newer content that a save could overwrite, so this does not
    // count as a change.
    if (meanwhile == "delete")
        QVERIFY(QFile::remove(list));
    if (meanwhile.contains("remember"))
        doc.rememberListFile();
    // The remembered state belongs to the old path, so after the path changes the rewritten file
    // no longer matters.
    if (meanwhile.contains("elsewhere"))
        doc.setCurrentPath(dir.file("elsewhere.nrq"));
    QCOMPARE(doc.listChangedOnDisk(), changed);
}

// Two programs over one folder: each holds a working copy of its own, and one ending
// takes only its own with it.
void TestListDocument::twoDocumentsInOneFolder()
{
    TempDir dir;
    QDir().mkpath(dir.file("prog"));
    const QString list = dir.write("l.nrq", "NRQ^a~1\xA8");
    // Held by pointer so that it can be ended in the middle of the test while the second document
    // stays open.
    auto first = std::make_unique<ListDocument>(dir.file("prog"));
    ListDocument second(dir.file("prog"));
    QVERIFY(first->OpenList(list));
    QVERIFY(second.OpenList(list));
    QCOMPARE(first->WorkPath(), dir.file("prog/l.nrq.rev"));
    // The first document holds the plain name, so the second gets a number before ".rev" instead
    // of taking over a copy in use.
    QCOMPARE(second.WorkPath(), dir.file("prog/l.nrq.2.rev"));
    QVERIFY(QFileInfo::exists(first->WorkPath() + ".lock"));
    QVERIFY(QFileInfo::exists(second.WorkPath() + ".lock"));
    // Opening again gives the first a fresh copy under its own name.
    QVERIFY(first->OpenList(list));
    // Its own lock must not count as another program's, or each reopening would move it on to a
    // new numbered name.
    QCOMPARE(first->WorkPath(), dir.file("prog/l.nrq.rev"));
    first.reset();
    QVERIFY(!QFileInfo::exists(dir.file("prog/l.nrq.rev")));
    QVERIFY(!QFileInfo::exists(dir.file("prog/l.nrq.rev.lock")));
    // Scanned only after the first document has ended, which shows that the second reads from a
    // copy of its own.
    second.Scan();
    QCOMPARE(rowsOf(second), QStringList{"a@6"});
    // Its name is free again for the next program.
    ListDocument third(dir.file("prog"));
    QVERIFY(third.OpenList(list));
    // The plain name is given out again although the second document still holds the numbered one.
    QCOMPARE(third.WorkPath(), dir.file("prog/l.nrq.rev"));
}

QTEST_GUILESS_MAIN(TestListDocument)
#include "tst_listdocument.moc"

/*
 * Checks that adding an entry changes the working copy, the rows and the name table together, or
 * changes none of them. The tests open or start a list in a temporary folder, hand over five texts
 * through EntryAppender, and then compare the working copy's bytes on disk with what the document
 * reports. Offsets count from 0 at the first byte of the identifier. The refusal and failure tests
 * expect a FileError and then look for traces of the entry that did not go in.
 */
#include "StoredEntries.h"
#include "format/FileError.h"
#include "storage/EntryAppender.h"
#include "storage/ListDocument.h"
#include "support/FailingFile.h"
#include "support/TempDir.h"

#include <QtTest>

class TestEntryAppender : public QObject
{
    Q_OBJECT
private slots:
    void appendsOneEntry_data();
    void appendsOneEntry();
    void entriesInARowFollowEachOther();
    void separatorBytesAreRefused_data();
    void separatorBytesAreRefused();
    void failedAppendRestoresWorkingCopy_data();
    void failedAppendRestoresWorkingCopy();
};

// With only a name given, the entry is stored as name~s~co~os~1.0, the text that the expected byte
// strings below are built from.
static EntryHandOver entry(const QByteArray& name, const QByteArray& serial = "s",
                           const QByteArray& company = "co", const QByteArray& os = "os",
                           const QByteArray& version = "1.0")
{
    EntryHandOver e;
    e.EntryProgram = name;
    e.EntrySerial = serial;
    e.EntryCompany = company;
    e.EntryOS = os;
    e.EntryVersion = version;
    return e;
}

// The tag is the offset of the first byte of the first field. In "NRQ^abc~s" the name starts at 4,
// its separator is at 7 and the serial at 8. After "NRQ^a~1" the new "^" lands at 7, which puts
// the serial at 12.
void TestEntryAppender::appendsOneEntry_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qint64>("tag");
    QTest::newRow("empty list: over the end byte")
        << QByteArray("NRQ\xA8") << QByteArray("s") << QByteArray("NRQ^abc~s~co~os~1.0\xA8")
        << qint64(8);
    QTest::newRow("after the last entry")
        << QByteArray("NRQ^a~1\xA8") << QByteArray("s") << QByteArray("NRQ^a~1^abc~s~co~os~1.0\xA8")
        << qint64(12);
    // The entry starts at offset 7, the file's size. Stepping back one byte without looking for an
    // end byte would overwrite the "1" at offset 6.
    QTest::newRow("no end byte: the last field keeps its last byte")
        << QByteArray("NRQ^a~1") << QByteArray("s") << QByteArray("NRQ^a~1^abc~s~co~os~1.0\xA8")
        << qint64(12);
    QTest::newRow("identifier alone") << QByteArray("NRQ") << QByteArray("s")
                                      << QByteArray("NRQ^abc~s~co~os~1.0\xA8") << qint64(8);
    // An empty field keeps its separator, so the tag 8 points at the "~" that closes the serial.
    // Dropping the field would shift the company into its place.
    QTest::newRow("empty serial") << QByteArray("NRQ\xA8") << QByteArray()
                                  << QByteArray("NRQ^abc~~co~os~1.0\xA8") << qint64(8);
    QTest::newRow("serial of two lines")
        << QByteArray("NRQ\xA8") << QByteArray("l1\r\nl2\r\n")
        << QByteArray("NRQ^abc~l1\r\nl2\r\n~co~os~1.0\xA8") << qint64(8);
}

// TempDir is declared before the document, so it is destroyed after it and the folder still exists
// while the document ends.
void TestEntryAppender::appendsOneEntry()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, tag);
    TempDir dir;
    ListDocument doc(dir.path());
    QVERIFY(openScanned(doc, dir.write("list.nrq", content)));
    const int rowsBefore = doc.entryList().rowCount();
    const qint64 countBefore = doc.EntryCount();

    const EntryId id = EntryAppender(doc).AddEntry(entry("abc", serial));

    // Read from disk, not through the document, so bytes still waiting in a buffer would make this
    // fail.
    QCOMPARE(TempDir::read(doc.WorkPath()), expected);
    QCOMPARE(doc.work().WorkSize(), expected.size());
    QCOMPARE(doc.entries().name(id), QByteArrayView("abc"));
    QCOMPARE(doc.entries().tag(id), tag);
    QCOMPARE(doc.entryList().rowCount(), rowsBefore + 1);
    QCOMPARE(doc.entryList().rows().back(), id);
    // rowEntries reads through a WorkingCopy of its own, starting at the row's tag when no applied
    // record exists, so a wrong tag would give wrong fields here.
    QCOMPARE(rowEntries(doc).back(), "abc~" + QString::fromLatin1(serial) + "~co~os~1.0");
    QVERIFY(doc.Edited());
    // Adding numbers nothing.
    QCOMPARE(doc.EntryCount(), countBefore);
}

// One appender is used three times: each entry must go over the end byte that the one before it
// wrote, leaving a single end byte at the end of the file.
void TestEntryAppender::entriesInARowFollowEachOther()
{
    TempDir dir;
    ListDocument doc(dir.path());
    doc.NewList();
    EntryAppender append(doc);
    append.AddEntry(entry("one", "1"));
    append.AddEntry(entry("two", "2"));
    append.AddEntry(entry("three", "3"));
    QCOMPARE(TempDir::read(doc.WorkPath()),
             QByteArray("NRQ^one~1~co~os~1.0^two~2~co~os~1.0^three~3~co~os~1.0\xA8"));
    QCOMPARE(rowEntries(doc),
             (QStringList{"one~1~co~os~1.0", "two~2~co~os~1.0", "three~3~co~os~1.0"}));
}

// The number is an index into the array of texts in the test: 0 name, 1 serial, 2 company, 3 OS, 4
// version. Keep both in the same order.
void TestEntryAppender::separatorBytesAreRefused_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<char>("byte");
    QTest::newRow("name separator in the name") << 0 << '^';
    QTest::newRow("field separator in the serial") << 1 << '~';
    QTest::newRow("end byte in the company") << 2 << '\xA8';
    QTest::newRow("name separator in the OS") << 3 << '^';
    QTest::newRow("end byte in the version") << 4 << '\xA8';
}

void TestEntryAppender::separatorBytesAreRefused()
{
    QFETCH(int, field);
    QFETCH(char, byte);
    TempDir dir;
    ListDocument doc(dir.path());
    const QByteArray content("NRQ^a~1\xA8");
    QVERIFY(openScanned(doc, dir.write("list.nrq", content)));
    EntryHandOver e = entry("abc");
    // Pointers to the members of e, so the append below changes the very entry that is handed
    // over.
    QByteArray* texts[] = {&e.EntryProgram, &e.EntrySerial, &e.EntryCompany, &e.EntryOS,
                           &e.EntryVersion};
    texts[field]->append(byte);

    try {
        EntryAppender(doc).AddEntry(e);
        // Reached only when AddEntry returns normally. An exception other than FileError is not
        // caught here and fails the test too.
        QFAIL("a text holding a separator byte must be refused");
    } catch (const FileError& error) {
        QCOMPARE(error.file(), doc.WorkPath());
    }
    QCOMPARE(TempDir::read(doc.WorkPath()), content);
    QCOMPARE(rowEntries(doc), QStringList{"a~1"});
    QVERIFY(!doc.Edited());
}

void TestEntryAppender::failedAppendRestoresWorkingCopy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<qint64>("room"); // bytes the working copy may grow by
    const QByteArray list("NRQ^a~1\xA8");
    // "^abc~s~co~os~1.0" and the end byte, over the old end byte: the file grows by 16.
    QTest::newRow("not one byte fits") << list << QByteArray("s") << qint64(0);
    QTest::newRow("fails inside the fields") << list << QByteArray("s") << qint64(6);
    QTest::newRow("only the end byte is missing") << list << QByteArray("s") << qint64(15);
    QTest::newRow("no end byte to start from")
        << QByteArray("NRQ^a~1") << QByteArray("s") << qint64(4);
    QTest::newRow("serial larger than the write buffer")
        << list << QByteArray(3 << 20, 'x') << qint64(2 << 20);
}

void TestEntryAppender::failedAppendRestoresWorkingCopy()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, serial);
    QFETCH(qint64, room);
    TempDir dir;
    // The limit is on the whole file, not on the growth: 8 bytes of content and a room of 15 allow
    // 23 bytes, one short of the 24 that the finished list needs.
    const qint64 limit = content.size() + room;
    ListDocument doc(dir.path(), filesLimitedTo(limit));
    QVERIFY(openScanned(doc, dir.write("list.nrq", content)));
    // Taken by value, so that it still shows the old rows after the append has been tried.
    const auto rowsBefore = doc.entryList().rows();
    const std::size_t tableBefore = doc.entries().size();

    try {
        EntryAppender(doc).AddEntry(entry("abc", serial));
        QFAIL("a write past the limit must raise");
    } catch (const FileError& error) {
        QCOMPARE(error.file(), doc.WorkPath());
        QVERIFY2(error.reason().contains("No space left"), qPrintable(error.reason()));
    }
    // The file and the document's own view of it are checked apart, since restoring one does not
    // prove the other was restored.
    QCOMPARE(TempDir::read(doc.WorkPath()), content);
    QCOMPARE(doc.work().bytes(), QByteArrayView(content));
    QCOMPARE(doc.entryList().rows(), rowsBefore);
    // A name left behind in the table would not show in the rows, so the table's size is compared
    // as well.
    QCOMPARE(doc.entries().size(), tableBefore);
    QVERIFY(!doc.Edited());
}

QTEST_GUILESS_MAIN(TestEntryAppender)
#include "tst_entryappender.moc"

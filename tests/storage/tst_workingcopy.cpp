/*
 * Tests WorkingCopy on small files in a temporary folder, with separate positions for reading and
 * appending. SeekWork sets where ReadField starts, and LastChar then tells what ended the field;
 * SeekAppend sets where WriteText goes on, and Flush or Close brings the text to the file. An
 * append starts at the old end byte, 0xA8, overwrites it and finishes with a new one. Reads in
 * between must see text that is not yet flushed.
 */
#include "format/FileError.h"
#include "storage/WorkingCopy.h"
#include "support/FailingFile.h"
#include "support/TempDir.h"

#include <QtTest>

class TestWorkingCopy : public QObject
{
    Q_OBJECT
private slots:
    void readsBetweenWritesLeaveTheAppendInPlace();
    void readFieldSequence_data();
    void readFieldSequence();
    void readingAtTheEndEndsEveryLoop();
    void longFieldRoundTrips();
    void appendsAreVisibleAfterSeek();
    void failedWriteRaisesWithFileAndReason();
    void openMissingFileRaises();
    void releasedPagesReadAsBefore_data();
    void releasedPagesReadAsBefore();
};

// Reads fields from offset 3 until LastChar is a name separator or the end byte,
// giving "text|lastchar" pieces.
static QStringList readAll(WorkingCopy& work)
{
    QStringList out;
    work.SeekWork(3);
    for (int guard = 0; guard < 100; ++guard) {
        const QByteArray f = work.ReadField();
        // Where char is signed, 0xA8 is negative; the cast to uchar makes it print as a8.
        out << QString::fromLatin1(f) + '|' + QString::number(uchar(work.LastChar()), 16);
        if (work.LastChar() == '^' || work.LastChar() == '\xA8')
            break;
    }
    return out;
}

void TestWorkingCopy::readFieldSequence_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("fields up to the end byte")
        << QByteArray("NRQa~b~c\xA8") << QStringList{"a|7e", "b|7e", "c|a8"};
    QTest::newRow("empty field between separators")
        << QByteArray("NRQa~~c^") << QStringList{"a|7e", "|7e", "c|5e"};
    // When the file stops without an end byte, LastChar stays on the last byte read, 'l' or 6c. It
    // takes one more read, an empty one, to get a8 and end the loop.
    QTest::newRow("last field runs to the end without end byte")
        << QByteArray("NRQa~tail") << QStringList{"a|7e", "tail|6c", "|a8"};
    QTest::newRow("nothing after the identifier") << QByteArray("NRQ") << QStringList{"|a8"};
}

void TestWorkingCopy::readFieldSequence()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fields);
    TempDir dir;
    WorkingCopy work;
    work.Open(dir.write("w.rev", content));
    QCOMPARE(work.WorkSize(), content.size());
    QCOMPARE(readAll(work), fields);
}

// Position 5 is the size of the file. LastChar reports an end byte that the file does not hold, so
// loops waiting for one stop, and the position does not move past the end.
void TestWorkingCopy::readingAtTheEndEndsEveryLoop()
{
    TempDir dir;
    WorkingCopy work;
    work.Open(dir.write("w.rev", "NRQ^x"));
    work.SeekWork(5);
    QCOMPARE(work.ReadField(), QByteArray());
    QCOMPARE(work.LastChar(), '\xA8');
    QCOMPARE(work.WorkPos(), 5);
}

void TestWorkingCopy::longFieldRoundTrips()
{
    TempDir dir;
    WorkingCopy work;
    work.Create(dir.file("w.rev"), "NRQ\xA8");
    QByteArray longField(5000, 'x');
    for (int i = 0; i < longField.size(); ++i)
        longField[i] = char('a' + i % 26);
    work.SeekAppend(work.WorkSize() - 1);
    work.WriteText("^n~" + longField + "~c\xA8");
    work.SeekWork(6);
    QCOMPARE(work.ReadField(), longField);
    QCOMPARE(work.LastChar(), '~');
    QCOMPARE(work.ReadField(), QByteArray("c"));
    QCOMPARE(work.LastChar(), '\xA8');
    work.Close();
    QCOMPARE(TempDir::read(dir.file("w.rev")), "NRQ^n~" + longField + "~c\xA8");
}

void TestWorkingCopy::appendsAreVisibleAfterSeek()
{
    TempDir dir;
    WorkingCopy work;
    work.Open(dir.write("w.rev", "NRQ\xA8"));
    work.SeekAppend(3);
    work.WriteText("^a~1\xA8");
    // Five bytes from offset 3 make a size of 8, counted before any flush. The field 1 lies at 6
    // and the new end byte at 7, which is what entryEnd gives when asked from the '~' at 5.
    QCOMPARE(work.WorkSize(), 8);
    work.SeekWork(6);
    QCOMPARE(work.ReadField(), QByteArray("1"));
    QCOMPARE(work.entryEnd(5), 7);
}

void TestWorkingCopy::failedWriteRaisesWithFileAndReason()
{
    TempDir dir;
    const QString path = dir.write("w.rev", "NRQ\xA8");
    WorkingCopy work(filesLimitedTo(6));
    work.Open(path);
    work.SeekAppend(3);
    // These 8 bytes from offset 3 pass the limit of 6. The call stands outside the try, so the
    // error has to wait for Flush.
    work.WriteText("^abcdef\xA8");
    try {
        work.Flush();
        QFAIL("a failing write must raise");
    } catch (const FileError& e) {
        QCOMPARE(e.file(), path);
        QVERIFY2(e.reason().contains("No space left"), qPrintable(e.reason()));
    }
    // The failed append may have overwritten the end byte at offset 3. Going back to 4 bytes and
    // writing it again stays below the limit, so it can succeed on the full file.
    work.RollBack(4, '\xA8');
    work.Close();
    QCOMPARE(TempDir::read(path), QByteArray("NRQ\xA8"));
}

void TestWorkingCopy::openMissingFileRaises()
{
    TempDir dir;
    WorkingCopy work;
    QVERIFY_THROWS_EXCEPTION(FileError, work.Open(dir.file("none.rev")));
    QVERIFY(!work.isOpen());
}

void TestWorkingCopy::readsBetweenWritesLeaveTheAppendInPlace()
{
    TempDir dir;
    WorkingCopy work;
    work.Open(dir.write("w.rev", "NRQ^a~1\xA8"));
    work.SeekAppend(work.WorkSize() - 1);
    work.WriteText("^b");
    // Showing an entry in between reads elsewhere.
    work.SeekWork(6);
    QCOMPARE(work.ReadField(), QByteArray("1"));
    // Must go on at offset 9, after ^b at 7 and 8, and not at the read position; three more bytes
    // give 12.
    work.WriteText("~2\xA8");
    work.Flush();
    QCOMPARE(work.AppendPos(), 12);
    QCOMPARE(work.bytes(), QByteArrayView("NRQ^a~1^b~2\xA8"));
}

void TestWorkingCopy::releasedPagesReadAsBefore_data()
{
    QTest::addColumn<qint64>("before");
    QTest::newRow("nothing") << qint64(0);
    QTest::newRow("less than a page") << qint64(100);
    QTest::newRow("into the second page") << qint64(5000);
    QTest::newRow("most") << qint64(12000);
    QTest::newRow("past the end") << (qint64(1) << 40);
}

void TestWorkingCopy::releasedPagesReadAsBefore()
{
    QFETCH(qint64, before);
    TempDir dir;
    QByteArray content("NRQ");
    // Builds more than three pages of 4096 bytes, so a release at 5000 falls inside the second
    // page and one at 12000 still leaves a tail.
    for (int i = 0; content.size() < 3 * 4096 + 100; ++i)
        content += "^Program " + QByteArray::number(i) + "~S-" + QByteArray::number(i);
    content += '\xA8';
    WorkingCopy work;
    work.Open(dir.write("w.rev", content));
    QCOMPARE(work.bytes(), QByteArrayView(content));
    work.releaseMapBefore(before);
    QCOMPARE(work.bytes(), QByteArrayView(content));
    // Appending after a release maps the grown file as usual.
    work.SeekAppend(content.size() - 1);
    work.WriteText("^x~1\xA8");
    work.Flush();
    QCOMPARE(work.bytes(), QByteArrayView(content.chopped(1) + "^x~1\xA8"));
}

QTEST_GUILESS_MAIN(TestWorkingCopy)
#include "tst_workingcopy.moc"

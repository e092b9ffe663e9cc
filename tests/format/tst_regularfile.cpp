/*
 * Checks a file copy that reports its progress and shows its blocks to a callback on the way. One
 * test compares the source with both the target and the bytes shown; the other stops the copy in
 * three ways and expects that no target remains and the source still exists.
 */
#include "format/FileError.h"
#include "format/RegularFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QtTest>

#include <stdexcept>

#include <sys/stat.h>

namespace {
// Bytes that differ from block to block, so that a block seen twice or out of order shows.
QByteArray numbered(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed start gives the same bytes in each run. The product wraps at 32 bits, and the top
    // byte is taken because the low bits of such a generator repeat after short periods.
    quint32 x = 12345;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bytes;
}
} // namespace

class TestRegularFile : public QObject
{
    Q_OBJECT
private slots:
    void copySeesEveryByte_data();
    void copySeesEveryByte();
    void unfinishedCopyLeavesNothing_data();
    void unfinishedCopyLeavesNothing();
};

void TestRegularFile::copySeesEveryByte_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("one byte") << qsizetype(1);
    // Both large sizes are odd, so blocks of any even size must end in a shorter one.
    QTest::newRow("a little over a megabyte") << qsizetype((1 << 20) + 3);
    QTest::newRow("several megabytes") << qsizetype(5 * (1 << 20) + 777);
}

void TestRegularFile::copySeesEveryByte()
{
    QFETCH(qsizetype, size);
    TempDir dir;
    const QByteArray bytes = numbered(size);
    const QString source = dir.write("source", bytes);
    const QString target = dir.file("target");
    QByteArray seen;
    // Remains -1 if progress is never reported, which is what the empty file must give; other
    // sizes must end at 100.
    int lastPercent = -1;
    const auto goOn = [&lastPercent](int percent) {
        lastPercent = percent;
        return true;
    };
    QVERIFY(RegularFile::copyPrivately(source, target, goOn,
                                       [&seen](QByteArrayView block) { seen += block; }));
    QCOMPARE(seen, bytes);
    QCOMPARE(TempDir::read(target), bytes);
    QCOMPARE(lastPercent, size > 0 ? 100 : -1);
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
}

void TestRegularFile::unfinishedCopyLeavesNothing_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("cancelled after the first block") << "cancel";
    QTest::newRow("the reading alongside fails") << "reading";
    QTest::newRow("the disk fills up") << "disk full";
}

// A cancel makes the copy return false, a failed write throws FileError, and an exception from the
// block callback comes through unchanged. Each branch checks that its own row led there; the
// checks after the try block hold for all three.
void TestRegularFile::unfinishedCopyLeavesNothing()
{
    QFETCH(QString, stop);
    TempDir dir;
    const QString source = dir.write("source", numbered(8 * (1 << 20)));
    const QString target = dir.file("target");
    int blocks = 0;
    const auto goOn = [&](int) { return stop != "cancel"; };
    const auto sawBlock = [&](QByteArrayView) {
        // The count only moves in the "reading" row. Throwing at the second block means that the
        // copy is already under way.
        if (stop == "reading" && ++blocks == 2)
            throw std::runtime_error("no room for the entries");
    };
    try {
        // The 8 MiB source is written before the limit of 1 MiB exists, so only the copy can run
        // into it.
        FileSizeLimit limit(stop == "disk full" ? 1 << 20 : RLIM_INFINITY);
        QVERIFY(limit.ok());
        const bool copied = RegularFile::copyPrivately(source, target, goOn, sawBlock);
        QCOMPARE(stop, QString("cancel"));
        QVERIFY(!copied);
    } catch (const FileError& e) {
        QCOMPARE(stop, QString("disk full"));
        QCOMPARE(e.file(), target);
        QVERIFY2(e.reason().startsWith("Cannot write the file"), qPrintable(e.reason()));
    } catch (const std::runtime_error& e) {
        QCOMPARE(stop, QString("reading"));
        QCOMPARE(QString(e.what()), QString("no room for the entries"));
    }
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo::exists(source));
}

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regularfile.moc"

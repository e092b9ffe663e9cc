#include "storage/ListBackups.h"
#include "storage/ListDocument.h"
#include "storage/ListSaver.h"
#include "support/TempDir.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

// A save killed at any moment leaves the list file whole: the complete old list or the
// complete new one, and no other file beside it once the list is opened and saved again,
// nor two versions alike.
class TestKillSave : public QObject
{
    Q_OBJECT
private slots:
    void killedSaveLeavesOldOrNewList_data();
    void killedSaveLeavesOldOrNewList();
    void killedWhileReplacing_data();
    void killedWhileReplacing();
};

namespace {
// Entries "Entry000000" ... in ascending name order, or descending.
QByteArray list(int count, bool ascending)
{
    QByteArray out = "NRQ";
    for (int i = 0; i < count; ++i) {
        const int n = ascending ? i : count - 1 - i;
        out += "^Entry" + QByteArray::number(n).rightJustified(6, '0') + "~serial " +
               QByteArray::number(n) + "\r\nsecond line~Maker~Linux~" + QByteArray::number(n % 10);
    }
    return out + '\xA8';
}
} // namespace

void TestKillSave::killedSaveLeavesOldOrNewList_data()
{
    // The child says "opened", then "progress" now and then and "saved" after each save.
    // The kill comes right after the nth line read: at the start of a save, in the middle
    // of one, or as one ends and the next begins.
    QTest::addColumn<int>("linesBeforeKill");
    for (int lines : {1, 2, 3, 4, 5, 6, 8, 10, 13, 16, 20, 25, 30})
        QTest::addRow("after %d lines", lines) << lines;
}

void TestKillSave::killedSaveLeavesOldOrNewList()
{
    QFETCH(int, linesBeforeKill);
    constexpr int Entries = 60000;
    const QByteArray ascending = list(Entries, true);
    const QByteArray descending = list(Entries, false);
    TempDir dir;
    QVERIFY(QDir().mkpath(dir.file("prog")));
    QVERIFY(QDir().mkpath(dir.file("lists")));
    const QString path = dir.write("lists/Register.nrq", ascending);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(NUMIRA_SAVE_CHILD), {dir.file("prog"), path});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    int lines = 0;
    while (lines < linesBeforeKill) {
        if (!child.canReadLine() && !child.waitForReadyRead(30000))
            QFAIL("the child stopped talking");
        while (lines < linesBeforeKill && child.canReadLine()) {
            child.readLine();
            ++lines;
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QByteArray left = TempDir::read(path);
    QVERIFY2(left == ascending || left == descending,
             qPrintable(QStringLiteral("%1 bytes, neither list").arg(left.size())));
    QCOMPARE(QDir(dir.file("lists")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"Register.nrq"});
}

void TestKillSave::killedWhileReplacing_data()
{
    QTest::addColumn<QString>("step");      // where the child kills itself in its first save
    QTest::addColumn<bool>("replaced");     // the list is the new one after the kill
    QTest::addColumn<bool>("newerOffered"); // the new content is kept as a version on opening
    QTest::newRow("before the link") << "before-link" << false << false;
    QTest::newRow("between link and rename") << "before-rename" << false << true;
    QTest::newRow("after the rename") << "after-rename" << true << false;
}

void TestKillSave::killedWhileReplacing()
{
    QFETCH(QString, step);
    QFETCH(bool, replaced);
    QFETCH(bool, newerOffered);
    constexpr int Entries = 2000;
    const QByteArray ascending = list(Entries, true);
    const QByteArray descending = list(Entries, false);
    TempDir dir;
    QVERIFY(QDir().mkpath(dir.file("prog")));
    QVERIFY(QDir().mkpath(dir.file("again")));
    QVERIFY(QDir().mkpath(dir.file("lists")));
    const QString path = dir.write("lists/Register.nrq", ascending);

    // The child's first save writes the list in descending order.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(NUMIRA_SAVE_CHILD), {dir.file("prog"), path, step});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(TempDir::read(path), replaced ? descending : ascending);

    // Opened and saved again in ascending order, by a program that starts afresh.
    ListDocument doc(dir.file("again"));
    QVERIFY(doc.OpenList(path));
    doc.Scan();
    const auto named = [&](const QByteArray& bytes) {
        return bytes == ascending    ? QStringLiteral("ascending")
               : bytes == descending ? QStringLiteral("descending")
                                     : QStringLiteral("%1 other bytes").arg(bytes.size());
    };
    const auto versions = [&] {
        QStringList out;
        for (const ListBackups::Backup& b : ListBackups::list(path, doc.backupSettings()))
            out << named(TempDir::read(b.path));
        return out;
    };
    // A complete new content that never took the list's place is offered as a version.
    QStringList offered = versions();
    offered.sort();
    const QStringList bothOrders{"ascending", "descending"};
    QCOMPARE(offered, newerOffered ? bothOrders : QStringList{"ascending"});
    doc.entryList().sortByName(true);
    ListSaver(doc).Save(path);
    QCOMPARE(named(TempDir::read(path)), QStringLiteral("ascending"));
    QCOMPARE(QDir(dir.file("lists")).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"Register.nrq"});
    // The version kept by the killed save serves the next one; no two are alike.
    QStringList kept = versions();
    QCOMPARE(kept.size(), QSet<QString>(kept.begin(), kept.end()).size());
    kept.sort();
    QCOMPARE(kept, (replaced || newerOffered) ? bothOrders : QStringList{"ascending"});
}

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"

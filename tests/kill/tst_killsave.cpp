#include "support/TempDir.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

// A save killed at any moment leaves the list file whole: the complete old list or the
// complete new one, and no other file beside it.
class TestKillSave : public QObject
{
    Q_OBJECT
private slots:
    void killedSaveLeavesOldOrNewList_data();
    void killedSaveLeavesOldOrNewList();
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

QTEST_GUILESS_MAIN(TestKillSave)
#include "tst_killsave.moc"

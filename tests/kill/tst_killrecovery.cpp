#include "storage/ChangeSteps.h"
#include "storage/ListRecovery.h"
#include "support/TempDir.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>

// A program killed while it changes a list leaves what the next start needs to give the
// list back: every change it had finished, and never a half-recorded one.
class TestKillRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void killedProgramsChangesAreRestored_data();
    void killedProgramsChangesAreRestored();

private:
    // The list saved after each step of a run that was not killed, and the changes
    // recorded by then (a sort is no change); extended as far as a test needs.
    const QByteArray& stateAfter(std::size_t steps);
    int changesAfter(std::size_t steps);

    TempDir dir_;
    QString list_;
    QString imported_;
    std::unique_ptr<ListDocument> reference_;
    std::unique_ptr<ChangeSteps::Runner> runner_;
    std::vector<QByteArray> states_;
    std::vector<int> changes_;
};

void TestKillRecovery::initTestCase()
{
    list_ = dir_.write("Register.nrq", ChangeSteps::sampleList(2000));
    // Large enough that a kill often lands while its import is being recorded.
    imported_ = dir_.write("Imported.nrq", ChangeSteps::sampleList(60000));
    QVERIFY(QDir().mkpath(dir_.file("reference")));
    reference_ = std::make_unique<ListDocument>(dir_.file("reference"));
    QVERIFY(reference_->OpenList(list_));
    reference_->Scan();
    runner_ = std::make_unique<ChangeSteps::Runner>(*reference_, imported_);
    states_.push_back(ChangeSteps::savedBytes(*reference_, dir_.file("state.nrq")));
    changes_.push_back(0);
}

const QByteArray& TestKillRecovery::stateAfter(std::size_t steps)
{
    const auto script = ChangeSteps::script();
    while (states_.size() <= steps) {
        const std::size_t n = states_.size() - 1;
        const ChangeSteps::Step step = script[n % script.size()];
        runner_->run(step, int(n));
        states_.push_back(ChangeSteps::savedBytes(*reference_, dir_.file("state.nrq")));
        changes_.push_back(changes_.back() + (step == ChangeSteps::Step::Sort ? 0 : 1));
    }
    return states_[steps];
}

int TestKillRecovery::changesAfter(std::size_t steps)
{
    stateAfter(steps);
    return changes_[steps];
}

void TestKillRecovery::killedProgramsChangesAreRestored_data()
{
    // The child says "opened", "progress" as an import starts, now and then during it and as
    // it ends, and "changed" after each change. The kill comes right after the nth line
    // read: between changes, or while one is being written and recorded.
    QTest::addColumn<int>("linesBeforeKill");
    for (int lines : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 16, 20, 24, 27, 30})
        QTest::addRow("after %d lines", lines) << lines;
}

void TestKillRecovery::killedProgramsChangesAreRestored()
{
    QFETCH(int, linesBeforeKill);
    TempDir run;
    const QString program = run.file("prog");
    QVERIFY(QDir().mkpath(program));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(NUMIRA_CHANGE_CHILD), {program, list_, imported_});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    int lines = 0;
    std::size_t stepsDone = 0;
    while (lines < linesBeforeKill) {
        if (!child.canReadLine() && !child.waitForReadyRead(30000))
            QFAIL("the child stopped talking");
        while (lines < linesBeforeKill && child.canReadLine()) {
            if (child.readLine() == "changed\n")
                ++stepsDone;
            ++lines;
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const auto found = ListRecovery::find(program);
    if (changesAfter(stepsDone) == 0 && found.empty())
        return; // killed before its first change was made: nothing to restore
    QCOMPARE(found.size(), std::size_t(1));
    QCOMPARE(found[0].listPath, list_);
    ListDocument restored(program);
    const ListRecovery::Result result = ListRecovery::restore(restored, found[0]);
    // A record cut by the kill is dropped with a note; the changes before it stand.
    QCOMPARE(result.changes, found[0].changes);
    // Every change the child had said it made, and perhaps the one it was making.
    QVERIFY2(result.changes >= changesAfter(stepsDone),
             qPrintable(QStringLiteral("%1 changes restored, %2 made")
                            .arg(result.changes)
                            .arg(changesAfter(stepsDone))));
    const QByteArray bytes = ChangeSteps::savedBytes(restored, run.file("restored.nrq"));
    bool same = false;
    for (std::size_t steps = stepsDone; !same && changesAfter(steps) <= result.changes; ++steps)
        same = changesAfter(steps) == result.changes && stateAfter(steps) == bytes;
    QVERIFY2(same, "the restored list is none that the uninterrupted run went through");
    QCOMPARE(TempDir::read(list_), ChangeSteps::sampleList(2000));
}

QTEST_GUILESS_MAIN(TestKillRecovery)
#include "tst_killrecovery.moc"

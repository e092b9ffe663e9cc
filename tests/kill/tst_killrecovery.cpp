#include "storage/ChangeSteps.h"
#include "storage/ListRecovery.h"
#include "support/GnupgHome.h"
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
    void killedLockedListIsRestoredAfterThePassphrase_data();
    void killedLockedListIsRestoredAfterThePassphrase();

private:
    // Runs the child on list with the environment given, and kills it right after the
    // nth line it says; returns the changes it said it had made.
    std::size_t runAndKill(const QString& program, const QString& list, int linesBeforeKill,
                           const QProcessEnvironment& environment);
    // Whether bytes are a state the uninterrupted run went through with that many changes.
    bool wasPassedThrough(const QByteArray& bytes, std::size_t stepsDone, int changes);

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
    GnupgHome gnupg_;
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

std::size_t TestKillRecovery::runAndKill(const QString& program, const QString& list,
                                         int linesBeforeKill,
                                         const QProcessEnvironment& environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(NUMIRA_CHANGE_CHILD), {program, list, imported_});
    if (!child.waitForStarted())
        qFatal("%s", qPrintable(child.errorString()));
    int lines = 0;
    std::size_t stepsDone = 0;
    while (lines < linesBeforeKill) {
        if (!child.canReadLine() && !child.waitForReadyRead(30000))
            qFatal("the child stopped talking");
        while (lines < linesBeforeKill && child.canReadLine()) {
            if (child.readLine() == "changed\n")
                ++stepsDone;
            ++lines;
        }
    }
    ::kill(pid_t(child.processId()), SIGKILL);
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::CrashExit)
        qFatal("the child was not killed");
    return stepsDone;
}

bool TestKillRecovery::wasPassedThrough(const QByteArray& bytes, std::size_t stepsDone, int changes)
{
    for (std::size_t steps = stepsDone; changesAfter(steps) <= changes; ++steps)
        if (changesAfter(steps) == changes && stateAfter(steps) == bytes)
            return true;
    return false;
}

void TestKillRecovery::killedProgramsChangesAreRestored()
{
    QFETCH(int, linesBeforeKill);
    TempDir run;
    const QString program = run.file("prog");
    QVERIFY(QDir().mkpath(program));
    const std::size_t stepsDone =
        runAndKill(program, list_, linesBeforeKill, QProcessEnvironment::systemEnvironment());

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
    QVERIFY2(wasPassedThrough(bytes, stepsDone, result.changes),
             "the restored list is none that the uninterrupted run went through");
    QCOMPARE(TempDir::read(list_), ChangeSteps::sampleList(2000));
}

void TestKillRecovery::killedLockedListIsRestoredAfterThePassphrase_data()
{
    QTest::addColumn<int>("linesBeforeKill");
    QTest::addColumn<bool>("runtimeGone");
    for (int lines : {3, 6, 9, 16, 27}) {
        QTest::addRow("after %d lines", lines) << lines << false;
        QTest::addRow("after %d lines, runtime folder gone", lines) << lines << true;
    }
}

void TestKillRecovery::killedLockedListIsRestoredAfterThePassphrase()
{
    QFETCH(int, linesBeforeKill);
    QFETCH(bool, runtimeGone);
    TempDir run;
    const QString program = run.file("prog");
    const QString runtime = run.file("runtime");
    QVERIFY(QDir().mkpath(program) && QDir().mkpath(runtime));
    const QString locked = run.file("Register.nrq.gpg");
    QueuedPassphrases ask;
    ask.answers << "kill pass";
    LockedFile::write(locked, ChangeSteps::sampleList(2000), Lock{true, {}}, ask);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("NUMIRA_TEST_PASSPHRASE", "kill pass");
    environment.insert("XDG_RUNTIME_DIR", runtime);
    const std::size_t stepsDone = runAndKill(program, locked, linesBeforeKill, environment);
    // A power cut takes the runtime folder with it.
    if (runtimeGone)
        QVERIFY(QDir(runtime).removeRecursively());

    const auto found = ListRecovery::find(program);
    if (changesAfter(stepsDone) == 0 && found.empty())
        return;
    QCOMPARE(found.size(), std::size_t(1));
    QVERIFY(found[0].sealed);
    QCOMPARE(found[0].listPath, locked);
    ListDocument restored(program);
    // A wrong passphrase first: asked again, and the right one restores.
    ask.answers << "wrong"
                << "kill pass";
    const ListRecovery::Result result = ListRecovery::restore(restored, found[0], ask);
    QCOMPARE(ask.asked.size(), 3);
    QVERIFY(ask.asked.last().retry);
    QCOMPARE(result.changes, found[0].changes);
    QVERIFY2(result.changes >= changesAfter(stepsDone),
             qPrintable(QStringLiteral("%1 changes restored, %2 made")
                            .arg(result.changes)
                            .arg(changesAfter(stepsDone))));
    QVERIFY(restored.locking().isLocked());
    restored.setLocking({}); // written plain to compare
    const QByteArray bytes = ChangeSteps::savedBytes(restored, run.file("restored.nrq"));
    QVERIFY2(wasPassedThrough(bytes, stepsDone, result.changes),
             "the restored list is none that the uninterrupted run went through");
}

QTEST_GUILESS_MAIN(TestKillRecovery)
#include "tst_killrecovery.moc"

/*
 * Pins the exact order of the calls RegisterFileType() makes, by running it against a Registry
 * that only keeps a log. The callback adds "registered" to the same log, so its place between
 * commit and release is checked too. The failure rows make one step throw and compare the log with
 * the start of fullSequence(), which is thus the one expectation behind both tests.
 * Registry::resolveKeyPath() has its own table, since the recorder uses it to name the full key of
 * each value.
 */
#include "format/FileError.h"
#include "settings/FileTypeRegistration.h"
#include "settings/Registry.h"

#include <QtTest>

// Writes down every call as a line; the n-th value set (from 1) fails when failAt is n,
// the commit when failAt is one more than the values set.
class RecordingRegistry : public Registry
{
public:
    // With the default failAt of 0 no step fails, because sets_ is at least 1 whenever the two are
    // compared.
    explicit RecordingRegistry(QStringList& log, int failAt = 0) : log_(log), failAt_(failAt) {}

    void chooseRoot(Root) override
    {
        log_ << "root";
        open_.clear();
    }
    void openKey(const QString& path) override
    {
        log_ << "open " + path;
        open_ = resolveKeyPath(open_, path);
    }
    void setDefaultValue(const QString& value) override
    {
        // Logged before the throw, so a failing step is itself the last line of the log.
        log_ << "set " + open_ + " = " + value;
        if (++sets_ == failAt_)
            throw FileError(open_, QStringLiteral("Access denied"));
    }
    void closeKey() override
    {
        log_ << "close";
        open_.clear();
    }
    void commit() override
    {
        log_ << "commit";
        // The commit goes on with the count of the values: after five values it is step 6, the
        // last row of the failure table.
        if (++sets_ == failAt_)
            throw FileError(open_, QStringLiteral("Disk full"));
    }
    void release() override { log_ << "release"; }

private:
    QStringList& log_;
    int failAt_;
    int sets_ = 0;
    QString open_;
};

class TestFileTypeRegistration : public QObject
{
    Q_OBJECT
private slots:
    void resolveKeyPath_data();
    void resolveKeyPath();
    void writesTheFiveKeysInOrder();
    void failureStopsAtItsStep_data();
    void failureStopsAtItsStep();
};

static const QString Program = QStringLiteral("/opt/Numira App/numira");

static QStringList fullSequence()
{
    // The "open" lines hold the path as passed, the "set" lines the resolved key. An absolute path
    // replaces the open key, so no close is needed before DefaultIcon; "Open\Command" is relative
    // and counts on Shell still being open.
    return {"root",
            "open \\.NRQ",
            "set \\.NRQ = Numira List",
            "close",
            "open \\Numira List",
            "set \\Numira List = Numira List",
            "open \\Numira List\\DefaultIcon",
            "set \\Numira List\\DefaultIcon = " + Program + ",0",
            "close",
            "open \\Numira List\\Shell",
            "set \\Numira List\\Shell = Open",
            "open Open\\Command",
            "set \\Numira List\\Shell\\Open\\Command = " + Program + " \"%1\"",
            "commit",
            "registered",
            "release"};
}

void TestFileTypeRegistration::resolveKeyPath_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("absolute, nothing open") << ""
                                            << "\\.NRQ"
                                            << "\\.NRQ";
    QTest::newRow("absolute ignores the open key") << "\\A\\B"
                                                   << "\\C"
                                                   << "\\C";
    QTest::newRow("relative goes under the open key") << "\\Numira List\\Shell"
                                                      << "Open\\Command"
                                                      << "\\Numira List\\Shell\\Open\\Command";
    QTest::newRow("relative with nothing open starts at the root") << ""
                                                                   << "Open"
                                                                   << "\\Open";
    QTest::newRow("doubled and trailing separators dropped") << "\\A"
                                                             << "B\\\\C\\"
                                                             << "\\A\\B\\C";
    QTest::newRow("the root itself") << "\\A"
                                     << "\\"
                                     << "\\";
}

void TestFileTypeRegistration::resolveKeyPath()
{
    QFETCH(QString, open);
    QFETCH(QString, path);
    QFETCH(QString, resolved);
    QCOMPARE(Registry::resolveKeyPath(open, path), resolved);
}

void TestFileTypeRegistration::writesTheFiveKeysInOrder()
{
    QStringList log;
    RecordingRegistry registry(log);
    RegisterFileType(registry, Program, [&log] { log << "registered"; });
    QCOMPARE(log, fullSequence());
}

void TestFileTypeRegistration::failureStopsAtItsStep_data()
{
    QTest::addColumn<int>("failAt");
    QTest::newRow("extension key") << 1;
    QTest::newRow("type key") << 2;
    QTest::newRow("icon key") << 3;
    QTest::newRow("shell key") << 4;
    QTest::newRow("command key") << 5;
    QTest::newRow("commit") << 6;
}

void TestFileTypeRegistration::failureStopsAtItsStep()
{
    QFETCH(int, failAt);
    QStringList log;
    RecordingRegistry registry(log, failAt);
    QVERIFY_THROWS_EXCEPTION(FileError,
                             RegisterFileType(registry, Program, [&log] { log << "registered"; }));

    // Everything up to the failing value or commit, nothing after it.
    const QStringList full = fullSequence();
    // Walks on until failAt values or commits have gone by, which leaves end one past the failing
    // line. For failAt 2 the lines are root, open, set, close, open, set, so end is 6. Neither
    // "registered" nor "release" may follow, even when it is the commit that fails.
    qsizetype end = 0;
    for (int steps = 0; steps < failAt; ++end)
        if (full[end].startsWith("set ") || full[end] == "commit")
            ++steps;
    QCOMPARE(log, full.mid(0, end));
}

QTEST_GUILESS_MAIN(TestFileTypeRegistration)
#include "tst_filetyperegistration.moc"

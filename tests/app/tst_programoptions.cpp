/*
 * Runs ProgramOptions::parse over a table of command lines and compares the whole result: whether
 * to exit, with what status, what to print and which lists to open. Each row also names the stage,
 * before or after the toolkit has taken its own options. No window is needed, so the test runs
 * without a GUI application.
 */
#include "app/ProgramOptions.h"

#include <QtTest>

using ProgramOptions::Stage;

class TestProgramOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestProgramOptions::parse_data()
{
    QTest::addColumn<QStringList>("args"); // after the program's path
    QTest::addColumn<bool>("before");      // parsed before the toolkit exists
    QTest::addColumn<bool>("exit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // a part of it
    QTest::addColumn<QString>("errors"); // a part of it
    QTest::addColumn<QStringList>("lists");

    QTest::newRow("nothing") << QStringList{} << false << false << 0 << "" << "" << QStringList{};
    QTest::newRow("a list opens as before")
        << QStringList{"/x/my list.nrq"} << false << false << 0 << "" << ""
        << QStringList{"/x/my list.nrq"};
    QTest::newRow("a list that looks like an option, after --")
        << QStringList{"--", "-odd.nrq"} << false << false << 0 << "" << ""
        << QStringList{"-odd.nrq"};
    QTest::newRow("--help before the toolkit")
        << QStringList{"--help"} << true << true << 0 << "Usage: numira [options] [list]" << ""
        << QStringList{};
    // Help wins over the list beside it: nothing is left to open. "--version" is looked for as a
    // part of the help text.
    QTest::newRow("-h with a list") << QStringList{"a.nrq", "-h"} << true << true << 0
                                    << "--version" << "" << QStringList{};
    QTest::newRow("--version") << QStringList{"--version"} << true << true << 0
                               << "Numira " NUMIRA_TEST_VERSION "\n" << "" << QStringList{};
    // Before the toolkit an unknown option is no error. The parser does not know that -style takes
    // a value, so "fusion" ends up among the lists at this stage.
    QTest::newRow("an unknown option waits for the toolkit's own")
        << QStringList{"-style", "fusion"} << true << false << 0 << "" << "" << QStringList{"fusion"};
    // At the later stage nobody else can claim the option, so it ends the program with status 2
    // and the valid a.nrq is not returned either.
    QTest::newRow("an unknown option after the toolkit")
        << QStringList{"--bogus", "a.nrq"} << false << true << 2 << ""
        << "numira: Unknown option 'bogus'" << QStringList{};
}

void TestProgramOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, before);
    QFETCH(bool, exit);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QFETCH(QStringList, lists);
    const auto r = ProgramOptions::parse(QStringList{"/opt/numira"} + args,
                                         before ? Stage::BeforeToolkit : Stage::AfterToolkit);
    QCOMPARE(r.exit, exit);
    QCOMPARE(r.status, status);
    QVERIFY2(r.output.contains(output), qPrintable(r.output));
    // Every string contains the empty one, so the check above proves nothing for an empty
    // expectation; this one does.
    QCOMPARE(r.output.isEmpty(), output.isEmpty());
    QVERIFY2(r.errors.contains(errors), qPrintable(r.errors));
    QCOMPARE(r.errors.isEmpty(), errors.isEmpty());
    QCOMPARE(r.lists, lists);
}

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"

/*
 * Checks what ProgramOptions::parse makes of a command line and an environment: whether to exit,
 * with which status and texts, and which lists to open. The table-driven tests pass invented
 * environments, so the result does not hang on the session they run in. Parsing has two stages,
 * one before the toolkit exists, where help, version and a lacking display are dealt with, and one
 * after it, where an option still unknown is an error. The last test starts the built program to
 * see the same refusal from outside.
 */
#include "app/ProgramOptions.h"

#include <QProcess>
#include <QtTest>

using ProgramOptions::Stage;

class TestProgramOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void display_data();
    void display();
    void programWithoutDisplay();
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

    QTest::newRow("nothing") << QStringList{} << false << false << 0 << ""
                             << "" << QStringList{};
    QTest::newRow("a list opens as before")
        << QStringList{"/x/my list.nrq"} << false << false << 0 << ""
        << "" << QStringList{"/x/my list.nrq"};
    // After "--" a leading dash no longer marks an option, so the name comes back whole as a list.
    QTest::newRow("a list that looks like an option, after --")
        << QStringList{"--", "-odd.nrq"} << false << false << 0 << ""
        << "" << QStringList{"-odd.nrq"};
    QTest::newRow("--help before the toolkit")
        << QStringList{"--help"} << true << true << 0 << "Usage: numira [options] [list]"
        << "" << QStringList{};
    // Help wins over the list named before it: the result asks to exit and carries no lists.
    QTest::newRow("-h with a list")
        << QStringList{"a.nrq", "-h"} << true << true << 0 << "--version"
        << "" << QStringList{};
    QTest::newRow("--version") << QStringList{"--version"} << true << true << 0
                               << "Numira " NUMIRA_TEST_VERSION "\n"
                               << "" << QStringList{};
    // The early stage cannot tell that "fusion" is the value of "-style", so it gives no error and
    // counts the word as a list.
    QTest::newRow("an unknown option waits for the toolkit's own")
        << QStringList{"-style", "fusion"} << true << false << 0 << ""
        << "" << QStringList{"fusion"};
    // Here the option is refused with status 2, and "a.nrq" is not handed on either.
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
    // The early stage also looks for a display. With an empty environment the "-style" row would
    // end with status 2 instead of going on.
    QProcessEnvironment withDisplay;
    withDisplay.insert("DISPLAY", ":0");
    // The first argument is the program's path, as in argv, and must not turn up among the lists.
    const auto r = ProgramOptions::parse(QStringList{"/opt/numira"} + args,
                                         before ? Stage::BeforeToolkit : Stage::AfterToolkit,
                                         withDisplay);
    QCOMPARE(r.exit, exit);
    QCOMPARE(r.status, status);
    QVERIFY2(r.output.contains(output), qPrintable(r.output));
    // Every text contains the empty one, so the check above says nothing for a row with no
    // expected output. This one makes an empty cell mean that nothing is printed; the errors are
    // treated alike.
    QCOMPARE(r.output.isEmpty(), output.isEmpty());
    QVERIFY2(r.errors.contains(errors), qPrintable(r.errors));
    QCOMPARE(r.errors.isEmpty(), errors.isEmpty());
    QCOMPARE(r.lists, lists);
}

void TestProgramOptions::display_data()
{
    QTest::addColumn<QStringList>("variables"); // NAME=value
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("shown");

    QTest::newRow("nothing set") << QStringList{} << QStringList{} << false;
    QTest::newRow("X11") << QStringList{"DISPLAY=:0"} << QStringList{} << true;
    QTest::newRow("Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << QStringList{} << true;
    // A variable that is set but empty counts as no display.
    QTest::newRow("empty DISPLAY") << QStringList{"DISPLAY="} << QStringList{} << false;
    QTest::newRow("offscreen") << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{} << true;
    // A platform asked for by name needs its own variable: WAYLAND_DISPLAY does not help xcb.
    QTest::newRow("xcb asked, Wayland there")
        << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"} << QStringList{} << false;
    // One usable platform is enough: wayland has no variable here, but xcb finds DISPLAY.
    QTest::newRow("a list of platforms, the second there")
        << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:1"} << QStringList{} << true;
    // The environment alone would be refused, as xcb has no DISPLAY; the argument replaces that
    // choice.
    QTest::newRow("-platform wins")
        << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList{"-platform", "offscreen"} << true;
    QTest::newRow("--help needs no display") << QStringList{} << QStringList{"--help"} << true;
}

void TestProgramOptions::display()
{
    QFETCH(QStringList, variables);
    QFETCH(QStringList, args);
    QFETCH(bool, shown);
    QProcessEnvironment environment;
    // "DISPLAY=:0" splits into "DISPLAY" and ":0". The value runs to the end, so further '=' signs
    // stay in it, and "DISPLAY=" gives an empty value rather than no variable.
    for (const QString& v : variables)
        environment.insert(v.section('=', 0, 0), v.section('=', 1));
    const auto r =
        ProgramOptions::parse(QStringList{"/opt/numira"} + args, Stage::BeforeToolkit, environment);
    // Only the errors are checked for these rows, since --help rightly asks to exit without one.
    if (shown) {
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors));
        return;
    }
    QVERIFY(r.exit);
    QCOMPARE(r.status, 2);
    QCOMPARE(r.errors.count('\n'), 1);
    QVERIFY2(r.errors.contains("graphical session") && r.errors.contains("xvfb-run"),
             qPrintable(r.errors));
}

// The program itself, started where no display is: one line and status 2, before the
// toolkit would abort.
void TestProgramOptions::programWithoutDisplay()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment stays, as the program may need it to load. QT_QPA_PLATFORM goes
    // too, or a test run set to offscreen would pass that on to the program.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(NUMIRA_PROGRAM), {});
    // False as well when the program could not be started, so a wrong path fails here.
    QVERIFY(program.waitForFinished(30000));
    // Comes before the exit code, which means something only after a normal exit; an abort would
    // show as a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QByteArray errors = program.readAllStandardError();
    QCOMPARE(errors.count('\n'), 1);
    QVERIFY2(errors.startsWith("numira: needs a graphical session"), errors.constData());
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

// Makes a QCoreApplication, so this test runs without a display itself.
QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"

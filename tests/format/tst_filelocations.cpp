/*
 * Checks which folders FileLocations picks for settings and working copies, and what it moves
 * there from older places. choose() only decides, from the program folder and an Environment,
 * while prepare() creates folders and moves files; the tests look at the disk after each.
 * Everything happens under a TempDir, with home and the XDG folders passed in, so the real ones of
 * the user stay out of it. Tests about moving old files use an installed layout, since settings
 * beside a program that is not installed would make it portable.
 */
#include "format/FileLocations.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QtTest>

#include <sys/stat.h>

// Where settings and working copies go, read back from the folders a scratch home and
// program folder get.
class TestFileLocations : public QObject
{
    Q_OBJECT
private slots:
    void chosenFolders_data();
    void chosenFolders();
    void foldersAreMadeOwnerOnly();
    void oldSettingsMoveOnce_data();
    void oldSettingsMoveOnce();
    void newerSettingsWin();
    void unsavedCopiesMoveUnlessHeld();
};

namespace {
// A program folder laid out as the install lays it out: its documentation folder at the
// place the install gives it from the program's folder.
QString installedProgram(const TempDir& root)
{
    // Adjacent string literals are joined by the compiler, so the install paths from the build
    // follow directly after prefix/. The program counts as installed because the documentation
    // folder lies where the install puts it relative to the program.
    const QString program = root.file(QStringLiteral("prefix/" NUMIRA_INSTALL_PROGRAM_DIR));
    QDir().mkpath(program);
    QDir().mkpath(root.file(QStringLiteral("prefix/" NUMIRA_INSTALL_DOCDIR)));
    return program;
}

// Builds the environment from a scratch home and the two given folders. dataHome is left unset;
// tests that need the old data folder set it themselves.
FileLocations::Environment environmentIn(const TempDir& root, const QString& config,
                                         const QString& state)
{
    FileLocations::Environment env;
    env.home = root.file(QStringLiteral("home"));
    // "/x" stands for x in the scratch folder; anything else is given as it is.
    const auto place = [&](const QString& p) {
        // "/xdg-config" becomes xdg-config inside the scratch folder, while "" and "rel/config"
        // pass unchanged to stand for an unset and a relative variable.
        return p.startsWith('/') ? root.file(p.mid(1)) : p;
    };
    env.configHome = place(config);
    env.stateHome = place(state);
    return env;
}
} // namespace

void TestFileLocations::chosenFolders_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QStringList>("besideProgram");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("settingsFolder"); // "" : the program folder
    QTest::addColumn<QString>("stateFolder");

    const QString xdgConfig = QStringLiteral("xdg-config/Numira/");
    const QString xdgState = QStringLiteral("xdg-state/Numira/");
    const QString homeConfig = QStringLiteral("home/.config/Numira/");
    const QString homeState = QStringLiteral("home/.local/state/Numira/");
    QTest::newRow("xdg folders") << "/xdg-config"
                                 << "/xdg-state" << QStringList() << false << xdgConfig << xdgState;
    QTest::newRow("unset: home") << ""
                                 << "" << QStringList() << false << homeConfig << homeState;
    // The XDG rules accept absolute paths only, so a relative one is treated as unset and the
    // defaults under home apply.
    QTest::newRow("relative: home")
        << "rel/config"
        << "rel/state" << QStringList() << false << homeConfig << homeState;
    QTest::newRow("portable marker") << "/xdg-config"
                                     << "/xdg-state" << QStringList{"portable"} << false << ""
                                     << "";
    // A settings file beside the program makes it portable, but only when it is not installed. In
    // an installed program folder the same file is a leftover of older settings; there it takes
    // the explicit marker to be portable.
    QTest::newRow("settings as marker") << "/xdg-config"
                                        << "/xdg-state" << QStringList{"Numira.ini"} << false << ""
                                        << "";
    QTest::newRow("installed: settings no marker")
        << "/xdg-config"
        << "/xdg-state" << QStringList{"Numira.ini"} << true << xdgConfig << xdgState;
    QTest::newRow("installed: portable marker")
        << "/xdg-config"
        << "/xdg-state" << QStringList{"portable"} << true << ""
        << "";
    // The trailing slash makes the test create a folder of that name, which must not count as the
    // marker.
    QTest::newRow("marker is a folder")
        << "/xdg-config"
        << "/xdg-state" << QStringList{"portable/"} << false << xdgConfig << xdgState;
}

void TestFileLocations::chosenFolders()
{
    QFETCH(QString, configHome);
    QFETCH(QString, stateHome);
    QFETCH(QStringList, besideProgram);
    QFETCH(bool, installed);
    QFETCH(QString, settingsFolder);
    QFETCH(QString, stateFolder);
    TempDir root;
    QString program = root.file(QStringLiteral("program"));
    if (installed)
        program = installedProgram(root);
    QDir().mkpath(program);
    for (const QString& name : besideProgram) {
        if (name.endsWith('/'))
            QDir(program).mkdir(name);
        else
            root.write(QDir(root.path()).relativeFilePath(program + '/' + name), "[Main]\n");
    }
    // The listing is taken before choose() runs and compared at the end, to show that the decision
    // alone creates nothing.
    const QStringList before = QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const FileLocations l =
        FileLocations::choose(program, environmentIn(root, configHome, stateHome));
    // An empty folder in the data stands for the program folder itself, which is also the portable
    // case.
    const QString expectedSettings =
        settingsFolder.isEmpty() ? program + '/' : root.file(settingsFolder);
    const QString expectedState = stateFolder.isEmpty() ? program + '/' : root.file(stateFolder);
    QCOMPARE(l.settingsFolder(), expectedSettings);
    QCOMPARE(l.stateFolder(), expectedState);
    QCOMPARE(l.settingsFile(), expectedSettings + "Numira.ini");
    QCOMPARE(l.portable(), settingsFolder.isEmpty());
    // Choosing writes nothing beside the program.
    QCOMPARE(QDir(program).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// The permission bits without the file type, or -1 when stat() fails, a value that matches no
// expected mode.
static int modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

void TestFileLocations::foldersAreMadeOwnerOnly()
{
    TempDir root;
    QDir().mkpath(root.file("program"));
    // Neither folder nor its parents exist yet, so prepare() has to make the whole path.
    const FileLocations l = FileLocations::choose(
        root.file("program"), environmentIn(root, "/deep/config", "/deep/state"));
    l.prepare();
    QVERIFY(QFileInfo(l.settingsFolder()).isDir());
    QVERIFY(QFileInfo(l.stateFolder()).isDir());
    QCOMPARE(modeOf(l.settingsFolder()), 0700);
    QCOMPARE(modeOf(l.stateFolder()), 0700);
    // The parent created on the way must be closed to others too, not just the last folder.
    QCOMPARE(modeOf(root.file("deep/state")), 0700);
    QCOMPARE(QDir(root.file("program")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

void TestFileLocations::oldSettingsMoveOnce_data()
{
    QTest::addColumn<QString>("oldPlace");
    // The second and third places are the same data folder found in two ways: through dataHome
    // when it is set, and through its default under home when it is not.
    QTest::newRow("beside an installed program") << "program";
    QTest::newRow("the old data folder") << "data";
    QTest::newRow("the old default data folder") << "home/.local/share/Numira";
}

void TestFileLocations::oldSettingsMoveOnce()
{
    QFETCH(QString, oldPlace);
    TempDir root;
    const QString program = installedProgram(root);
    FileLocations::Environment env = environmentIn(root, "/config", "/state");
    if (oldPlace == "data")
        env.dataHome = root.file("data-home");
    const QString oldFolder = oldPlace == "program" ? program
                              : oldPlace == "data"  ? root.file("data-home/Numira")
                                                    : root.file(oldPlace);
    QDir().mkpath(oldFolder);
    const QByteArray old = "[Main]\nLastFile=/lists/kept.nrq\n";
    const QString oldFile = oldFolder + "/Numira.ini";
    root.write(QDir(root.path()).relativeFilePath(oldFile), old);

    const FileLocations first = FileLocations::choose(program, env);
    // choose() reports the old file but leaves it in place; prepare() then moves it, so its
    // content is at the new place and the old file is gone.
    QCOMPARE(first.oldSettings(), oldFile);
    first.prepare();
    QCOMPARE(TempDir::read(first.settingsFile()), old);
    QVERIFY(!QFileInfo::exists(oldFile));

    // Once moved, the next start reads the new file and finds nothing to move.
    const FileLocations second = FileLocations::choose(program, env);
    QCOMPARE(second.settingsFile(), first.settingsFile());
    QCOMPARE(second.oldSettings(), QString());
}

// With settings at both the old and the new place, the new ones are used. The old file is not
// reported and not deleted, so nothing of it is lost.
void TestFileLocations::newerSettingsWin()
{
    TempDir root;
    const QString program = installedProgram(root);
    const FileLocations::Environment env = environmentIn(root, "/config", "/state");
    root.write(QDir(root.path()).relativeFilePath(program + "/Numira.ini"), "old");
    QDir().mkpath(root.file("config/Numira"));
    root.write("config/Numira/Numira.ini", "new");
    const FileLocations l = FileLocations::choose(program, env);
    QCOMPARE(l.oldSettings(), QString());
    l.prepare();
    QCOMPARE(TempDir::read(l.settingsFile()), QByteArray("new"));
    QCOMPARE(TempDir::read(program + "/Numira.ini"), QByteArray("old"));
}

// Working copies and their journals must reach the state folder together, except where a lock is
// held or the name is taken there already.
void TestFileLocations::unsavedCopiesMoveUnlessHeld()
{
    TempDir root;
    const QString program = installedProgram(root);
    FileLocations::Environment env = environmentIn(root, "/config", "/state");
    env.dataHome = root.file("data");
    const QString oldData = root.file("data/Numira/");
    QDir().mkpath(oldData);
    // A crash's leftovers beside the installed program and in the old data folder, one
    // of them held by a program still running, one whose name the state folder has.
    for (const QString& name : {"a.nrq.rev", "a.nrq.rev.journal"})
        root.write(QDir(root.path()).relativeFilePath(program + '/' + name), name.toUtf8());
    for (const QString& name :
         {"b.nrq.rev", "b.nrq.rev.journal", "held.nrq.rev", "held.nrq.rev.journal", "taken.nrq.rev",
          "taken.nrq.rev.journal", "plain.nrq.rev"})
        root.write("data/Numira/" + name, name.toUtf8());
    // The test itself plays the running program: it holds the lock until the function ends, so
    // prepare() meets a held one. tryLock(0) does not wait.
    QLockFile held(oldData + "held.nrq.rev.lock");
    QVERIFY(held.tryLock(0));
    QDir().mkpath(root.file("state/Numira"));
    root.write("state/Numira/taken.nrq.rev", "newer");

    const FileLocations l = FileLocations::choose(program, env);
    l.prepare();
    const QString state = l.stateFolder();
    for (const QString& name : {"a.nrq.rev", "a.nrq.rev.journal", "b.nrq.rev", "b.nrq.rev.journal"})
        QCOMPARE(TempDir::read(state + name), name.toUtf8());
    QCOMPARE(QDir(program).entryList(QDir::Files), QStringList());
    // What stays behind: the held copy with its journal and lock, the copy whose name was taken,
    // again with its journal, and plain.nrq.rev, which has no journal beside it.
    QCOMPARE(QDir(oldData).entryList(QDir::Files),
             (QStringList{"held.nrq.rev", "held.nrq.rev.journal", "held.nrq.rev.lock",
                          "plain.nrq.rev", "taken.nrq.rev", "taken.nrq.rev.journal"}));
    // The copy already in the state folder must not be overwritten by the older one of the same
    // name.
    QCOMPARE(TempDir::read(state + "taken.nrq.rev"), QByteArray("newer"));
}

QTEST_MAIN(TestFileLocations)
#include "tst_filelocations.moc"

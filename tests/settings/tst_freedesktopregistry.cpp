/*
 * Checks how a program path becomes a per-user file type registration under the XDG data and
 * configuration folders: MIME type package, desktop entry, icons and default application. Each
 * test function and data row gets a fresh temporary folder, and the two XDG variables are pointed
 * into it, so the code under test and the desktop tools started later read and write there. Some
 * tests run the whole registration and compare the files it leaves, or ask installed tools what
 * they make of them. Others call the path quoting and the mimeapps.list merge directly, without
 * writing files. Checks that need a tool are skipped when it is not installed.
 */
#include "format/FileError.h"
#include "settings/FileTypeRegistration.h"
#include "settings/FreedesktopRegistry.h"
#include "support/TempDir.h"

#include <QDirIterator>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include <unistd.h>

// The XDG variables belong to the whole process and cleanup() leaves them set, so between two rows
// they name a folder that is gone. A new test can rely on them because init() has set both again
// before it starts.
class TestFreedesktopRegistry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registersTheTypeForTheDesktop();
    void desktopToolsKnowTheType();
    void execProgram_data();
    void execProgram();
    void awkwardProgramPathGivesAValidEntry();
    void unsafeProgramPathGoesThroughALauncher_data();
    void unsafeProgramPathGoesThroughALauncher();
    void unwritableFolderLeavesNothingRegistered_data();
    void unwritableFolderLeavesNothingRegistered();
    void valueWithoutAnOpenKeyRaises();
    void defaultApplicationMerge_data();
    void defaultApplicationMerge();

private:
    // Must match the folder names that init() puts in the variables: data() is below
    // XDG_DATA_HOME, config() below XDG_CONFIG_HOME.
    QString data(const QString& relative) const { return dir_->file("data/" + relative); }
    QString config(const QString& relative) const { return dir_->file("config/" + relative); }
    // Runs the whole registration; returns whether the caller was told it is done.
    static bool registerAs(const QString& program, const QByteArray& programFile = {});
    // Output of a tool run with the test's folders; nothing when it is not installed.
    std::optional<QString> runTool(const QString& tool, const QStringList& arguments,
                                   int* exitCode = nullptr);

    // Held by pointer so that init() can make a new folder for each row and cleanup() can drop it;
    // null outside a test.
    std::unique_ptr<TempDir> dir_;
};

// The PNG signature followed by plain text, not an image that could be drawn: the tests compare
// icon files byte by byte and do not decode them.
static const QByteArray IconPng = "\x89PNG\r\n\x1A\nicon";
static const QByteArray IconSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
// Differs from IconSvg by the rect, so that a mix-up of the two drawings shows in the comparison.
static const QByteArray LockedSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>";

void TestFreedesktopRegistry::init()
{
    dir_ = std::make_unique<TempDir>();
    qputenv("XDG_DATA_HOME", dir_->file("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", dir_->file("config").toUtf8());
}

void TestFreedesktopRegistry::cleanup()
{
    dir_.reset();
}

bool TestFreedesktopRegistry::registerAs(const QString& program, const QByteArray& programFile)
{
    // The icons and the program's raw file name go in here, while the path as text goes to
    // RegisterFileType(). programFile is empty unless a test is about paths that text cannot
    // carry.
    FreedesktopRegistry registry(IconPng, IconSvg, programFile, LockedSvg);
    bool registered = false;
    // The callback sets a local by reference, so it has to be called before RegisterFileType()
    // returns. When the registration raises, the exception passes through to the test and there is
    // no return value.
    RegisterFileType(registry, program, [&registered] { registered = true; });
    return registered;
}

// Tells three outcomes apart: no value when the tool is not found, which callers turn into a skip;
// a marker text when it could not be run to its end; otherwise its trimmed output. exitCode is
// written in the last case alone, so callers set it to -1 beforehand.
std::optional<QString> TestFreedesktopRegistry::runTool(const QString& tool,
                                                        const QStringList& arguments, int* exitCode)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return std::nullopt;
    QProcess process;
    // Taken anew on each call, so it carries the XDG folders that init() set for this row.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_->path());
    // The generic desktop asks file(1), which reads no user types; GNOME's asks gio,
    // which reads shared-mime-info like every desktop does.
    env.insert("XDG_CURRENT_DESKTOP", "GNOME");
    process.setProcessEnvironment(env);
    // Warnings on standard error land in the output too, which lets a caller demand that a
    // validator stays silent.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits without a time limit; false therefore means that the tool failed to start or to be
    // waited for, not that it was slow.
    if (!process.waitForFinished(-1))
        return QStringLiteral("<did not run>");
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll()).trimmed();
}

void TestFreedesktopRegistry::registersTheTypeForTheDesktop()
{
    QVERIFY(registerAs("/opt/numira/numira"));

    // The whole file is compared, so a change of layout has to be made here as well. Weight 60 is
    // above the default of 50 for a glob, so a name like keys.nrq.gpg, which also fits a plain
    // *.gpg pattern, goes to the locked list's type.
    QCOMPARE(TempDir::read(data("mime/packages/numira.xml")),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
             "    <mime-type type=\"application/x-numira-list\">\n"
             "        <comment>Numira List</comment>\n"
             "        <glob pattern=\"*.nrq\" case-sensitive=\"false\"/>\n"
             "        <magic>\n"
             "            <match type=\"string\" value=\"NRQ\" offset=\"0\"/>\n"
             "        </magic>\n"
             "    </mime-type>\n"
             "    <mime-type type=\"application/x-numira-locked-list\">\n"
             "        <comment>Numira List, locked</comment>\n"
             "        <sub-class-of type=\"application/pgp-encrypted\"/>\n"
             "        <glob pattern=\"*.nrq.gpg\" weight=\"60\" case-sensitive=\"false\"/>\n"
             "    </mime-type>\n"
             "</mime-info>\n");
    QCOMPARE(TempDir::read(data("applications/example.quarvel.Numira.desktop")),
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Numira\n"
             "Exec=/opt/numira/numira %f\n"
             "Icon=example.quarvel.Numira\n"
             "MimeType=application/x-numira-list;application/x-numira-locked-list;\n"
             "Terminal=false\n"
             "X-Numira-PerUser=true\n");
    // The same picture is stored twice: under the name the desktop entry's Icon line gives, and
    // under the MIME type's name with its slash turned into a dash, which is how desktops look up
    // a file's icon.
    QCOMPARE(TempDir::read(data("icons/hicolor/48x48/apps/example.quarvel.Numira.png")), IconPng);
    QCOMPARE(TempDir::read(data("icons/hicolor/48x48/mimetypes/application-x-numira-list.png")),
             IconPng);
    QCOMPARE(TempDir::read(data("icons/hicolor/scalable/apps/example.quarvel.Numira.svg")),
             IconSvg);
    // The locked list has its own drawing, and no sized icon that would be taken first.
    QCOMPARE(TempDir::read(
                 data("icons/hicolor/scalable/mimetypes/application-x-numira-locked-list.svg")),
             LockedSvg);
    QVERIFY(
        !QFile::exists(data("icons/hicolor/48x48/mimetypes/application-x-numira-locked-list.png")));
    QCOMPARE(TempDir::read(config("mimeapps.list")),
             "[Default Applications]\napplication/x-numira-list=example.quarvel.Numira.desktop;\n"
             "application/x-numira-locked-list=example.quarvel.Numira.desktop;\n");
}

void TestFreedesktopRegistry::desktopToolsKnowTheType()
{
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        QSKIP("update-mime-database is not installed: no desktop would know the type");
    QVERIFY(registerAs("/opt/numira/numira"));
    // The upper-case extension and the blank are on purpose: the glob has to match without regard
    // to case.
    const QString list = dir_->write("Old List.NRQ", "NRQ^a~1\xA8");

    QCOMPARE(QMimeDatabase().mimeTypeForFile(list).name(), "application/x-numira-list");
    // Known by its content too when saved without the extension.
    const QString bare = dir_->write("Old List", "NRQ^a~1\xA8");
    QCOMPARE(QMimeDatabase().mimeTypeForFile(bare).name(), "application/x-numira-list");
    // A locked list is ours, not any OpenPGP file's.
    const QString locked = dir_->write("keys.nrq.gpg", QByteArray("\x8c\x0d\x04\x09\x03\x03", 6));
    // The content does not start with NRQ, so this answer rests on the name ending in .nrq.gpg.
    QCOMPARE(QMimeDatabase().mimeTypeForFile(locked).name(), "application/x-numira-locked-list");
    // Asks for the version just to learn whether gio is there; what it prints does not matter.
    if (!runTool("gio", {"version"}))
        QSKIP("gio is not installed: xdg-mime cannot read user file types without it");
    const std::optional<QString> fileType = runTool("xdg-mime", {"query", "filetype", list});
    if (!fileType)
        QSKIP("xdg-mime is not installed");
    QCOMPARE(*fileType, "application/x-numira-list");
    // Here the answer comes from the default application entry, not from the MIME package. A
    // missing tool would give an empty text and fail the comparison.
    QCOMPARE(runTool("xdg-mime", {"query", "default", "application/x-numira-list"}).value_or(""),
             "example.quarvel.Numira.desktop");
}

// Two layers of escaping apply in turn. Quoting puts a backslash before a double quote, backquote,
// dollar or backslash; then the desktop file's string rules double every backslash. So the one
// backslash in /opt/a\b becomes two, then four. The C++ literals double them once more, which is
// why eight stand in that row.
void TestFreedesktopRegistry::execProgram_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec"); // as written in the file; null: refused
    QTest::newRow("plain path stays bare") << "/usr/bin/numira"
                                           << "/usr/bin/numira";
    QTest::newRow("blank needs quotes") << "/opt/My Apps/numira"
                                        << "\"/opt/My Apps/numira\"";
    QTest::newRow("double quote escaped, then its backslash doubled")
        << "/opt/\"q\"/numira"
        << "\"/opt/\\\\\"q\\\\\"/numira\"";
    QTest::newRow("backslash ends up fourfold") << "/opt/a\\b"
                                                << "\"/opt/a\\\\\\\\b\"";
    QTest::newRow("dollar and backquote escaped") << "/opt/$x`y"
                                                  << "\"/opt/\\\\$x\\\\`y\"";
    QTest::newRow("single quote only quoted") << "/opt/it's"
                                              << "\"/opt/it's\"";
    // "%%" is the written form, but GLib-based desktops drop such an entry.
    QTest::newRow("percent refused") << "/opt/100%/numira" << QString();
    QTest::newRow("percent refused inside quotes") << "/opt/50% off" << QString();
    // The stray byte turns into the replacement character in fromUtf8(), so the path as text no
    // longer names the real file. Valid UTF-8, as in the next row, is kept unquoted.
    QTest::newRow("bytes that were no UTF-8 refused")
        << QString::fromUtf8("/opt/a\xFF/numira") << QString();
    QTest::newRow("non-Latin letters stay") << QString::fromUtf8("/opt/\xC3\xA9t\xC3\xA9")
                                            << QString::fromUtf8("/opt/\xC3\xA9t\xC3\xA9");
    QTest::newRow("equals sign refused") << "/opt/a=b/numira" << QString();
    QTest::newRow("line break refused") << "/opt/a\nb/numira" << QString();
    QTest::newRow("tab refused") << "/opt/a\tb/numira" << QString();
}

void TestFreedesktopRegistry::execProgram()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    const std::optional<QString> got = FreedesktopRegistry::execProgram(program);
    // Null and empty differ here: a null exec stands for a refusal, and any other value must come
    // back exactly.
    QCOMPARE(got.has_value(), !exec.isNull());
    if (got)
        QCOMPARE(*got, exec);
}

void TestFreedesktopRegistry::awkwardProgramPathGivesAValidEntry()
{
    // A real program there, so that a desktop can check the path Exec names.
    QVERIFY(QDir().mkpath(dir_->file("My \"Best\" Apps/$HOME's \\ `x`")));
    const QString program =
        dir_->write("My \"Best\" Apps/$HOME's \\ `x`/numira", "#!/bin/sh\nexit 0\n");
    QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner));
    QVERIFY(registerAs(program));
    const QString entry = data("applications/example.quarvel.Numira.desktop");
    // The temporary folder's own path goes in as it is, so this expects one without characters
    // that need escaping. In the rest, the single quote stays bare and the lone backslash becomes
    // four.
    const QString exec =
        dir_->path() + "/My \\\\\"Best\\\\\" Apps/\\\\$HOME's \\\\\\\\ \\\\`x\\\\`/numira";
    // The line breaks around it pin the whole line, and the closing quote comes before %f: a field
    // code inside quotes would not be expanded reliably.
    QVERIFY2(TempDir::read(entry).contains(("\nExec=\"" + exec + "\" %f\n").toUtf8()),
             TempDir::read(entry).constData());

    int exitCode = -1;
    const std::optional<QString> output = runTool("desktop-file-validate", {entry}, &exitCode);
    if (!output)
        QSKIP("desktop-file-validate is not installed");
    QVERIFY2(exitCode == 0 && output->isEmpty(), qPrintable(*output));
    // GLib drops an entry whose Exec does not name an existing program.
    const std::optional<QString> handlers = runTool("gio", {"mime", "application/x-numira-list"});
    if (!handlers)
        QSKIP("gio is not installed");
    // Looks at the first line alone, where gio names the default; the lines after it list other
    // applications for the type.
    QVERIFY2(handlers->startsWith("Default application") &&
                 handlers->section('\n', 0, 0).endsWith(": example.quarvel.Numira.desktop"),
             qPrintable(*handlers));
}

// The same kinds of path that execProgram() refuses. They are registered all the same, through a
// link whose own path can be written in Exec.
void TestFreedesktopRegistry::unsafeProgramPathGoesThroughALauncher_data()
{
    QTest::addColumn<QByteArray>("folder"); // as the file system's bytes
    QTest::newRow("percent") << QByteArray("100% apps");
    QTest::newRow("equals sign") << QByteArray("a=b");
    QTest::newRow("tab") << QByteArray("a\tb");
    QTest::newRow("line break") << QByteArray("a\nb");
    QTest::newRow("bytes that are no UTF-8") << QByteArray("caf\xE9");
}

void TestFreedesktopRegistry::unsafeProgramPathGoesThroughALauncher()
{
    QFETCH(QByteArray, folder);
    // Put together as bytes, since a folder name like the last row's would not survive the way
    // through QString. Nothing is created at this path, so the link made for it dangles.
    const QByteArray programFile = QFile::encodeName(dir_->path()) + '/' + folder + "/numira";
    QVERIFY(registerAs(QFile::decodeName(programFile), programFile));

    const QString launcher = data("example.quarvel.Numira/numira");
    QByteArray target(4096, '\0');
    // readlink() reads where the link points without needing the target to exist, and fails on a
    // regular file. It adds no terminating zero, hence the cut to n bytes below.
    const ssize_t n =
        ::readlink(QFile::encodeName(launcher).constData(), target.data(), target.size());
    QVERIFY2(n > 0, "the launcher must be a symbolic link");
    QCOMPARE(target.left(n), programFile);
    const QString entry = data("applications/example.quarvel.Numira.desktop");
    QVERIFY2(TempDir::read(entry).contains(("\nExec=" + launcher + " %f\n").toUtf8()),
             TempDir::read(entry).constData());
    QVERIFY(QFileInfo::exists(data("mime/packages/numira.xml")));
    QVERIFY(QFileInfo::exists(config("mimeapps.list")));

    int exitCode = -1;
    const std::optional<QString> output = runTool("desktop-file-validate", {entry}, &exitCode);
    if (!output)
        QSKIP("desktop-file-validate is not installed");
    QVERIFY2(exitCode == 0 && output->isEmpty(), qPrintable(*output));
}

// Each row breaks one of the two folders. In the second, the data folder stays writable, so
// whatever was put there before the failure has to be gone again.
void TestFreedesktopRegistry::unwritableFolderLeavesNothingRegistered_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("failingFile"); // under the broken folder
    QTest::newRow("data folder") << "XDG_DATA_HOME"
                                 << "mime/packages/numira.xml";
    QTest::newRow("configuration folder") << "XDG_CONFIG_HOME"
                                          << "mimeapps.list";
}

void TestFreedesktopRegistry::unwritableFolderLeavesNothingRegistered()
{
    QFETCH(QString, variable);
    QFETCH(QString, failingFile);
    // A desktop entry of an earlier registration is put back as it was.
    const QByteArray oldEntry = "[Desktop Entry]\nType=Application\nName=Old\n";
    QVERIFY(QDir().mkpath(data("applications")));
    const QString entry = dir_->write("data/applications/example.quarvel.Numira.desktop", oldEntry);
    // A folder below a regular file cannot be created by anyone, root included, whereas removed
    // write permission would not stop root.
    const QString broken = dir_->write("plain-file", "x") + "/folder";
    // Overrides what init() set, for this row alone: the next init() sets both variables again.
    qputenv(variable.toUtf8(), broken.toUtf8());
    bool registered = true;
    try {
        registered = registerAs("/opt/numira/numira");
        QFAIL("writing under a regular file must raise");
    } catch (const FileError& e) {
        registered = false;
        QCOMPARE(e.file(), broken + '/' + failingFile);
        QVERIFY2(!e.reason().isEmpty(), "the error must say why");
    }
    QVERIFY(!registered);
    // QDir::System makes dangling symbolic links show up as well, so a leftover launcher would be
    // found. Folders left empty do not count.
    QDirIterator it(dir_->file("data"), QDir::Files | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList left;
    while (it.hasNext())
        left << it.next();
    QCOMPARE(left, QStringList{entry});
    QCOMPARE(TempDir::read(entry), oldEntry);
    QCOMPARE(TempDir::read(dir_->file("plain-file")), QByteArray("x"));
}

void TestFreedesktopRegistry::valueWithoutAnOpenKeyRaises()
{
    FreedesktopRegistry registry;
    // Opening and closing a key first shows that closeKey() really ends it, not merely that a new
    // registry has none open.
    registry.openKey("\\.NRQ");
    registry.closeKey();
    QVERIFY_THROWS_EXCEPTION(FileError, registry.setDefaultValue("Numira List"));
}

// The user's other lines, comments and sections have to come through unchanged. The second row's
// input lacks a final line break, which must be added before the new section; the fourth writes
// the repeat with blanks around the equals sign, and it must still be recognised as the same type.
void TestFreedesktopRegistry::defaultApplicationMerge_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray ours = "application/x-numira-list=example.quarvel.Numira.desktop;";
    QTest::newRow("no file yet") << QByteArray() << "[Default Applications]\n" + ours + '\n';
    QTest::newRow("section added after the others")
        << QByteArray("[Added Associations]\ntext/plain=a.desktop;")
        << "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n" + ours + '\n';
    QTest::newRow("line added after the section's last entry")
        << QByteArray("# mine\n\n[Default Applications]\n# note\ntext/plain=a.desktop;\n\n"
                      "[Added Associations]\nx/y=b.desktop;\n")
        << "# mine\n\n[Default Applications]\n# note\ntext/plain=a.desktop;\n" + ours +
               "\n\n[Added Associations]\nx/y=b.desktop;\n";
    QTest::newRow("old default replaced in place, repeats dropped")
        << QByteArray("[Default Applications]\napplication/x-numira-list=old.desktop;\n"
                      "text/plain=a.desktop;\napplication/x-numira-list = other.desktop;\n")
        << "[Default Applications]\n" + ours + "\ntext/plain=a.desktop;\n";
    QTest::newRow("same type in another section untouched")
        << QByteArray("[Added Associations]\napplication/x-numira-list=old.desktop;\n"
                      "[Default Applications]\n")
        << "[Added Associations]\napplication/x-numira-list=old.desktop;\n"
           "[Default Applications]\n" +
               ours + '\n';
}

void TestFreedesktopRegistry::defaultApplicationMerge()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // Works on bytes in memory, so these rows need no mimeapps.list on disk.
    QCOMPARE(FreedesktopRegistry::withDefaultApplication(before, "application/x-numira-list",
                                                         "example.quarvel.Numira.desktop"),
             after);
}

// Starts a QCoreApplication without a GUI, so the test runs where there is no display.
QTEST_GUILESS_MAIN(TestFreedesktopRegistry)
#include "tst_freedesktopregistry.moc"

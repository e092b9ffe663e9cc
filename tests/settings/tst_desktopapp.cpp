/*
 * Checks which desktop entry counts as an installed program and, from that, whether a per-user
 * registration is needed. The table-driven test builds data folders from a compact text form and
 * puts one folder list to both DesktopApp functions, whose answers must agree: registration is
 * needed exactly when no entry is found. The last test asks the same through the environment
 * variables instead of an explicit list.
 */
#include "settings/DesktopApp.h"
#include "support/TempDir.h"

#include <QDir>
#include <QtTest>

class TestDesktopApp : public QObject
{
    Q_OBJECT
private slots:
    void installedEntry_data();
    void installedEntry();
    void followsTheXdgFolders();
};

static const QByteArray Installed = "[Desktop Entry]\nType=Application\nName=Numira\n"
                                    "Exec=numira %f\nIcon=example.quarvel.Numira\n";
// The X-Numira-PerUser line is what the rows below turn on: an entry that carries it must be
// passed over, even in the first folder searched.
static const QByteArray PerUser = "[Desktop Entry]\nType=Application\nName=Numira\n"
                                  "Exec=/opt/numira/numira %f\nX-Numira-PerUser=true\n";

void TestDesktopApp::installedEntry_data()
{
    // Three data folders, searched in the order home, first, second. Each file is
    // "<folder>/<name>=<content>" with content "installed", "per-user" or "folder".
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found"); // the folder whose entry counts, empty for none
    const QString entry = "applications/example.quarvel.Numira.desktop";
    QTest::newRow("nothing installed") << QStringList{} << "";
    QTest::newRow("installed by a package (second system folder)")
        << QStringList{"second/" + entry + "=installed"} << "second";
    QTest::newRow("installed into the user's own prefix")
        << QStringList{"home/" + entry + "=installed"} << "home";
    QTest::newRow("the per-user registration's own entry is no installed program")
        << QStringList{"home/" + entry + "=per-user"} << "";
    QTest::newRow("per-user entry and a package's: the package counts")
        << QStringList{"home/" + entry + "=per-user", "first/" + entry + "=installed"}
        << "first";
    QTest::newRow("the first folder in order wins")
        << QStringList{"second/" + entry + "=installed", "first/" + entry + "=installed"}
        << "first";
    QTest::newRow("a folder of the entry's name is no entry")
        << QStringList{"first/" + entry + "=folder"} << "";
    QTest::newRow("an entry of another name is another program")
        << QStringList{"first/applications/numira.desktop=installed"} << "";
}

void TestDesktopApp::installedEntry()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    TempDir dir;
    for (const QString& file : files) {
        // Split at the first '=' only: "home/applications/x.desktop=per-user" gives the path
        // "home/applications/x.desktop" and the content "per-user".
        const QString path = file.section('=', 0, 0);
        const QString content = file.section('=', 1);
        QVERIFY(QDir().mkpath(QFileInfo(dir.file(path)).absolutePath()));
        if (content == "folder")
            QVERIFY(QDir().mkpath(dir.file(path)));
        else
            dir.write(path, content == "installed" ? Installed : PerUser);
    }
    // An empty folder name, as an XDG_DATA_DIRS of "a::b" gives, is passed over.
    const QStringList folders{dir.file("home"), QString(), dir.file("first"), dir.file("second")};

    const QString expected =
        found.isEmpty() ? QString()
                        : dir.file(found + "/applications/example.quarvel.Numira.desktop");
    QCOMPARE(DesktopApp::installedEntry(folders), expected);
    QCOMPARE(DesktopApp::needsPerUserRegistration(folders), found.isEmpty());
}

void TestDesktopApp::followsTheXdgFolders()
{
    TempDir dir;
    // The first answer is taken while none of the three folders exists, so missing folders must
    // count as holding no entry. The entry then goes into the last folder named, so it is found
    // only if XDG_DATA_DIRS is split at ':' and searched beyond its first part.
    qputenv("XDG_DATA_HOME", dir.file("home").toUtf8());
    qputenv("XDG_DATA_DIRS", (dir.file("usr-local") + ':' + dir.file("usr")).toUtf8());
    QVERIFY(DesktopApp::needsPerUserRegistration());

    QVERIFY(QDir().mkpath(dir.file("usr/applications")));
    const QString entry = dir.write("usr/applications/example.quarvel.Numira.desktop", Installed);
    QCOMPARE(DesktopApp::installedEntry(DesktopApp::dataFolders()), entry);
    QVERIFY(!DesktopApp::needsPerUserRegistration());
}

QTEST_MAIN(TestDesktopApp)
#include "tst_desktopapp.moc"

/*
 * Checks how a read-me is found, first in a single folder with ReadMeFile::find() and then from
 * the program folder with ReadMeFile::locate(). The data functions give file and folder names plus
 * the one expected to win, and the test of the same name builds them in a fresh TempDir for each
 * row and compares paths. Two rows put names that differ just in letter case side by side, so the
 * scratch folder has to be on a case-sensitive file system.
 */
#include "settings/ReadMeFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QtTest>

class TestReadMeFile : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void missingFolderHasNone();
    void locate_data();
    void locate();
};

void TestReadMeFile::find_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("found"); // file name, empty for none
    QTest::newRow("spelled ReadMe.txt")
        << QStringList{"ReadMe.txt", "Numira.ini"} << QStringList{} << "ReadMe.txt";
    QTest::newRow("all capitals") << QStringList{"README.TXT"} << QStringList{} << "README.TXT";
    QTest::newRow("all small letters")
        << QStringList{"readme.txt"} << QStringList{} << "readme.txt";
    // The exact spelling wins although README.TXT sorts before it by character code, so taking the
    // first match of a sorted listing is not enough.
    QTest::newRow("ReadMe.txt spelling first among several")
        << QStringList{"README.TXT", "ReadMe.txt", "readme.txt"} << QStringList{} << "ReadMe.txt";
    QTest::newRow("no read-me") << QStringList{"Numira.ini", "Numira.nrq"} << QStringList{} << "";
    QTest::newRow("similar names are other files")
        << QStringList{"ReadMe.txt.bak", "MyReadMe.txt", "ReadMe.md", "ReadMe"} << QStringList{}
        << "";
    QTest::newRow("a folder of that name is no file")
        << QStringList{} << QStringList{"ReadMe.txt"} << "";
    // The folder takes the preferred spelling, so the search must pass over it and still go on to
    // README.txt instead of giving up.
    QTest::newRow("a folder of the exact name, a file in other case")
        << QStringList{"README.txt"} << QStringList{"ReadMe.txt"} << "README.txt";
}

void TestReadMeFile::find()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, found);

    TempDir dir;
    for (const QString& name : files)
        dir.write(name, "text");
    for (const QString& name : folders)
        QVERIFY(QDir(dir.path()).mkdir(name));

    const QString expected = found.isEmpty() ? QString() : dir.file(found);
    QCOMPARE(ReadMeFile::find(dir.path()), expected);
    // The program folder comes with its trailing separator.
    const QString withSeparator = ReadMeFile::find(dir.path() + QLatin1Char('/'));
    QCOMPARE(QFileInfo(withSeparator).fileName(), found);
    // Joining a folder that already ends in a slash may double it, so canonical paths are compared
    // instead of the raw text.
    if (!found.isEmpty())
        QCOMPARE(QFileInfo(withSeparator).canonicalFilePath(),
                 QFileInfo(expected).canonicalFilePath());
}

void TestReadMeFile::missingFolderHasNone()
{
    TempDir dir;
    QCOMPARE(ReadMeFile::find(dir.file("gone")), QString());
    // QDir takes an empty path as the current directory, so find() must answer empty here whatever
    // folder the test runs in.
    QCOMPARE(ReadMeFile::find(QString()), QString());
}

void TestReadMeFile::locate_data()
{
    // Folders under a scratch prefix laid out as the install lays it out.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found"); // empty for none
    const QString bin = QStringLiteral(NUMIRA_INSTALL_PROGRAM_DIR);
    const QString doc = QStringLiteral(NUMIRA_INSTALL_DOCDIR);
    QTest::newRow("installed: in the documentation folder")
        << QStringList{bin + "/numira", doc + "/ReadMe.txt"} << doc + "/ReadMe.txt";
    QTest::newRow("run from a build: beside the program")
        << QStringList{bin + "/numira", bin + "/ReadMe.txt"} << bin + "/ReadMe.txt";
    QTest::newRow("beside the program comes first")
        << QStringList{bin + "/ReadMe.txt", doc + "/ReadMe.txt"} << bin + "/ReadMe.txt";
    QTest::newRow("any letter case in the documentation folder")
        << QStringList{bin + "/numira", doc + "/README.TXT"} << doc + "/README.TXT";
    QTest::newRow("nowhere") << QStringList{bin + "/numira", doc + "/copyright"} << "";
}

void TestReadMeFile::locate()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    // An absolute documentation folder would not move along under the scratch prefix, so the
    // layout could not be built there and each row is skipped.
    if (QDir::isAbsolutePath(QStringLiteral(NUMIRA_INSTALL_DOCDIR)))
        QSKIP("The documentation folder is configured as an absolute path");
    TempDir prefix;
    for (const QString& file : files) {
        QVERIFY(QDir().mkpath(QFileInfo(prefix.file(file)).absolutePath()));
        prefix.write(file, "text");
    }
    // locate() is given just the program folder and has to reach the documentation folder from it.
    // Each row puts a file into the program folder, so it exists.
    const QString programDir = prefix.file(QStringLiteral(NUMIRA_INSTALL_PROGRAM_DIR));
    const QString located = ReadMeFile::locate(programDir);
    if (found.isEmpty())
        QCOMPARE(located, QString());
    else
        QCOMPARE(QFileInfo(located).canonicalFilePath(),
                 QFileInfo(prefix.file(found)).canonicalFilePath());
}

QTEST_MAIN(TestReadMeFile)
#include "tst_readmefile.moc"

/*
 * Checks how the settings file is read, changed and written back, mostly against real files in a
 * fresh temporary folder for each case. Where a slot has a twin ending in _data, Qt Test runs the
 * slot once for each row the twin adds, and QFETCH takes the values out by column name, so names
 * and types must agree in both. Reading is tested by putting raw ini bytes on disk and comparing
 * what comes back. Writing is tested by calling a setter and reading again, with a look at the raw
 * bytes where a load would hide a mistake. The last tests make reading or writing fail and expect
 * a FileError, with what was on disk left alone.
 */
#include "exchange/ColumnMap.h"
#include "format/FileError.h"
#include "settings/SettingsFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QtTest>

#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using Write = std::function<void(SettingsFile&)>;
// Lets Qt's meta-type system carry a Write, so that the table of failed writes can hold the call
// to make as a column.
Q_DECLARE_METATYPE(Write)

class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    void load_data();
    void load();
    void historyIsReadUpToOneHundredKeys();
    void clearClipboardSeconds_data();
    void clearClipboardSeconds();
    void lockAfterMinutes_data();
    void lockAfterMinutes();
    void panelWidth_data();
    void panelWidth();
    void dialogSize_data();
    void dialogSize();
    void recentPaths_data();
    void recentPaths();
    void nextStartShowsTheOrderOfShutdown();
    void saveReplacesHistoryAndKeepsOtherKeys();
    void saveLeavesOutWhatALineCannotCarry_data();
    void saveLeavesOutWhatALineCannotCarry();
    void registrationFlagIsAddedToTheFile();
    void columnMapIsRememberedPerHeadingSet();
    void columnTextsComeBackAsTheyStand_data();
    void columnTextsComeBackAsTheyStand();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void fileThatCannotBeReadIsNotOverwritten_data();
    void fileThatCannotBeReadIsNotOverwritten();
};

void TestSettingsFile::load_data()
{
    QTest::addColumn<QByteArray>("ini"); // a null array: there is no file
    QTest::addColumn<QString>("lastFile");
    QTest::addColumn<int>("regged");
    QTest::addColumn<QStringList>("history");
    QTest::newRow("no settings file") << QByteArray() << "" << 0 << QStringList{};
    QTest::newRow("last file and two items")
        << QByteArray("[Main]\nLastFile=/l/p.nrq\n[History]\nItem1=/l/q.nrq\nItem2=/l/r.nrq\n")
        << "/l/p.nrq" << 0 << QStringList{"/l/q.nrq", "/l/r.nrq"};
    // Only a mark at the very start of the file is an encoding sign, as the row with CR LF shows.
    // Here it follows the equals sign, so the bytes EF BB BF must come back as U+FEFF in front of
    // the path.
    QTest::newRow("a byte-order mark that starts a value is part of it")
        << QByteArray("[Main]\nLastFile=\xEF\xBB\xBF/p.nrq\n[History]\nItem1=\xEF\xBB\xBF/q.nrq\n")
        << QString(QChar(0xFEFF)) + "/p.nrq" << 0 << QStringList{QString(QChar(0xFEFF)) + "/q.nrq"};
    // Items are counted up from Item1 until a number is missing. Item3 is not there, so Item4 is
    // not reached although it holds a path.
    QTest::newRow("a gap ends the history")
        << QByteArray("[History]\nItem1=a\nItem2=b\nItem4=d\n") << "" << 0 << QStringList{"a", "b"};
    // The exact word ERROR counts as a missing item, so Item3 is lost too. The next row shows that
    // the comparison heeds letter case.
    QTest::newRow("ERROR ends the history")
        << QByteArray("[History]\nItem1=a\nItem2=ERROR\nItem3=c\n") << "" << 0 << QStringList{"a"};
    QTest::newRow("error in other letter case is a path")
        << QByteArray("[History]\nItem1=error\nItem2=b\n") << "" << 0 << QStringList{"error", "b"};
    // An empty value is still a present key and does not end the count. Dropping it is left to
    // recentPaths().
    QTest::newRow("empty item is read as it is")
        << QByteArray("[History]\nItem1=\nItem2=b\n") << "" << 0 << QStringList{"", "b"};
    QTest::newRow("history without Item1")
        << QByteArray("[History]\nItem2=b\n") << "" << 0 << QStringList{};
    QTest::newRow("registered") << QByteArray("[Main]\nReggedFileTypes=1\n") << "" << 1
                                << QStringList{};
    // The flag is kept as an int and not narrowed to a yes or no, so 42 must come back as 42.
    QTest::newRow("flag is any decimal number")
        << QByteArray("[Main]\nReggedFileTypes=42\n") << "" << 42 << QStringList{};
    QTest::newRow("flag that is no number counts as 0")
        << QByteArray("[Main]\nReggedFileTypes=yes\n") << "" << 0 << QStringList{};
    // The whole value has to be a number. A conversion that stopped at the first other character
    // would give 1 here.
    QTest::newRow("flag with text after the digits counts as 0")
        << QByteArray("[Main]\nReggedFileTypes=1x\n") << "" << 0 << QStringList{};
    QTest::newRow("flag in hexadecimal counts as 0")
        << QByteArray("[Main]\nReggedFileTypes=0x1\n") << "" << 0 << QStringList{};
    // The mark before the section name must not hide [Main], and the CR must not stay at the end
    // of the path.
    QTest::newRow("UTF-8 with byte order mark and CR LF")
        << QByteArray("\xEF\xBB\xBF[Main]\r\nLastFile=/home/j\xC3\xBCrgen/\xE2\x82\xAC.nrq\r\n")
        << QString::fromUtf8("/home/j\xC3\xBCrgen/\xE2\x82\xAC.nrq") << 0 << QStringList{};
    QTest::newRow("section and key names in any letter case")
        << QByteArray("[main]\nlastfile=p\n[HISTORY]\nITEM1=q\n") << "p" << 0 << QStringList{"q"};
}

void TestSettingsFile::load()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, lastFile);
    QFETCH(int, regged);
    QFETCH(QStringList, history);
    TempDir dir;
    // A null array differs from an empty one: it leaves the folder without a file, so load() has
    // to answer a missing path with defaults and not with an error.
    if (!ini.isNull())
        dir.write("Numira.ini", ini);
    const StoredSettings stored = SettingsFile(dir.file("Numira.ini")).load();
    QCOMPARE(stored.lastFile, lastFile);
    QCOMPARE(stored.reggedFileTypes, regged);
    QCOMPARE(stored.history, history);
}

void TestSettingsFile::historyIsReadUpToOneHundredKeys()
{
    TempDir dir;
    QByteArray ini = "[History]\n";
    // One item more than the limit is written, so Item101 is there to be read and its absence from
    // the result proves the limit.
    for (int k = 1; k <= 101; ++k)
        ini += "Item" + QByteArray::number(k) + "=p" + QByteArray::number(k) + '\n';
    const StoredSettings stored = SettingsFile(dir.write("Numira.ini", ini)).load();
    QCOMPARE(stored.history.size(), 100);
    QCOMPARE(stored.history.front(), "p1");
    QCOMPARE(stored.history.back(), "p100");
}

void TestSettingsFile::clearClipboardSeconds_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("seconds");
    // The fallback is 30 and not 0, because 0 is a valid choice that turns clearing off. A damaged
    // value must not be taken for that choice.
    QTest::newRow("not set") << QByteArray("[Main]\nLastFile=a\n") << 30;
    QTest::newRow("set") << QByteArray("[Main]\nClearClipboardSeconds=45\n") << 45;
    QTest::newRow("0: never cleared") << QByteArray("[Main]\nClearClipboardSeconds=0\n") << 0;
    // The upper limit belongs to the range: 24 * 60 * 60 = 86400.
    QTest::newRow("a day") << QByteArray("[main]\nclearclipboardseconds=86400\n") << 86400;
    // A value out of range is not pulled to the nearest limit. 86401 gives the fallback 30, not
    // 86400.
    QTest::newRow("more than a day") << QByteArray("[Main]\nClearClipboardSeconds=86401\n") << 30;
    QTest::newRow("negative") << QByteArray("[Main]\nClearClipboardSeconds=-5\n") << 30;
    QTest::newRow("no number") << QByteArray("[Main]\nClearClipboardSeconds=soon\n") << 30;
    QTest::newRow("empty") << QByteArray("[Main]\nClearClipboardSeconds=\n") << 30;
}

void TestSettingsFile::clearClipboardSeconds()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, seconds);
    TempDir dir;
    const QString path = dir.write(QStringLiteral("Numira.ini"), ini);
    QCOMPARE(SettingsFile(path).load().clearClipboardSeconds, seconds);
}

void TestSettingsFile::lockAfterMinutes_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("minutes");
    QTest::newRow("not set: ten") << QByteArray("[Main]\nLastFile=a\n") << 10;
    QTest::newRow("set") << QByteArray("[Main]\nLockAfterMinutes=3\n") << 3;
    QTest::newRow("0: never") << QByteArray("[Main]\nLockAfterMinutes=0\n") << 0;
    // The longest accepted time: 7 * 24 * 60 = 10080 minutes. One more gives the fallback of ten.
    QTest::newRow("a week") << QByteArray("[main]\nlockafterminutes=10080\n") << 10080;
    QTest::newRow("more than a week") << QByteArray("[Main]\nLockAfterMinutes=10081\n") << 10;
    QTest::newRow("negative") << QByteArray("[Main]\nLockAfterMinutes=-1\n") << 10;
    // Digits followed by a unit are refused as a whole, so this gives 10 and not 5.
    QTest::newRow("no number") << QByteArray("[Main]\nLockAfterMinutes=5m\n") << 10;
    // The key counts only under [Main]. The same name in another section is as good as not set.
    QTest::newRow("in another section") << QByteArray("[History]\nLockAfterMinutes=2\n") << 10;
}

void TestSettingsFile::lockAfterMinutes()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, minutes);
    TempDir dir;
    const QString path = dir.write(QStringLiteral("Numira.ini"), ini);
    QCOMPARE(SettingsFile(path).load().lockAfterMinutes, minutes);
    // Kept as it stands by the writes of the recent paths.
    SettingsFile(path).save(QStringLiteral("x.nrq"), {});
    // The comparison is made on the value as read, so rows with a bad value expect the fallback a
    // second time: 10081 gives 10 before and after the save.
    QCOMPARE(SettingsFile(path).load().lockAfterMinutes, minutes);
}

void TestSettingsFile::panelWidth_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("width"); // 0: not stored
    QTest::newRow("not set") << QByteArray("[Main]\nLastFile=a\n") << 0;
    QTest::newRow("set") << QByteArray("[Main]\nPanelWidth=420\n") << 420;
    QTest::newRow("any case") << QByteArray("[main]\npanelwidth=300\n") << 300;
    QTest::newRow("0") << QByteArray("[Main]\nPanelWidth=0\n") << 0;
    QTest::newRow("negative") << QByteArray("[Main]\nPanelWidth=-40\n") << 0;
    // A width above 10000 is treated as not stored and is not cut down to the limit.
    QTest::newRow("wider than any screen") << QByteArray("[Main]\nPanelWidth=10001\n") << 0;
    QTest::newRow("no number") << QByteArray("[Main]\nPanelWidth=wide\n") << 0;
}

void TestSettingsFile::dialogSize_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QSize>("size"); // invalid: not stored
    QTest::newRow("not set") << QByteArray("[Main]\nLastFile=a\n") << QSize();
    QTest::newRow("set") << QByteArray("[DialogSizes]\nColumnMap=800x600\n") << QSize(800, 600);
    QTest::newRow("any case") << QByteArray("[dialogsizes]\ncolumnmap=640x480\n")
                              << QSize(640, 480);
    // Both numbers are needed. A width alone does not give a size with a guessed height.
    QTest::newRow("one number") << QByteArray("[DialogSizes]\nColumnMap=800\n") << QSize();
    QTest::newRow("0 high") << QByteArray("[DialogSizes]\nColumnMap=800x0\n") << QSize();
    QTest::newRow("larger than any screen")
        << QByteArray("[DialogSizes]\nColumnMap=10001x600\n") << QSize();
    QTest::newRow("no number") << QByteArray("[DialogSizes]\nColumnMap=wide x high\n") << QSize();
}

void TestSettingsFile::dialogSize()
{
    QFETCH(QByteArray, ini);
    QFETCH(QSize, size);
    TempDir dir;
    const QString path = dir.write(QStringLiteral("Numira.ini"), ini);
    const auto read = SettingsFile(path).dialogSize(QStringLiteral("ColumnMap"));
    // The missing result is turned into QSize(), which is -1 by -1. A wrongly accepted 800x0 would
    // differ from it and fail, which a check with isEmpty() could not tell apart.
    QCOMPARE(read ? QSize(read->first, read->second) : QSize(), size);
    // Written back, the size is read as written, and the file's other keys stay.
    SettingsFile(path).setDialogSize(QStringLiteral("ColumnMap"), 900, 700);
    // The write must work whether the section is missing, holds a good size or holds a bad one,
    // since the rows bring all three.
    QCOMPARE(SettingsFile(path).dialogSize(QStringLiteral("ColumnMap")), std::pair(900, 700));
    // Only the first row has a LastFile, so the expected value is taken from the input: "a" there,
    // empty in the others.
    QCOMPARE(SettingsFile(path).load().lastFile,
             QString::fromLatin1(ini.contains("LastFile") ? "a" : ""));
}

void TestSettingsFile::panelWidth()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, width);
    TempDir dir;
    const QString path = dir.write(QStringLiteral("Numira.ini"), ini);
    QCOMPARE(SettingsFile(path).load().panelWidth, width);
    // Written back, the width is read as written, and the file's other keys stay.
    SettingsFile(path).setPanelWidth(512);
    // Each call uses a new SettingsFile, so the width has to travel through the file and cannot
    // come from a value held in the object.
    QCOMPARE(SettingsFile(path).load().panelWidth, 512);
    QCOMPARE(SettingsFile(path).load().lastFile,
             QString::fromLatin1(ini.contains("LastFile") ? "a" : ""));
}

void TestSettingsFile::recentPaths_data()
{
    QTest::addColumn<QString>("lastFile");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QStringList>("paths");
    // The last file is put at the end when it is not among the items. The items keep their order
    // and are not pushed down by it.
    QTest::newRow("items in stored order, last file below")
        << "P" << QStringList{"Q", "R"} << QStringList{"Q", "R", "P"};
    // Paths are compared without regard to letter case, and the item wins over the last file in
    // both place and spelling: "r" adds nothing and "R" stays second.
    QTest::newRow("last file that is an item keeps the item's place")
        << "r" << QStringList{"Q", "R", "S"} << QStringList{"Q", "R", "S"};
    QTest::newRow("last file alone") << "P" << QStringList{} << QStringList{"P"};
    QTest::newRow("no last file") << "" << QStringList{"Q"} << QStringList{"Q"};
    // The first of two equal paths stays with its own spelling, so /a/x.NRQ disappears behind
    // /a/X.nrq.
    QTest::newRow("repeated item in other case keeps its first place")
        << "" << QStringList{"/a/X.nrq", "/b", "/a/x.NRQ"} << QStringList{"/a/X.nrq", "/b"};
    QTest::newRow("empty item dropped") << "" << QStringList{"", "Q"} << QStringList{"Q"};
}

void TestSettingsFile::recentPaths()
{
    QFETCH(QString, lastFile);
    QFETCH(QStringList, history);
    QFETCH(QStringList, paths);
    // The braces fill lastFile, reggedFileTypes and history by position, so a change in the order
    // of these fields has to be followed here.
    QCOMPARE(SettingsFile::recentPaths({lastFile, 0, history}), paths);
}

void TestSettingsFile::nextStartShowsTheOrderOfShutdown()
{
    TempDir dir;
    SettingsFile settings(dir.file("Numira.ini"));
    const QStringList pathBox{"/new.nrq", "/Middle.nrq", "/old.nrq"};
    settings.save("/middle.NRQ", pathBox);
    // The last file differs from the second item only in letter case. It must not appear as a
    // fourth path, move the item or change its spelling.
    QCOMPARE(SettingsFile::recentPaths(settings.load()), pathBox);
    settings.save("/other.nrq", pathBox);
    // This last file is not in the box, so it comes back below the three stored paths. The one
    // from the first save must be gone.
    QCOMPARE(SettingsFile::recentPaths(settings.load()), pathBox + QStringList{"/other.nrq"});
}

void TestSettingsFile::saveReplacesHistoryAndKeepsOtherKeys()
{
    TempDir dir;
    // Item7 lies behind a gap, so load() does not see it, yet save() has to remove it: a later
    // history of six items would close the gap and bring h7 back. Item03 is not a name that save()
    // writes, so it counts as a foreign key and stays.
    const QString path = dir.write("Numira.ini", "; kept comment\n"
                                                 "[Main]\nLastFile=/old.nrq\nReggedFileTypes=1\n"
                                                 "Window=max\n"
                                                 "[History]\nItem1=h1\nItem2=h2\nItem3=h3\n"
                                                 "Item7=h7\nItem03=odd\n"
                                                 "[Other]\nKey=Value\n");
    SettingsFile settings(path);
    settings.save("/new.nrq", {"n1", "n2"});

    const StoredSettings stored = settings.load();
    QCOMPARE(stored.lastFile, "/new.nrq");
    QCOMPARE(stored.reggedFileTypes, 1);
    QCOMPARE(stored.history, (QStringList{"n1", "n2"}));
    // Comments, foreign keys and items behind a gap do not show in StoredSettings, so the raw text
    // is searched.
    const QByteArray text = TempDir::read(path);
    for (const char* kept : {"; kept comment", "Window=max", "Item03=odd", "[Other]", "Key=Value"})
        QVERIFY2(text.contains(kept), kept);
    // Searching for Item3 is not misled by the kept Item03, because the zero stands between the
    // word and the digit.
    for (const char* gone : {"Item3", "Item7", "h1", "/old.nrq"})
        QVERIFY2(!text.contains(gone), gone);

    // An empty history has to remove the old items as well. If nothing were done for an empty
    // list, n1 and n2 would still be read.
    settings.save("/new.nrq", {});
    QCOMPARE(settings.load().history, QStringList{});
}

void TestSettingsFile::saveLeavesOutWhatALineCannotCarry_data()
{
    QTest::addColumn<QString>("lastFile");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("readLastFile");
    QTest::addColumn<QStringList>("readHistory");
    QStringList many;
    for (int k = 1; k <= 150; ++k)
        many << QString("/p%1.nrq").arg(k);
    // Written as it stands, the second item would become two lines and add a key Item9. It is left
    // out whole, and "d" is stored as Item2, because a gap there would end the reading after "a".
    QTest::newRow("item with a line break, later ones close the gap")
        << "" << QStringList{"a", "b\nItem9=c", "d"} << "" << QStringList{"a", "d"};
    // A blank or tab at either end rules an item out, while one inside, as in "c d", does no harm.
    QTest::newRow("items with outer blanks")
        << "" << QStringList{" a", "b\t", "c d"} << "" << QStringList{"c d"};
    // Stored as Item1, this text would end the history at once and hide "b" behind it.
    QTest::newRow("item that reads as the missing mark")
        << "" << QStringList{"ERROR", "b"} << "" << QStringList{"b"};
    // The path is dropped as a whole and not cut at the break, since "/x" would name a different
    // file. The items are saved all the same.
    QTest::newRow("last file with a line break is stored empty")
        << "/x\n[Main]" << QStringList{"a"} << "" << QStringList{"a"};
    QTest::newRow("non-Latin paths") << QString::fromUtf8("/\xD0\x96/\xE2\x82\xAC.nrq")
                                     << QStringList{QString::fromUtf8("/\xE6\x97\xA5.nrq")}
                                     << QString::fromUtf8("/\xD0\x96/\xE2\x82\xAC.nrq")
                                     << QStringList{QString::fromUtf8("/\xE6\x97\xA5.nrq")};
    QTest::newRow("only the first hundred items") << "" << many << "" << many.mid(0, 100);
}

void TestSettingsFile::saveLeavesOutWhatALineCannotCarry()
{
    QFETCH(QString, lastFile);
    QFETCH(QStringList, items);
    QFETCH(QString, readLastFile);
    QFETCH(QStringList, readHistory);
    TempDir dir;
    SettingsFile settings(dir.file("Numira.ini"));
    settings.save(lastFile, items);
    const StoredSettings stored = settings.load();
    QCOMPARE(stored.lastFile, readLastFile);
    QCOMPARE(stored.history, readHistory);
    QCOMPARE(stored.reggedFileTypes, 0);
    // load() stops after a hundred items by itself, so only the raw text can show that save() kept
    // the limit too.
    QVERIFY(!TempDir::read(dir.file("Numira.ini")).contains("Item101"));
}

void TestSettingsFile::registrationFlagIsAddedToTheFile()
{
    TempDir dir;
    SettingsFile settings(dir.file("Numira.ini"));
    settings.setReggedFileTypes(1);
    // The exact bytes are compared: with no file to start from, the flag creates one with its
    // section and nothing else, without empty keys for the other settings.
    QCOMPARE(TempDir::read(settings.path()), QByteArray("[Main]\nReggedFileTypes=1\n"));

    settings.save("/l.nrq", {"/a.nrq"});
    settings.setReggedFileTypes(0);
    const StoredSettings stored = settings.load();
    QCOMPARE(stored.reggedFileTypes, 0);
    QCOMPARE(stored.lastFile, "/l.nrq");
    QCOMPARE(stored.history, QStringList{"/a.nrq"});
}

void TestSettingsFile::columnMapIsRememberedPerHeadingSet()
{
    using F = ColumnMap::Field;
    TempDir dir;
    SettingsFile settings(dir.file("Numira.ini"));
    // The headings hold an equals sign and brackets, which have a meaning in an ini line. Whatever
    // key is made from them must still be found again.
    const QStringList vault{"Group", "Title", "Pass=word", "[Notes]"};
    const QStringList sheet{"Title", "Key"};
    // Gives no map in two cases: nothing is stored for these headings, or the stored words do not
    // form a map.
    const auto remembered = [&](const QStringList& headings) -> std::optional<ColumnMap> {
        const auto words = settings.columnMapWords(headings);
        return words ? ColumnMap::fromWords(*words) : std::nullopt;
    };
    const auto remember = [&](const QStringList& headings, const ColumnMap& map) {
        settings.setColumnMapWords(headings, map.toWords());
    };
    QVERIFY(!remembered(vault));

    settings.save("/l.nrq", {"/a.nrq"});
    const ColumnMap vaultMap({F::Extra, F::Program, F::Serial, F::Skip});
    remember(vault, vaultMap);
    remember(sheet, ColumnMap({F::Program, F::Serial}));
    // The second map for the same headings replaces the first, and the checks below expect Serial
    // before Program.
    remember(sheet, ColumnMap({F::Serial, F::Program}));
    QVERIFY(remembered(vault) == vaultMap);
    QVERIFY(remembered(sheet) == ColumnMap({F::Serial, F::Program}));
    // A set of headings matches only as a whole. "Title" alone is the start of the sheet's
    // headings but must not find the sheet's map.
    QVERIFY(!remembered({"Title"}));
    QCOMPARE(settings.load().history, QStringList{"/a.nrq"}); // the other keys stay

    // A stored map that is no map is as none.
    QByteArray ini = TempDir::read(settings.path());
    // One misspelt word is enough to refuse the whole map, although the other three are good. If
    // toWords() gave other text than this, nothing would be replaced and the last check would
    // fail.
    ini.replace("extra,program,serial,skip", "extra,prgram,serial,skip");
    dir.write("Numira.ini", ini);
    QVERIFY(!remembered(vault));
}

void TestSettingsFile::columnTextsComeBackAsTheyStand_data()
{
    QTest::addColumn<QString>("text");
    const QString mark(QChar(0xFEFF));
    QTest::newRow("plain") << "program,serial,company";
    QTest::newRow("a byte-order mark that starts it") << mark + "program,serial";
    // With two marks, a reader that strips just one is caught as well, since one would be left in
    // front of the text.
    QTest::newRow("two byte-order marks that start it") << mark + mark + "m2=Ga";
    QTest::newRow("a byte-order mark inside") << "program," + mark + "serial";
    // The value begins after the first equals sign and runs to the end of the line. Later signs,
    // among them those that start a comment or a section elsewhere, belong to it.
    QTest::newRow("signs of the file's own syntax") << "a=b;[c]#d";
    QTest::newRow("non-Latin") << QString::fromUtf8("\xE6\x97\xA5,\xD0\x96");
}

void TestSettingsFile::columnTextsComeBackAsTheyStand()
{
    QFETCH(QString, text);
    TempDir dir;
    // As a user's file holds it ...
    const QString path =
        dir.write(QStringLiteral("Numira.ini"), "[ListColumns]\nShown=" + text.toUtf8() + "\n");
    SettingsFile settings(path);
    // The value was put into the file by hand here, so this tests reading alone, without a writer
    // whose own mistakes could cancel out those of the reader.
    QCOMPARE(settings.listColumns(QStringLiteral("Shown")), text);
    // ... and as written and read again, each beside the other.
    const QStringList headings{QStringLiteral("Title"), QStringLiteral("Key")};
    settings.setColumnMapWords(headings, text);
    settings.setListColumns({{QStringLiteral("Widths"), text}});
    QCOMPARE(settings.columnMapWords(headings), text);
    QCOMPARE(settings.listColumns(QStringLiteral("Widths")), text);
    // setListColumns() was given Widths only, so Shown must have outlived both writes.
    QCOMPARE(settings.listColumns(QStringLiteral("Shown")), text);
}

void TestSettingsFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("diskFull"); // else the folder lies under a regular file
    QTest::addColumn<Write>("write");
    // The item of 4000 characters makes the new content larger than the limit of 1000 set in the
    // test.
    const Write save = [](SettingsFile& s) { s.save("/last.nrq", {QString(4000, 'x')}); };
    // The flag takes only a few bytes. It is the long Note in the old file that carries this write
    // past the limit.
    const Write flag = [](SettingsFile& s) { s.setReggedFileTypes(1); };
    QTest::newRow("disk full while saving") << true << save;
    QTest::newRow("disk full while writing the flag") << true << flag;
    QTest::newRow("folder under a file while saving") << false << save;
    QTest::newRow("folder under a file while writing the flag") << false << flag;
}

void TestSettingsFile::failedWriteKeepsTheOldFile()
{
    QFETCH(bool, diskFull);
    QFETCH(Write, write);
    TempDir dir;
    const QByteArray old = "[Main]\nLastFile=/keep.nrq\nNote=" + QByteArray(3000, 'n') + '\n';
    // In the second case "file" is a regular file, so no folder "sub" can exist or be created
    // below it, and the write fails whatever the rights of the user are.
    const QString path =
        diskFull ? dir.write("Numira.ini", old) : dir.write("file", "x") + "/sub/Numira.ini";
    SettingsFile settings(path);
    try {
        if (diskFull) {
            // The limit lives only in this block. An exception from the write destroys it before
            // the catch is entered, so the checks that follow run without it.
            const FileSizeLimit limit(1000);
            write(settings);
        } else {
            write(settings);
        }
        QFAIL("the failed write must raise");
    } catch (const FileError& e) {
        // The error must name the settings file itself, not some helper file used on the way to
        // it.
        QCOMPARE(e.file(), path);
        QVERIFY2(!e.reason().isEmpty(), "the error must say why");
    }
    // Only this case had an old file to keep. In the other one the path never existed.
    if (diskFull) {
        QCOMPARE(TempDir::read(path), old);
        // Hidden files are listed too, so that a half-written helper file left behind is noticed
        // even if its name starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Numira.ini"});
    }
}

void TestSettingsFile::fileThatCannotBeReadIsNotOverwritten_data()
{
    QTest::addColumn<bool>("fifo"); // else a folder
    QTest::newRow("folder") << false;
    // Opening a fifo for reading normally blocks until a writer comes, and none comes here. A
    // reader that waited would hang the test instead of failing it.
    QTest::newRow("fifo, which is never waited on") << true;
}

void TestSettingsFile::fileThatCannotBeReadIsNotOverwritten()
{
    QFETCH(bool, fifo);
    TempDir dir;
    const QString path = dir.file("Numira.ini");
    if (fifo) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir(dir.path()).mkdir("Numira.ini"));
        // The file inside is the witness for the folder: if a write removed or replaced the
        // folder, the text could not be read back at the end.
        dir.write("Numira.ini/inside", "x");
    }
    SettingsFile settings(path);
    // Something that is there but cannot be read must not pass for a missing file. The defaults
    // would then be taken for the stored settings and written over it.
    QVERIFY_THROWS_EXCEPTION(FileError, settings.load());
    QVERIFY_THROWS_EXCEPTION(FileError, settings.save("/a.nrq", {"/a.nrq"}));
    QVERIFY_THROWS_EXCEPTION(FileError, settings.setReggedFileTypes(1));
    // The fifo is checked by its type, because reading it would block. A write that put a new file
    // in its place would leave a regular file under this name.
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    if (fifo)
        QVERIFY(S_ISFIFO(info.st_mode));
    else
        QCOMPARE(TempDir::read(path + "/inside"), QByteArray("x"));
}

// Creates a main() with a QCoreApplication, so the tests run without a display. The moc output has
// to be included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"

#include "support/WindowFixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using Kind = FakePrompts::Kind;

namespace {
const QByteArray List("NRQ^b~2~c~o~v^a~1\r\nx~~~\xA8");
const QString CsvFilter = QStringLiteral("CSV Files (*.csv)");
const QString JsonFilter = QStringLiteral("JSON Files (*.json)");

// Drops one file on the window, the way a file manager does; returns whether the window
// took the drag.
bool drop(TForm1& w, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &dropped);
    return true;
}
} // namespace

class TestExchangeWindow : public QObject
{
    Q_OBJECT
private slots:
    void importTakesCsvAndJson_data();
    void importTakesCsvAndJson();
    void refusedImportNamesLineAndColumn_data();
    void refusedImportNamesLineAndColumn();
    void exportWritesShownRowsAsChosen_data();
    void exportWritesShownRowsAsChosen();
    void exportAsksBeforeReplacing();
    void droppedFiles_data();
    void droppedFiles();
};

void TestExchangeWindow::importTakesCsvAndJson_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("filter"); // the filter entry picked
    QTest::addColumn<QByteArray>("appended");

    QTest::newRow("csv by its extension")
        << "in.csv" << QByteArray("Program,Serial\r\nz,\"1\r\n2\"\r\nCaf\xC3\xA9,\r\n") << ""
        << QByteArray("^z~1\r\n2~~~^Caf\xE9~~~~");
    QTest::newRow("json by the filter picked")
        << "in.txt" << QByteArray("[{\"program\":\"z\",\"extra\":[\"e\"]}]") << JsonFilter
        << QByteArray("^z~~~~~e");
    QTest::newRow("a list as before")
        << "in.nrq" << QByteArray("NRQ^z~9\xA8") << "" << QByteArray("^z~9");
}

void TestExchangeWindow::importTakesCsvAndJson()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, filter);
    QFETCH(QByteArray, appended);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    f.prompts.openFiles.enqueue(f.dir.write(name, content));
    f.prompts.selectedFilters.enqueue(filter);
    w.btnImportClick();
    QVERIFY(f.prompts.fileFilters.last().contains("CSV Files (*.csv)"));
    QCOMPARE(TempDir::read(w.document().WorkPath()), List.chopped(1) + appended + '\xA8');
    QVERIFY(w.document().Edited());
    QVERIFY(!w.isBusy());
    QVERIFY(w.statusText().contains(" program added from " + f.dir.file(name)));
    const QStringList rows = f.captions();
    QVERIFY(rows.contains("z"));
    QVERIFY(std::is_sorted(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
}

void TestExchangeWindow::refusedImportNamesLineAndColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("place");
    QTest::newRow("csv") << "in.csv" << QByteArray("Program,Serial\r\nok,1\r\nno,\"a\r\nb^\"\r\n")
                         << "Line 4, column 2 (Serial): \"^\" separates names and fields";
    QTest::newRow("json") << "in.json"
                          << QByteArray("[{\"program\":\"ok\"},{\"os\":\"\xE2\x98\x83\"}]")
                          << "Entry 2, \"os\": \"\u2603\" cannot be stored";
}

void TestExchangeWindow::refusedImportNamesLineAndColumn()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, place);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    f.prompts.openFiles.enqueue(f.dir.write(name, content));
    w.btnImportClick();
    const QStringList errors = f.prompts.texts(Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(place), qPrintable(errors[0]));
    QVERIFY(errors[0].startsWith("Nothing was imported."));
    QCOMPARE(TempDir::read(w.document().WorkPath()), List);
    QCOMPARE(f.captions(), (QStringList{"a", "b"}));
    QVERIFY(!w.document().Edited());
    QVERIFY(!w.isBusy());
}

void TestExchangeWindow::exportWritesShownRowsAsChosen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("expected");
    // For spreadsheets: a byte-order mark, and every field quoted.
    const QByteArray csv("\xEF\xBB\xBF\"Program\",\"Serial\",\"Company\",\"OS\",\"Version\","
                         "\"Extra\"\r\n\"b\",\"2\",\"c\",\"o\",\"v\",\"\"\r\n"
                         "\"a\",\"1\r\nx\",\"\",\"\",\"\",\"\"\r\n");
    QTest::newRow("csv by the filter, extension added") << "out" << CsvFilter << "out.csv" << csv;
    QTest::newRow("json by the filter")
        << "out.json" << JsonFilter << "out.json"
        << QByteArray(
               "[\n{\"program\":\"b\",\"serial\":\"2\",\"company\":\"c\",\"os\":\"o\","
               "\"version\":\"v\",\"extra\":[]},\n{\"program\":\"a\",\"serial\":\"1\\r\\nx\","
               "\"company\":\"\",\"os\":\"\",\"version\":\"\",\"extra\":[]}\n]\n");
    QTest::newRow("by the extension when no filter is told") << "x.csv"
                                                             << ""
                                                             << "x.csv" << csv;
}

void TestExchangeWindow::exportWritesShownRowsAsChosen()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, expected);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.ListView1ColumnClick(0); // descending: b, a
    f.prompts.saveFiles.enqueue(f.dir.file(typed));
    f.prompts.selectedFilters.enqueue(filter);
    w.btnExportClick();
    QCOMPARE(f.prompts.fileFilters.last(), CsvFilter + ";;" + JsonFilter);
    QCOMPARE(TempDir::read(f.dir.file(written)), expected);
    QCOMPARE(w.statusText(), "Exported 2 entries to " + f.dir.file(written));
    QVERIFY(f.prompts.messages.isEmpty());
    QVERIFY(!w.document().Edited());
}

void TestExchangeWindow::exportAsksBeforeReplacing()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    const QString out = f.dir.write("out.csv", "old");
    f.prompts.saveFiles << out << out;
    f.prompts.yesNoAnswers << false << true;
    w.btnExportClick();
    QCOMPARE(TempDir::read(out), QByteArray("old"));
    w.btnExportClick();
    QVERIFY(TempDir::read(out).startsWith("\xEF\xBB\xBF\"Program\",\"Serial\""));
    QCOMPARE(f.prompts.texts(Kind::Question),
             QStringList(2, "File " + out + " already exists! Overwrite?"));
}

void TestExchangeWindow::droppedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("edited"); // the open list has unsaved changes
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("rows");

    const QByteArray csv("Program\r\nx\r\ny\r\n");
    QTest::newRow("csv: asked, Yes imports")
        << "in.csv" << csv << false << QList<bool>{true}
        << QStringList{"Import 2 entries into the open list?"} << QStringList{"a", "b", "x", "y"};
    QTest::newRow("json: asked, No leaves the list")
        << "in.json" << QByteArray("[{\"program\":\"x\"}]") << false << QList<bool>{false}
        << QStringList{"Import 1 entries into the open list?"} << QStringList{"a", "b"};
    QTest::newRow("csv that cannot be stored: not asked")
        << "in.csv" << QByteArray("Program\r\n~\r\n") << false << QList<bool>{} << QStringList{}
        << QStringList{"a", "b"};
    QTest::newRow("a list opens") << "other.nrq" << QByteArray("NRQ^q~1\xA8") << false
                                  << QList<bool>{} << QStringList{} << QStringList{"q"};
    QTest::newRow("a list asks about unsaved changes first (Cancel)")
        << "other.nrq" << QByteArray("NRQ^q~1\xA8") << true << QList<bool>{}
        << QStringList{"{list} has been edited.\nSave changes?"} << QStringList{"a", "b"};
}

void TestExchangeWindow::droppedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, edited);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, rows);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    w.document().setEdited(edited);
    for (bool a : answers)
        f.prompts.yesNoAnswers.enqueue(a);
    QVERIFY(drop(w, f.dir.write(name, content)));
    questions.replaceInStrings("{list}", f.dir.file("l.nrq"));
    QCOMPARE(f.prompts.texts(Kind::Question), questions);
    QCOMPARE(f.captions(), rows);
    QCOMPARE(f.prompts.texts(Kind::Error).size(),
             content.contains('~') && name.endsWith(".csv") ? 1 : 0);
}

QTEST_MAIN(TestExchangeWindow)
#include "tst_exchangewindow.moc"

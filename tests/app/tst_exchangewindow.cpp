/*
 * Drives a real main window through importing and exporting program lists, with files written to a
 * test directory and prompts answered from a script. A test starts the window on a small list,
 * queues file names, filters and answers, then calls the window's click method or sends it a drop.
 * The queues and handlers have to be filled before that call, because the window draws on them
 * while it runs. Afterwards the test compares the bytes of the list's work file, the row captions,
 * the status text and the questions or errors that were recorded. Tests that go through the column
 * dialog install a handler that notes what the dialog showed and may change its choices.
 */
#include "dialogs/ColumnMapDialog.h"
#include "support/WindowFixture.h"
#include "support/XlsxParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>

using Kind = FakePrompts::Kind;

namespace {
// Two records, each opened by "^", with "~" between the fields program, serial, company, OS and
// version, and one closing byte \xA8. The order b, a is deliberately not the sorted one, and the
// serial of "a" holds a line break. Expected results are built as List.chopped(1) + records +
// '\xA8', which puts new records in front of the closing byte.
const QByteArray List("NRQ^b~2~c~o~v^a~1\r\nx~~~\xA8");
const QString CsvFilter = QStringLiteral("CSV Files (*.csv)");
const QString JsonFilter = QStringLiteral("JSON Files (*.json)");
const QString XlsxFilter = QStringLiteral("Excel Workbook (*.xlsx)");
const QString OdsFilter = QStringLiteral("OpenDocument Spreadsheet (*.ods)");
const QString KeePassFilter = QStringLiteral("KeePass XML File (*.xml)");

// Drops one file on the window, the way a file manager does; returns whether the window
// took the drag.
bool drop(TForm1& w, const QString& path)
{
    // The events hold only a pointer to this object, so it has to outlive both of them. It can sit
    // on the stack because sendEvent delivers at once, where a posted event would arrive after it
    // was gone.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    // A file manager sends no drop after a refused drag, so none is sent here either. The result
    // tells only that the drag was taken; what the drop did has to be checked by the caller.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &dropped);
    return true;
}

// What the column dialog showed when it opened.
struct Shown
{
    // Counts the column dialogs seen, so that a test can also prove that none opened (0) or that
    // one was opened again (2). The other fields hold the latest dialog.
    int dialogs = 0;
    QString map;
    CsvDialect dialect;
    QStringList columns;
    QString leftovers;
};

// Answers the column dialog: records what it showed, lets `choose` change it, then OK.
std::function<int(QDialog&)> columnDialog(Shown& shown,
                                          const std::function<void(ColumnMapDialog&)>& choose = {})
{
    // `shown` is captured by reference and must live as long as the handler is in use. `choose` is
    // copied, because the caller usually passes a temporary that is gone when the dialog opens.
    return [&shown, choose](QDialog& d) {
        // Another kind of dialog is rejected and not counted, so it cannot pass for a column
        // dialog.
        auto* dialog = qobject_cast<ColumnMapDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        ++shown.dialogs;
        // Everything is recorded before `choose` runs, so `shown` holds the opening guess and not
        // the state after the test's changes.
        shown.map = dialog->map().toWords();
        shown.dialect = dialog->dialect();
        shown.leftovers = dialog->leftoversText();
        // One Shown may serve several dialogs in a row; without clearing, the headings would pile
        // up.
        shown.columns.clear();
        for (int c = 0; c < dialog->previewTable()->columnCount(); ++c)
            shown.columns << dialog->previewTable()->horizontalHeaderItem(c)->text();
        if (choose)
            choose(*dialog);
        // Asked after `choose`, so the outcome follows the changed choices: a map that the dialog
        // cannot accept counts as a cancel.
        return dialog->canAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
}

// Picks an entry by its data, not its label, so the tests do not depend on the wording. A failing
// QVERIFY returns from this helper only; the test is marked as failed, but the calling code runs
// on.
void choose(QComboBox* box, const QVariant& data)
{
    QVERIFY(box);
    const int at = box->findData(data);
    QVERIFY(at >= 0);
    box->setCurrentIndex(at);
}
} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name plus
// "_data", which supplies its rows. Renaming one of a pair without the other leaves the test
// without its data.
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
    void columnDialogGuesses_data();
    void columnDialogGuesses();
    void columnDialogRereadsAndCancels();
    void columnDialogRemembersTheMap();
    void columnDialogFitsAndKeepsItsSize();
    void noSerialIsAsked_data();
    void noSerialIsAsked();
    void ownExportImportsBack_data();
    void ownExportImportsBack();
    void titleRowAboveTheHeadings_data();
    void titleRowAboveTheHeadings();
    void rowsWithoutANameAreAsked_data();
    void rowsWithoutANameAreAsked();
    void garbledTextIsAsked_data();
    void garbledTextIsAsked();
};

void TestExchangeWindow::importTakesCsvAndJson_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("filter"); // the filter entry picked
    QTest::addColumn<QByteArray>("appended");

    // No filter is named, so the extension decides. The quoted line break stays inside the serial,
    // and the two UTF-8 bytes C3 A9 become the single byte E9 in the list. Both records are filled
    // up to five fields: "z" with its serial has four "~", and so has "Café" with nothing but a
    // name.
    QTest::newRow("csv by its extension")
        << "in.csv" << QByteArray("Program,Serial\r\nz,\"1\r\n2\"\r\nCaf\xC3\xA9,\r\n") << ""
        << QByteArray("^z~1\r\n2~~~^Caf\xE9~~~~");
    // The extension .txt says nothing about the format, so the filter has to. Extra values follow
    // the five fixed fields, which is why five "~" stand between "z" and "e".
    QTest::newRow("json by the filter picked")
        << "in.txt" << QByteArray("[{\"program\":\"z\",\"extra\":[\"e\"]}]") << JsonFilter
        << QByteArray("^z~~~~~e");
    // A record from another list is taken over as it stands: "^z~9" is not filled up to five
    // fields as the CSV and JSON records are.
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
    // Compares the whole file, so the old records must be unchanged and in their old order, with
    // the new ones after them.
    QCOMPARE(TempDir::read(w.document().WorkPath()), List.chopped(1) + appended + '\xA8');
    QVERIFY(w.document().Edited());
    QVERIFY(!w.isBusy());
    QVERIFY(w.statusText().contains(" program added from " + f.dir.file(name)));
    const QStringList rows = f.captions();
    QVERIFY(rows.contains("z"));
    // The file holds b, a and then the new records, while the window shows its rows sorted without
    // regard to case. With "<" as the comparison, equal neighbours would still count as sorted.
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
    // JSON has no useful line to name, so the place is the entry, counted from 1, and its key. The
    // snowman is valid UTF-8 but has no counterpart among the characters a list can hold.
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
    // The first entry of both files is valid and still must not appear: an import is taken whole
    // or not at all. The file, the rows and the edited flag all have to stay as they were.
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
    // The typed name has no extension, so the chosen filter supplies it: "out" becomes "out.csv".
    // In the expected text "b" comes before "a" because the test sorts the rows in descending
    // order first.
    QTest::newRow("csv by the filter, extension added") << "out" << CsvFilter << "out.csv" << csv;
    // The line break in the serial of "a" is written as the escapes \r\n here, while the CSV keeps
    // the raw bytes inside the quotes.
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
    // The list starts in ascending order, so one click on the first column turns it round. This
    // shows that the export follows the sorting of the window.
    w.ListView1ColumnClick(0); // descending: b, a
    f.prompts.saveFiles.enqueue(f.dir.file(typed));
    f.prompts.selectedFilters.enqueue(filter);
    w.btnExportClick();
    // Compares the complete filter string, so adding, renaming or reordering an export format has
    // to be matched here.
    QCOMPARE(f.prompts.fileFilters.last(), CsvFilter + ";;" + JsonFilter + ";;" + XlsxFilter +
                                               ";;" + OdsFilter + ";;" + KeePassFilter);
    QCOMPARE(TempDir::read(f.dir.file(written)), expected);
    QCOMPARE(w.statusText(), "Exported 2 entries to " + f.dir.file(written));
    QVERIFY(f.prompts.messages.isEmpty());
    // Writing a copy in another format does not change the list, so the edited flag must stay
    // clear.
    QVERIFY(!w.document().Edited());
}

void TestExchangeWindow::exportAsksBeforeReplacing()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    const QString out = f.dir.write("out.csv", "old");
    // The same existing file is chosen twice. The first question gets No and must leave "old" in
    // place; the second gets Yes and must replace it.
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
    // The file is read before the question is asked, since the question already gives the number
    // of entries. No then leaves the rows alone.
    QTest::newRow("json: asked, No leaves the list")
        << "in.json" << QByteArray("[{\"program\":\"x\"}]") << false << QList<bool>{false}
        << QStringList{"Import 1 entries into the open list?"} << QStringList{"a", "b"};
    // A "~" separates fields in a list, so no name may contain one. The error comes in place of
    // the question, hence no answers and no questions in this row.
    QTest::newRow("csv that cannot be stored: not asked")
        << "in.csv" << QByteArray("Program\r\n~\r\n") << false << QList<bool>{} << QStringList{}
        << QStringList{"a", "b"};
    // A dropped list is opened in place of the current one, not added to it: only "q" remains, and
    // an unedited list is given up without a question.
    QTest::newRow("a list opens") << "other.nrq" << QByteArray("NRQ^q~1\xA8") << false
                                  << QList<bool>{} << QStringList{} << QStringList{"q"};
    // "{list}" stands for the path of the open list, which is known only once the test directory
    // exists; the test fills it in. No answer is queued, and the old rows must stay.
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
    // Sets the flag either way, so the row does not depend on the state the window starts in.
    edited ? w.document().markEdited() : w.document().markSaved();
    for (bool a : answers)
        f.prompts.yesNoAnswers.enqueue(a);
    QVERIFY(drop(w, f.dir.write(name, content)));
    questions.replaceInStrings("{list}", f.dir.file("l.nrq"));
    QCOMPARE(f.prompts.texts(Kind::Question), questions);
    QCOMPARE(f.captions(), rows);
    // Only the CSV row with a "~" in it expects an error. The extension has to be checked too,
    // because the .nrq rows hold "~" as their normal separator.
    QCOMPARE(f.prompts.texts(Kind::Error).size(),
             content.contains('~') && name.endsWith(".csv") ? 1 : 0);
}

void TestExchangeWindow::columnDialogGuesses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("map");
    QTest::addColumn<char>("separator");
    QTest::addColumn<CsvDialect::Encoding>("encoding");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<QString>("leftovers");

    // A lone byte FC is not valid UTF-8, which points to Windows-1252. "00123" and "1.10" must
    // keep their zeros, so the cells may not pass through a number. The literal is split after
    // \xFC because the "c" that follows would otherwise be read as another hex digit.
    QTest::newRow("German spreadsheet")
        << "liste.csv"
        << QByteArray("Programm;Seriennummer;Hersteller;Betriebssystem;Version\r\n"
                      "B\xFC"
                      "cherwurm;00123;M\xFC"
                      "ller;Win;1.10\r\n")
        << "program,serial,company,os,version" << ';' << CsvDialect::Encoding::Cp1252
        << QByteArray("^B\xFC"
                      "cherwurm~00123~M\xFC"
                      "ller~Win~1.10")
        << "";
    // Title becomes the program and Password the serial. The four other columns turn into extra
    // fields in file order, each with its heading in front, as in "Group: g". Four "~" after the
    // serial leave company, OS and version empty before the first extra.
    QTest::newRow("password manager")
        << "vault.csv"
        << QByteArray("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n"
                      "\"g\",\"Editor\",\"me\",\"K-1\",\"http://x\",\"n\"\r\n")
        << "extra,program,extra,serial,extra,extra" << ',' << CsvDialect::Encoding::Utf8
        << QByteArray("^Editor~K-1~~~~Group: g~Username: me~URL: http://x~Notes: n")
        << "Kept as extra fields (\"Heading: value\"): Group, Username, URL, Notes";
    // The separator and encoding given here only fill the columns of the data table; the test does
    // not compare them for a workbook. The serial "0042" is a text cell and keeps its zeros.
    QTest::newRow("sheet of a spreadsheet")
        << "keys.xlsx"
        << XlsxParts::textSheet({{"Product", "License key", "Notes"}, {"Tool", "0042", "x"}})
        << "program,serial,extra" << ',' << CsvDialect::Encoding::Utf8
        << QByteArray("^Tool~0042~~~~Notes: x")
        << "Kept as extra fields (\"Heading: value\"): Notes";
}

void TestExchangeWindow::columnDialogGuesses()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, map);
    QFETCH(char, separator);
    QFETCH(CsvDialect::Encoding, encoding);
    QFETCH(QByteArray, appended);
    QFETCH(QString, leftovers);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    Shown shown;
    f.prompts.dialogHandler = columnDialog(shown);
    f.prompts.openFiles.enqueue(f.dir.write(name, content));
    w.btnImportClick();
    QCOMPARE(shown.dialogs, 1);
    QCOMPARE(shown.map, map);
    QCOMPARE(shown.leftovers, leftovers);
    // A workbook has neither a field separator nor a text encoding to guess, so these two are
    // checked for CSV only.
    if (!name.endsWith(".xlsx")) {
        QCOMPARE(shown.dialect.separator, separator);
        QCOMPARE(shown.dialect.encoding, encoding);
    }
    QVERIFY(shown.dialect.header);
    QCOMPARE(TempDir::read(w.document().WorkPath()), List.chopped(1) + appended + '\xA8');
    QVERIFY(w.document().Edited());
}

void TestExchangeWindow::columnDialogRereadsAndCancels()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    Shown shown;
    QStringList seen; // the first cell and the columns after each change
    f.prompts.dialogHandler = columnDialog(shown, [&](ColumnMapDialog& d) {
        // Reads the preview table afresh on each call, so an entry shows whether the last change
        // really made the dialog read the file again.
        const auto look = [&] {
            seen << d.previewTable()->item(0, 0)->text() + " | " +
                        QString::number(d.columnCount()) + " | " + d.map().toWords();
        };
        // The file has no comma, so each line becomes a single cell, "Bücher;1". Its heading names
        // no program, and the only column falls back to extra.
        choose(d.separatorBox(), int(','));
        look();
        // The bytes C3 BC are one character in UTF-8 but two in Windows-1252, so "ü" turns into
        // "Ã¼". Nothing else changes, which proves that the encoding alone was applied.
        choose(d.encodingBox(), int(CsvDialect::Encoding::Cp1252));
        look();
        // Two columns are back, and with them the guess program,serial, although the encoding is
        // still the wrong one: the changes add up.
        choose(d.separatorBox(), int(';'));
        look();
        // The heading line becomes the first data row, so the first cell is now "Title". With no
        // headings left, both columns are only extra.
        d.headerBox()->setChecked(false);
        look();
        QVERIFY(!d.canAccept()); // no heading to guess the program from
        d.reject();
    });
    f.prompts.openFiles.enqueue(f.dir.write("in.csv", "Title;Key\r\nB\xC3\xBC"
                                                      "cher;1\r\n"));
    w.btnImportClick();
    QCOMPARE(shown.dialogs, 1);
    // These are the headings at opening, before any change: the separator ";" was guessed from the
    // file, and each heading is followed by what its column is taken for.
    QCOMPARE(shown.columns, (QStringList{"Title → Program", "Key → Serial"}));
    QCOMPARE(seen,
             (QStringList{"B\u00FCcher;1 | 1 | extra", "B\u00C3\u00BCcher;1 | 1 | extra",
                          "B\u00C3\u00BCcher | 2 | program,serial", "Title | 2 | extra,extra"}));
    // Cancel (here: the dialog cannot accept) imports nothing.
    QCOMPARE(TempDir::read(w.document().WorkPath()), List);
    QCOMPARE(f.captions(), (QStringList{"a", "b"}));
    QVERIFY(!w.document().Edited());
    QVERIFY(f.prompts.texts(Kind::Error).isEmpty());
}

void TestExchangeWindow::columnDialogRemembersTheMap()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    Shown shown;
    f.prompts.dialogHandler = columnDialog(shown, [](ColumnMapDialog& d) {
        // True only for a dialog that opens with the plain guess, as the first one does. A dialog
        // that already opens with the changed map is left alone, so the later files show what the
        // window does by itself.
        if (d.map().toWords() == "program,serial,extra") {
            // Column 1 gives up the serial before column 2 takes it, so there are never two serial
            // columns on the way.
            choose(d.columnBox(1), int(ColumnMap::Field::Extra));
            choose(d.columnBox(2), int(ColumnMap::Field::Serial));
        }
    });
    // The second file has the same headings as the first and must open with the changed map. The
    // third has Code and Key swapped, and Key is its serial: carrying the first choice over by
    // heading name would have shown program,serial,extra.
    f.prompts.openFiles << f.dir.write("one.csv", "Name,Key,Code\r\np,k,c\r\n")
                        << f.dir.write("two.csv", "Name,Key,Code\r\nq,l,d\r\n")
                        << f.dir.write("other.csv", "Name,Code,Key\r\nr,e,m\r\n");
    QStringList maps;
    for (int i = 0; i < 3; ++i) {
        w.btnImportClick();
        // This is the map at opening, so the first entry is still the guess, even though "c" from
        // Code was then imported as the serial of "p".
        maps << shown.map;
    }
    QCOMPARE(maps,
             (QStringList{"program,serial,extra", "program,extra,serial", "program,extra,serial"}));
    QVERIFY(TempDir::read(w.document().WorkPath())
                .endsWith("^p~c~~~~Key: k^q~d~~~~Key: l^r~m~~~~Code: e\xA8"));
}

void TestExchangeWindow::columnDialogFitsAndKeepsItsSize()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    // Twelve columns with long headings need more width than the dialog has, which forces the
    // preview to scroll sideways.
    QByteArray headings("Name");
    QByteArray cells("p");
    for (int c = 2; c <= 12; ++c) {
        headings += ",A heading much wider than a column starts " + QByteArray::number(c);
        cells += ",v" + QByteArray::number(c);
    }
    const QString in = f.dir.write("wide.csv", headings + "\r\n" + cells + "\r\n");
    Shown shown;
    QList<QSize> sizes;
    f.prompts.dialogHandler = columnDialog(shown, [&](ColumnMapDialog& d) {
        // The dialog has to be shown for its layout to run; before that, section widths and scroll
        // range would not be the real ones.
        d.show();
        QTableWidget* table = d.previewTable();
        const QHeaderView* header = table->horizontalHeader();
        QCOMPARE(table->columnCount(), 12);
        // Every heading whole, the column's choice after it.
        for (int c = 0; c < table->columnCount(); ++c)
            QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(
                                                   table->horizontalHeaderItem(c)->text()),
                     qPrintable(table->horizontalHeaderItem(c)->text()));
        // The last column is reached by scrolling.
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
        const QModelIndex last = table->model()->index(0, table->columnCount() - 1);
        table->scrollTo(last);
        QVERIFY(table->viewport()->rect().intersects(table->visualRect(last)));
        // Taken before the resize, so the first entry is the dialog's own opening size and the
        // second is the size it was given from memory.
        sizes << d.size();
        if (sizes.size() == 1)
            d.resize(d.size() + QSize(150, 90));
        // The dialog was shown by hand and is closed by hand as well, at the size the next one
        // must take up.
        d.done(QDialog::Rejected);
    });
    f.prompts.openFiles << in << in;
    w.btnImportClick();
    // value() yields an invalid size if a check in the handler failed early and nothing was
    // recorded; plain indexing would go out of range.
    const QSize left = sizes.value(0) + QSize(150, 90);
    w.btnImportClick();
    QCOMPARE(shown.dialogs, 2);
    // The next dialog opens at the size the last one was left at.
    QCOMPARE(sizes.value(1), left);
}

void TestExchangeWindow::noSerialIsAsked_data()
{
    QTest::addColumn<QList<int>>("answers"); // to "no serial": choose again, import, cancel
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QByteArray>("appended"); // empty: nothing imported

    // Answers are positions in the offered choices: 0 chooses the columns again, 1 imports without
    // serials, 2 cancels. Five "~" after "A" leave serial to version empty before the extra field.
    QTest::newRow("imported without serials")
        << QList<int>{1} << 1 << QByteArray("^A~~~~~Notes: n");
    // The first answer reopens the dialog, where Notes is set to be skipped; the second then
    // imports. The record is therefore "^A~~~~", with no extra field.
    QTest::newRow("chosen again: the second choice skips Notes")
        << QList<int>{0, 1} << 2 << QByteArray("^A~~~~");
    QTest::newRow("cancelled") << QList<int>{2} << 1 << QByteArray();
    // Leaving the question without an answer must do the same as Cancel.
    QTest::newRow("Esc") << QList<int>{} << 1 << QByteArray();
}

void TestExchangeWindow::noSerialIsAsked()
{
    QFETCH(QList<int>, answers);
    QFETCH(int, dialogs);
    QFETCH(QByteArray, appended);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    Shown shown;
    QStringList maps;
    f.prompts.dialogHandler = columnDialog(shown, [&](ColumnMapDialog& d) {
        // Noted before the change below, so with two dialogs both entries are the opening map,
        // "program,extra".
        maps << d.map().toWords();
        if (maps.size() == 2) // the second time: Notes left out
            choose(d.columnBox(1), int(ColumnMap::Field::Skip));
    });
    for (const int a : answers)
        f.prompts.choiceAnswers.enqueue(a);
    const QString path = f.dir.write("in.csv", "Title,Notes\r\nA,n\r\n");
    f.prompts.openFiles.enqueue(path);
    w.btnImportClick();
    QCOMPARE(shown.dialogs, dialogs);
    // The dialog said it, and the choice made starts the next one.
    QVERIFY2(shown.leftovers.startsWith("No column is the serial: the entries get none.\n"),
             qPrintable(shown.leftovers));
    QCOMPARE(maps.first(), QStringLiteral("program,extra"));
    if (dialogs == 2)
        QCOMPARE(maps.last(), QStringLiteral("program,extra"));
    QCOMPARE(f.prompts.choiceOffers.first(),
             (QStringList{"Choose the columns again", "Import without serials", "Cancel"}));
    QVERIFY(f.prompts.texts(Kind::Question)
                .first()
                .startsWith("No column of " + path + " is taken as the serial"));
    QCOMPARE(TempDir::read(w.document().WorkPath()),
             appended.isEmpty() ? List : List.chopped(1) + appended + '\xA8');
}

void TestExchangeWindow::ownExportImportsBack_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("XLSX through Import") << false << XlsxFilter << ".xlsx";
    QTest::newRow("XLSX dropped") << true << XlsxFilter << ".xlsx";
    QTest::newRow("ODS through Import") << false << OdsFilter << ".ods";
    QTest::newRow("ODS dropped") << true << OdsFilter << ".ods";
    QTest::newRow("KeePass XML through Import") << false << KeePassFilter << ".xml";
    QTest::newRow("KeePass XML dropped") << true << KeePassFilter << ".xml";
}

void TestExchangeWindow::ownExportImportsBack()
{
    QFETCH(bool, dropped);
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    // These values tempt a spreadsheet to convert them: 00123 to a number, =1+2 to a formula, TRUE
    // to a truth value, 1.10 to 1.1 and 2024-03-01 to a date. They must come back as the same
    // text, along with a line break and two extra fields.
    const QByteArray list("NRQ^b~00123~=1+2~TRUE~1.10~e1~e2^a~1\r\nx~~~2024-03-01\xA8");
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", list)});
    f.prompts.saveFiles << f.dir.file("out");
    f.prompts.selectedFilters << filter;
    w.btnExportClick();
    const QString out = f.dir.file("out" + suffix);
    // XLSX and ODS files are ZIP archives, which begin with "PK"; the KeePass file is plain XML.
    // This also shows that the suffix was added to the typed name "out".
    QVERIFY(TempDir::read(out).startsWith(suffix == ".xml" ? "<?xml" : "PK"));

    Shown shown;
    // Installed although no dialog is expected: if one opens, it is counted and the check for 0
    // fails.
    f.prompts.dialogHandler = columnDialog(shown);
    if (dropped) {
        f.prompts.yesNoAnswers << true;
        QVERIFY(drop(w, out));
        QCOMPARE(f.prompts.texts(Kind::Question),
                 QStringList{"Import 2 entries into the open list?"});
    } else {
        f.prompts.openFiles << out;
        w.btnImportClick();
    }
    QCOMPARE(shown.dialogs, 0); // our own export needs no choice of columns
    // Importing does not merge equal entries, so both are now there twice. The copies come as a,
    // b, because the export wrote the rows in the order shown, while the original list has b
    // first.
    QCOMPARE(TempDir::read(w.document().WorkPath()),
             list.chopped(1) + "^a~1\r\nx~~~2024-03-01^b~00123~=1+2~TRUE~1.10~e1~e2\xA8");
}

void TestExchangeWindow::titleRowAboveTheHeadings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // A title alone above the headings (merged across them, so its other cells are empty),
    // an empty row, then the headings, with "License Key" merged over two columns.
    const QList<QStringList> rows{{"Licences 2025", "", "", ""},
                                  {},
                                  {"Product", "License Key", "", "Notes"},
                                  {"Tool", "K-1", "K-2", "n1"}};
    QTest::newRow("xlsx") << "in.xlsx" << XlsxParts::textSheet(rows);
    // The second sheet could be imported on its own, with a Program heading and one entry. Its "x"
    // must still not turn up among the imported entries.
    QTest::newRow("ods") << "in.ods"
                         << XlsxParts::odsOf({{QStringLiteral("Licences 2025"), rows},
                                              {QStringLiteral("Notes"), {{"Program"}, {"x"}}}});
    // The empty line counts as a row, so the headings are in row 3 here just as in the workbooks.
    QTest::newRow("csv") << "in.csv"
                         << QByteArray("Licences 2025,,,\r\n\r\nProduct,License Key,,Notes\r\n"
                                       "Tool,K-1,K-2,n1\r\n");
}

void TestExchangeWindow::titleRowAboveTheHeadings()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    Shown shown;
    QList<int> rows;   // the heading row shown at first, and after each choice
    QList<bool> takes; // whether Import is open then
    QString others;
    f.prompts.dialogHandler = columnDialog(shown, [&](ColumnMapDialog& d) {
        others = d.otherSheetsText();
        rows << d.headerRowBox()->value();
        d.headerRowBox()->setValue(1); // the title as the headings names no program
        rows << int(d.request().headerRow);
        takes << d.canAccept();
        // Going back to row 3 must make the import possible again. It also has to be the last
        // change, since the handler decides between OK and cancel on the state left here.
        d.headerRowBox()->setValue(3);
        rows << int(d.request().headerRow);
        takes << d.canAccept();
    });
    f.prompts.openFiles << f.dir.write(name, content);
    w.btnImportClick();
    QCOMPARE(shown.dialogs, 1);
    QCOMPARE(shown.columns.value(0), "Product → Program");
    QCOMPARE(rows, (QList<int>{3, 1, 3}));
    // The workbook's other sheet is named before Import and in the status after it.
    const QString second = name == "in.xlsx" ? "Second" : name == "in.ods" ? "Notes" : "";
    // A CSV file has no other sheets, so its text must be empty. For the workbooks the one unread
    // sheet is counted and named.
    QVERIFY2(second.isEmpty()
                 ? others.isEmpty()
                 : others.startsWith("1 more sheet") && others.endsWith(" not read: " + second),
             qPrintable(others));
    if (!second.isEmpty())
        QVERIFY2(w.statusText().endsWith(" not read: " + second), qPrintable(w.statusText()));
    QCOMPARE(takes, (QList<bool>{false, true}));
    // The same entries as numira-cli import gives (tst_numiracli): both keys in the serial.
    QCOMPARE(TempDir::read(w.document().WorkPath()),
             List.chopped(1) + "^Tool~License Key: K-1\r\nLicense Key: K-2~~~~Notes: n1\xA8");
}

void TestExchangeWindow::rowsWithoutANameAreAsked_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<int>("answer"); // 0: Skip them, 1: Cancel
    QTest::newRow("Skip them") << false << 0;
    QTest::newRow("Cancel") << false << 1;
    QTest::newRow("dropped, Skip them") << true << 0;
    QTest::newRow("dropped, Cancel") << true << 1;
}

void TestExchangeWindow::rowsWithoutANameAreAsked()
{
    QFETCH(bool, dropped);
    QFETCH(int, answer);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    // The numbers in the question are rows of the sheet with the heading as row 1: "z" is row 2,
    // and the two without a name are rows 3 and 4.
    const QString in = f.dir.write(
        "in.xlsx", XlsxParts::textSheet({{"Name", "Key"}, {"z", "1"}, {"", "2"}, {"", "3"}}));
    // Answers in place of the column dialog and takes the guessed columns unchanged, so the
    // questions recorded are those that come after the choice of columns.
    f.prompts.columnsHandler = [](CsvPreview& preview, const UserPrompts::StartMap&) {
        return std::optional(ImportRequest::of(preview));
    };
    f.prompts.choiceAnswers << answer;
    // Queued in every case, but only a dropped file asks for it. After Cancel it stays unused,
    // which the count of one question below confirms.
    f.prompts.yesNoAnswers << true; // the dropped file's count
    if (dropped) {
        QVERIFY(drop(w, in));
    } else {
        f.prompts.openFiles << in;
        w.btnImportClick();
    }
    QCOMPARE(f.prompts.choiceOffers, (QList<QStringList>{{"Skip them", "Cancel"}}));
    const QStringList questions = f.prompts.texts(Kind::Question);
    QVERIFY2(questions.value(0).startsWith("2 rows have no program name: 3, 4"),
             qPrintable(questions.value(0)));
    QVERIFY(f.prompts.texts(Kind::Error).isEmpty());
    if (answer == 1) {
        QCOMPARE(TempDir::read(w.document().WorkPath()), List);
        QCOMPARE(questions.size(), 1);
        return;
    }
    // The count is asked for after the nameless rows are dropped: three rows in the sheet, one
    // entry to import.
    if (dropped)
        QCOMPARE(questions.value(1), "Import 1 entries into the open list?");
    QCOMPARE(TempDir::read(w.document().WorkPath()), List.chopped(1) + "^z~1~~~\xA8");
    QVERIFY2(w.statusText().endsWith("; 2 rows without a program name skipped: 3, 4"),
             qPrintable(w.statusText()));
}

void TestExchangeWindow::garbledTextIsAsked_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("appended"); // empty: nothing
    // Windows-1252 by its "é": the UTF-8 after it may have been misread, so it is asked.
    const QByteArray misread("Program,Serial\r\nCaf\xE9,1\r\nB\xC3\xBC"
                             "cherwurm,2\r\n");
    // The byte E9 before a comma is not valid UTF-8, so the whole file is read as Windows-1252 and
    // the later pair C3 BC becomes "Ã¼". After Yes it is stored just like that, as the same two
    // bytes; nothing is repaired.
    QTest::newRow("Yes imports") << misread << true << true
                                 << QByteArray("^Caf\xE9~1~~~^B\xC3\xBC"
                                               "cherwurm~2~~~");
    QTest::newRow("No imports nothing") << misread << true << false << QByteArray();
    // UTF-8 cannot have been misread on the way in: taken as it is, and said.
    QTest::newRow("utf-8 taken, and noted")
        << QByteArray("Program,Serial\r\nok,1\r\nB\xC3\x83\xC2\xBC"
                      "cherwurm,2\r\n")
        << false << false
        << QByteArray("^ok~1~~~^B\xC3\xBC"
                      "cherwurm~2~~~");
}

void TestExchangeWindow::garbledTextIsAsked()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, asked);
    QFETCH(bool, yes);
    QFETCH(QByteArray, appended);
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", List)});
    const QString in = f.dir.write("in.csv", content);
    f.prompts.openFiles << in;
    // Queued even where no question is expected; the number of questions then shows whether it was
    // used.
    f.prompts.yesNoAnswers << yes;
    f.prompts.columnsHandler = [](CsvPreview& preview, const UserPrompts::StartMap&) {
        return std::optional(ImportRequest::of(preview));
    };
    w.btnImportClick();
    const QStringList questions = f.prompts.texts(Kind::Question);
    QCOMPARE(questions.size(), asked ? 1 : 0);
    if (asked) {
        QVERIFY2(questions[0].startsWith(in + " holds text that looks garbled"),
                 qPrintable(questions[0]));
        QVERIFY2(questions[0].contains("line 3") && questions[0].contains("B\u00C3\u00BC"),
                 qPrintable(questions[0]));
    } else {
        QVERIFY2(w.statusText().contains("text that looks garbled in 1 of them, kept as it was "
                                         "in the file (first at line 3 (Program): "
                                         "B\u00C3\u00BCcherwurm)"),
                 qPrintable(w.statusText()));
    }
    QCOMPARE(TempDir::read(w.document().WorkPath()),
             appended.isEmpty() ? List : List.chopped(1) + appended + '\xA8');
    // The list counts as edited exactly when something was added; a declined import must not lead
    // to a question about saving later.
    QCOMPARE(w.document().Edited(), !appended.isEmpty());
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestExchangeWindow)
#include "tst_exchangewindow.moc"

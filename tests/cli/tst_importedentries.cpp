#include "cli/NumiraCli.h"
#include "dialogs/ColumnMapDialog.h"
#include "exchange/EntryWriter.h"
#include "support/WindowFixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QTableWidget>
#include <QtTest>

// A file imported through the window (its column dialog answered as a user would) and the
// same file given to numira-cli import end up as the same entries, in the bytes expected.
class TestImportedEntries : public QObject
{
    Q_OBJECT
private slots:
    void windowAndCommandLineImportTheSame_data();
    void windowAndCommandLineImportTheSame();
};

namespace {
const QByteArray EmptyList("NRQ\xA8");

// A workbook as our export writes it.
QByteArray ourWorkbook()
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const auto writer = EntryWriter::create(EntryWriter::Format::Xlsx, out, QStringLiteral("x"));
    const std::vector<QByteArrayView> zip{"A\r\nB", "Acme", "Linux", "2", "e1", "e2"};
    const std::vector<QByteArrayView> cafe{"K-1", "", "", ""};
    writer->write("Zip", zip);
    writer->write("Caf\xE9", cafe);
    writer->finish();
    return bytes;
}
} // namespace

void TestImportedEntries::windowAndCommandLineImportTheSame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    // The field of each column as a user chooses it, "heading=field,...": the window's
    // dialog set so, numira-cli told with --map. Empty: the file is taken as it comes.
    QTest::addColumn<QString>("map");
    QTest::addColumn<QByteArray>("list"); // what the empty list holds afterwards

    QTest::newRow("our CSV") << "ours.csv"
                             << QByteArray("\xEF\xBB\xBF\"Program\",\"Serial\",\"Company\",\"OS\","
                                           "\"Version\",\"Extra\"\r\n\"Zip\",\"A\r\nB\",\"Acme\","
                                           "\"Linux\",\"2\",\"e1\r\ne2\"\r\n\"\",\"\",\"\",\"\","
                                           "\"\",\"\"\r\n")
                             << "" << QByteArray("NRQ^Zip~A\r\nB~Acme~Linux~2~e1~e2^~~~~\xA8");
    QTest::newRow("our XLSX") << "ours.xlsx" << ourWorkbook() << ""
                              << QByteArray("NRQ^Zip~A\r\nB~Acme~Linux~2~e1~e2^Caf\xE9~K-1~~~\xA8");
    QTest::newRow("a German spreadsheet's CSV")
        << "tabelle.csv"
        << QByteArray("Programm;Seriennummer;Hersteller;Betriebssystem\r\n"
                      "B\xFCro;S-1;M\xFCller;Linux\r\n;;;\r\n\xC4rger;\"Z1\nZ2\";;\r\n")
        << "" << QByteArray("NRQ^B\xFCro~S-1~M\xFCller~Linux~^\xC4rger~Z1\r\nZ2~~~\xA8");
    QTest::newRow("a password manager's CSV with a map")
        << "vault.csv"
        << QByteArray("name,url,username,password,notes\n"
                      "Mail,https://m.example,me,pw1,\"two\nlines\"\n"
                      "Shop,,you,pw2,\n")
        << "name=program,url=extra,username=serial,password=serial,notes=extra"
        << QByteArray("NRQ^Mail~username: me\r\npassword: pw1~~~~url: https://m.example~"
                      "notes: two\r\nlines^Shop~username: you\r\npassword: pw2~~~\xA8");
}

void TestImportedEntries::windowAndCommandLineImportTheSame()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(QString, map);
    QFETCH(QByteArray, list);

    // The window: File > Import, the column dialog (when it comes) set as the map says.
    WindowFixture f;
    const QString path = f.dir.write(name, file);
    TForm1& w = f.start({f.listFile("window.nrq", EmptyList)});
    f.prompts.openFiles.enqueue(path);
    f.prompts.dialogHandler = [&](QDialog& d) {
        auto* dialog = qobject_cast<ColumnMapDialog*>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        for (const QString& item : map.split(',', Qt::SkipEmptyParts)) {
            const QString heading = item.section('=', 0, 0);
            const auto field = ColumnMap::fieldNamed(item.section('=', 1));
            for (qsizetype c = 0; c < dialog->columnCount(); ++c)
                if (dialog->previewTable()->horizontalHeaderItem(int(c))->text().startsWith(
                        heading + " "))
                    dialog->columnBox(c)->setCurrentIndex(
                        dialog->columnBox(c)->findData(int(*field)));
        }
        return dialog->canAccept() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    w.btnImportClick();
    QVERIFY2(f.prompts.texts(FakePrompts::Kind::Error).isEmpty(),
             qPrintable(f.prompts.texts(FakePrompts::Kind::Error).join('\n')));
    QCOMPARE(TempDir::read(w.document().WorkPath()), list);

    // The command line, with --map where the user chose the columns.
    const QString target = f.dir.write(QStringLiteral("cli.nrq"), EmptyList);
    QStringList arguments{"numira-cli", "import", target, path, "--no-backup"};
    if (!map.isEmpty())
        arguments << "--map" << map;
    QByteArray out;
    QByteArray err;
    QBuffer outDevice(&out);
    QBuffer errDevice(&err);
    outDevice.open(QIODevice::WriteOnly);
    errDevice.open(QIODevice::WriteOnly);
    QCOMPARE(NumiraCli::run(arguments, outDevice, errDevice), int(NumiraCli::Done));
    QVERIFY2(err.isEmpty(), err.constData());
    QCOMPARE(TempDir::read(target), list);
}

QTEST_MAIN(TestImportedEntries)
#include "tst_importedentries.moc"

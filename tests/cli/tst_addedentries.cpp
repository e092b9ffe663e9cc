/*
 * Sends one entry along two paths and expects the same list bytes from both, or a refusal from
 * both. The dialog's fields go into an EntryHandOver, which EntryAppender adds to an open document
 * and ListSaver writes; the command line gets the same texts through NumiraCli::run. Each result
 * is compared with the expected bytes of the row, not with the other result, so a mistake shared
 * by both paths shows up too.
 */
#include "cli/NumiraCli.h"
#include "dialogs/TForm3.h"
#include "entries/EntryHandOver.h"
#include "storage/EntryAppender.h"
#include "storage/ListDocument.h"
#include "storage/ListSaver.h"
#include "storage/StoredEntries.h"
#include "support/FakePrompts.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QtTest>

// An entry typed into the add dialog and the same entry given to numira-cli add end up
// as the same bytes in the list.
class TestAddedEntries : public QObject
{
    Q_OBJECT
private slots:
    void dialogAndCommandLineStoreTheSame_data();
    void dialogAndCommandLineStoreTheSame();
};

// Company and version are the same in every row, and the operating system is never given, hence
// the empty field in "~Acme~~2".
void TestAddedEntries::dialogAndCommandLineStoreTheSame_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QByteArray>("list"); // empty: refused by both

    QTest::newRow("one line") << "Zip"
                              << "AB-12" << QByteArray("NRQ^Zip~AB-12\r\n~Acme~~2\xA8");
    // Each serial line is stored with its own CR LF, the last one included: "A\nB" becomes
    // "A\r\nB\r\n".
    QTest::newRow("two lines") << "Zip"
                               << "A\nB" << QByteArray("NRQ^Zip~A\r\nB\r\n~Acme~~2\xA8");
    QTest::newRow("a line break at the end adds no line")
        << "Zip"
        << "A\nB\n"
        << QByteArray("NRQ^Zip~A\r\nB\r\n~Acme~~2\xA8");
    // The first break ends "A" and the second ends an empty line, so two line ends are stored.
    QTest::newRow("a trailing empty line counts") << "Zip"
                                                  << "A\n\n"
                                                  << QByteArray("NRQ^Zip~A\r\n\r\n~Acme~~2\xA8");
    QTest::newRow("CR LF typed as LF is")
        << "Zip"
        << "A\r\nB" << QByteArray("NRQ^Zip~A\r\nB\r\n~Acme~~2\xA8");
    // No text means no line, so no CR LF is added.
    QTest::newRow("empty serial") << "Zip"
                                  << "" << QByteArray("NRQ^Zip~~Acme~~2\xA8");
    // Accented letters are stored as one Windows-1252 byte: U+00E9 becomes E9.
    QTest::newRow("code page text")
        << "Caf\u00E9"
        << "\u00C9t\u00E9" << QByteArray("NRQ^Caf\xE9~\xC9t\xE9\r\n~Acme~~2\xA8");
    QTest::newRow("a separator in the serial refused") << "Zip"
                                                       << "A\nB~C" << QByteArray();
    QTest::newRow("a character outside the code page refused") << "\u65E5"
                                                               << "A" << QByteArray();
}

void TestAddedEntries::dialogAndCommandLineStoreTheSame()
{
    QFETCH(QString, program);
    QFETCH(QString, serial);
    QFETCH(QByteArray, list);
    TempDir dir;

    // The dialog hands the entry to the window, which adds it and saves the list.
    FakePrompts prompts;
    // Declared before the dialog, as is shared, so both outlive it.
    EntryHandOver handOver;
    TForm3 shared;
    TForm3 dialog(handOver, prompts, &shared);
    dialog.setProgram(program);
    dialog.setSerial(serial);
    dialog.setCompany(QStringLiteral("Acme"));
    dialog.setVersion(QStringLiteral("2"));
    const bool handedOver = dialog.ReadFormInfo();
    QCOMPARE(handedOver, !list.isEmpty());
    QCOMPARE(prompts.texts(FakePrompts::Kind::Error).size(), list.isEmpty() ? 1 : 0);
    if (handedOver) {
        ListDocument doc(dir.path());
        // The identifier and the end byte alone make an empty list to add to.
        QVERIFY(openScanned(doc, dir.write("dialog.nrq", "NRQ\xA8")));
        EntryAppender(doc).AddEntry(handOver);
        ListSaver(doc).Save(dir.file("dialog.nrq"));
        QCOMPARE(TempDir::read(dir.file("dialog.nrq")), list);
    }

    QByteArray out;
    QByteArray err;
    QBuffer outBuffer(&out);
    QBuffer errBuffer(&err);
    outBuffer.open(QIODevice::WriteOnly);
    errBuffer.open(QIODevice::WriteOnly);
    // Here no list exists beforehand: add creates it, and a refusal must leave no file.
    const int status =
        NumiraCli::run({"numira-cli", "add", dir.file("cli.nrq"), "--program", program, "--serial",
                        serial, "--company", "Acme", "--version", "2"},
                       outBuffer, errBuffer);
    QCOMPARE(status, list.isEmpty() ? int(NumiraCli::Failed) : int(NumiraCli::Done));
    QCOMPARE(QFile::exists(dir.file("cli.nrq")), !list.isEmpty());
    if (!list.isEmpty())
        QCOMPARE(TempDir::read(dir.file("cli.nrq")), list);
}

QTEST_MAIN(TestAddedEntries)
#include "tst_addedentries.moc"

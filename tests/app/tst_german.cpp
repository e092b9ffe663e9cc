/*
 * Checks the German texts of the main window, the add dialog, error messages, the search count and
 * shortcut names. The locale and translation are set up once for the whole run, and each test then
 * builds its own window or dialog, so its texts are made with the translation already in place.
 * Tests that need a list write a small one through the fixture, and answers or errors that would
 * need a user pass through the fake prompts.
 */
#include "app/AppTranslation.h"
#include "dialogs/TForm3.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// The window in German, with the translation installed as the program installs it.
class TestGerman : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowSpeaksGerman_data();
    void windowSpeaksGerman();
    void addDialogSpeaksGerman_data();
    void addDialogSpeaksGerman();
    void messageInGerman();
    void coreMessageInGerman();
    void searchCount_data();
    void searchCount();
    void shortcutsInGerman();
};

// Qt Test runs this before the first test function, and if a check fails here, none of the others
// runs. The default locale is set ahead of the install call, so that it is already German while
// the translation is being installed.
void TestGerman::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(AppTranslation::install(*QCoreApplication::instance()));
}

void TestGerman::windowSpeaksGerman_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("New") << "btnNew"
                         << "Neu";
    QTest::newRow("Add") << "btnAdd"
                         << "Hinzufügen";
    QTest::newRow("Search") << "btnSearch"
                            << "Suchen";
    QTest::newRow("About label") << "Label4"
                                 << "Copyright © Quarvel AB";
    QTest::newRow("entry panel") << "BitBtnApply"
                                 << "Übernehmen";
    QTest::newRow("find panel") << "Label3"
                                << "Suchen:";
}

void TestGerman::windowSpeaksGerman()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    WindowFixture f;
    // No wait for the window to be on screen is needed: text() gives a label's or button's text
    // even while its panel is hidden.
    f.start();
    QWidget* w = f.child<QWidget>(qPrintable(name));
    // Stays empty if the widget is neither a button nor a label, and the comparison then fails, as
    // no row expects an empty text.
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        shown = button->text();
    else if (auto* label = qobject_cast<QLabel*>(w))
        shown = label->text();
    QCOMPARE(shown, text);
}

void TestGerman::addDialogSpeaksGerman_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("program") << "LabelProgram"
                             << "Programm:";
    QTest::newRow("company") << "LabelCompany"
                             << "Firma:";
    QTest::newRow("OS") << "LabelOS"
                        << "Betriebssystem:";
    QTest::newRow("Bounce") << "BitBtnBounce"
                            << "Weiter";
    QTest::newRow("Cancel") << "BitBtnCancel"
                            << "Abbrechen";
}

void TestGerman::addDialogSpeaksGerman()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    FakePrompts prompts;
    EntryHandOver handOver;
    TForm3 shared;
    // Declared last, so it is destroyed first: the prompts, hand-over and shared form it was given
    // outlive it.
    TForm3 dialog(handOver, prompts, &shared);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Programm und Seriennummer hinzufügen"));
    QWidget* w = dialog.findChild<QWidget*>(name);
    QVERIFY(w);
    // A row may name only a label or a push button, as the text is read through one of these two
    // casts.
    const QString shown = qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                   : qobject_cast<QPushButton*>(w)->text();
    QCOMPARE(shown, text);
}

// The ^ sits in the company field alone, so the one expected message must name that field by its
// German label, Firma. Comparing the whole list also shows that no second error is raised.
void TestGerman::messageInGerman()
{
    FakePrompts prompts;
    EntryHandOver handOver;
    TForm3 shared;
    TForm3 dialog(handOver, prompts, &shared);
    dialog.setProgram(QStringLiteral("Zip"));
    dialog.setCompany(QStringLiteral("A^B"));
    dialog.BitBtnOKClick();
    QCOMPARE(prompts.texts(FakePrompts::Kind::Error),
             QStringList{QStringLiteral("Das Zeichen \u201E^\u201C kann nicht in einer Listendatei "
                                        "gespeichert werden. Bitte ändern Sie das Feld Firma.")});
}

// A reason given by the core reaches the user in German too.
void TestGerman::coreMessageInGerman()
{
    WindowFixture f;
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^a~s~c~o~v\xA8")});
    // A regular file cannot hold a folder, so nothing can be created under it.
    f.prompts.saveFiles.enqueue(f.listFile("plain", "x") + QStringLiteral("/new.nrq"));
    QVERIFY(!w.btnSaveAsClick());
    const QStringList errors = f.prompts.texts(FakePrompts::Kind::Error);
    // Checked before errors[0] is read, which needs at least one element.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QStringLiteral("Die neue Listendatei kann nicht angelegt werden")),
             qPrintable(errors[0]));
    QVERIFY2(errors[0].contains(QStringLiteral("Datei: ")), qPrintable(errors[0]));
}

// Covers both German forms: 1 takes the singular, while 0 and 2 take the plural.
void TestGerman::searchCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::newRow("one") << "gam"
                         << "1 passender Eintrag gefunden";
    QTest::newRow("two") << "zip"
                         << "2 passende Einträge gefunden";
    QTest::newRow("none") << "xyz"
                          << "0 passende Einträge gefunden";
}

void TestGerman::searchCount()
{
    QFETCH(QString, text);
    QFETCH(QString, status);
    WindowFixture f;
    // Of the three names, "gam" finds only gamma, while "zip" finds zip and also WinZip, so the
    // row for two relies on a match inside the name that ignores case.
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^WinZip~w^zip~z^gamma~g\xA8")});
    w.btnSearchClick();
    f.child<QComboBox>("ComboBox1")->setEditText(text);
    QTest::keyClick(f.child<QComboBox>("ComboBox1"), Qt::Key_Return);
    QCOMPARE(w.statusText(), status);
}

// Qt's own translation names the keys as a German keyboard does.
void TestGerman::shortcutsInGerman()
{
    WindowFixture f;
    f.start();
    const auto* quit = f.child<QAction>("QuitAction");
    QCOMPARE(quit->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+Q"));
    // An action's text may carry its shortcut after a tab, which menus show in a column of its
    // own; here that part must be German too.
    const QString apply = f.child<QAction>("ApplyAction")->text();
    QVERIFY2(apply.contains(QStringLiteral("\tStrg+")), qPrintable(apply));
}

QTEST_MAIN(TestGerman)
#include "tst_german.moc"

/*
 * Runs a search in the main window under a French default locale and compares the count in the
 * status line: singular for 1, plural for 0 and 2.
 */
#include "app/AppTranslation.h"
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QtTest>

// Counts read as English does, "1 item", "2 items", under a language the program has no
// translation for, with the translations installed as the program installs them.
class TestEnglishCounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void searchCount_data();
    void searchCount();
};

void TestEnglishCounts::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Comes after the default locale is set, and is expected to report false for French.
    QVERIFY(!AppTranslation::install(*QCoreApplication::instance()));
}

void TestEnglishCounts::searchCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::newRow("one") << "gam"
                         << "Found 1 matching item";
    QTest::newRow("two") << "zip"
                         << "Found 2 matching items";
    QTest::newRow("none") << "xyz"
                          << "Found 0 matching items";
}

void TestEnglishCounts::searchCount()
{
    QFETCH(QString, text);
    QFETCH(QString, status);
    WindowFixture f;
    // Case does not matter in the search: "zip" finds both WinZip and zip, while "gam" finds gamma
    // alone.
    TForm1& w = f.start({f.listFile("l.nrq", "NRQ^WinZip~w^zip~z^gamma~g\xA8")});
    w.btnSearchClick();
    f.child<QComboBox>("ComboBox1")->setEditText(text);
    // Return starts the search for the text just set.
    QTest::keyClick(f.child<QComboBox>("ComboBox1"), Qt::Key_Return);
    QCOMPARE(w.statusText(), status);
}

QTEST_MAIN(TestEnglishCounts)
#include "tst_englishcounts.moc"

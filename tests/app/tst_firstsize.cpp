#include "app/MainToolBar.h"
#include "app/UserGuideWindow.h"
#include "support/LayoutChecks.h"
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {
// The language of a test row for the lifetime of the object.
class Language
{
public:
    explicit Language(const QString& translation)
    {
        if (!translation.isEmpty() && translator_.load(translation))
            QCoreApplication::installTranslator(&translator_);
    }
    ~Language() { QCoreApplication::removeTranslator(&translator_); }
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

private:
    QTranslator translator_;
};

// The window shown, with the real read-me beside the program.
TForm1& shownWithReadMe(WindowFixture& f)
{
    QFile source(QStringLiteral(NUMIRA_README_SOURCE));
    if (!source.open(QIODevice::ReadOnly))
        qFatal("no read-me at %s", NUMIRA_README_SOURCE);
    f.dir.write(QStringLiteral("prog/ReadMe.txt"), source.readAll());
    TForm1& w = f.start();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        qFatal("the window is not shown");
    return w;
}
} // namespace

// The window's first size shows the whole toolbar, the path box included; the About
// state and the user guide show every text whole, the read-me in lines of sixty
// characters at least: in English and in every language the program ships.
class TestFirstSize : public QObject
{
    Q_OBJECT
private slots:
    void toolbarFitsInEveryLanguage_data();
    void toolbarFitsInEveryLanguage();
    void aboutFitsInEveryLanguage_data() { toolbarFitsInEveryLanguage_data(); }
    void aboutFitsInEveryLanguage();
    void guideFitsInEveryLanguage_data() { toolbarFitsInEveryLanguage_data(); }
    void guideFitsInEveryLanguage();
};

void TestFirstSize::toolbarFitsInEveryLanguage_data()
{
    QTest::addColumn<QString>("translation");
    QTest::newRow("English") << QString();
    const QStringList shipped =
        QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("numira_*.qm")});
    QVERIFY(!shipped.isEmpty());
    for (const QString& file : shipped)
        QTest::newRow(qPrintable(file)) << QStringLiteral(":/i18n/") + file;
}

void TestFirstSize::toolbarFitsInEveryLanguage()
{
    QFETCH(QString, translation);
    QTranslator translator;
    if (!translation.isEmpty()) {
        QVERIFY(translator.load(translation));
        QCoreApplication::installTranslator(&translator);
    }
    WindowFixture f;
    TForm1& w = f.make();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* bar = f.child<MainToolBar>("ToolBar1");
    // No » button hides a command; every button and the path box are on the bar.
    for (QToolButton* button : bar->findChildren<QToolButton*>())
        if (button->objectName() == QLatin1String("qt_toolbarext_button"))
            QVERIFY(!button->isVisible());
    for (QAction* action : bar->actions()) {
        QWidget* item = bar->widgetForAction(action);
        if (item)
            QVERIFY2(item->isVisible() && bar->rect().contains(item->geometry()),
                     qPrintable(action->objectName() + action->iconText()));
    }
    auto* paths = f.child<QComboBox>("PathComboBox");
    QVERIFY(paths->width() >= paths->minimumWidth());
    QCoreApplication::removeTranslator(&translator);
}

void TestFirstSize::aboutFitsInEveryLanguage()
{
    QFETCH(QString, translation);
    Language language(translation);
    WindowFixture f;
    TForm1& w = shownWithReadMe(f);
    w.ShowAbout();
    settleLayout(&w);
    expectNoFaults(cutTexts(f.child<QWidget>("AboutPanel")));
    expectNoFaults(cutTexts(f.child<QWidget>("PanelProgram")));
    expectNoFaults(cutTexts(f.child<QWidget>("ToolBar1")));
    auto* memo = f.child<QPlainTextEdit>("MemoSerial");
    QVERIFY(!memo->toPlainText().isEmpty());
    const int sixty = memo->fontMetrics().horizontalAdvance(QString(60, u'n'));
    QVERIFY2(memo->viewport()->width() >= sixty,
             qPrintable(QStringLiteral("%1 < %2").arg(memo->viewport()->width()).arg(sixty)));
    // Lines wrap between words, and nothing runs off sideways.
    QCOMPARE(memo->wordWrapMode(), QTextOption::WordWrap);
    QCOMPARE(memo->horizontalScrollBar()->maximum(), 0);
    // The list beside stays readable, and nothing is squeezed below its minimum.
    QVERIFY(f.list()->width() >= f.list()->fontMetrics().averageCharWidth() * 15);
    QVERIFY(w.width() >= w.minimumSizeHint().width());
    // Hidden again, the entry panel's own controls are back whole.
    w.HideAbout();
    settleLayout(&w);
    expectNoFaults(cutTexts(f.child<QWidget>("PanelProgram")));
    QVERIFY(f.child<QWidget>("CopySerial")->isVisible());
}

void TestFirstSize::guideFitsInEveryLanguage()
{
    QFETCH(QString, translation);
    Language language(translation);
    WindowFixture f;
    TForm1& w = shownWithReadMe(f);
    w.showUserGuide();
    UserGuideWindow* guide = w.userGuide();
    QVERIFY(guide);
    QVERIFY(QTest::qWaitForWindowExposed(guide));
    settleLayout(guide);
    expectNoFaults(cutTexts(guide));
    QVERIFY(guide->width() >= guide->minimumSizeHint().width());
    QTextBrowser* text = guide->text();
    QVERIFY(text->viewport()->width() >= text->fontMetrics().horizontalAdvance(QString(60, u'n')));
    // The tables fit the window's width: nothing is cut off or scrolled to sideways.
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestFirstSize)
#include "tst_firstsize.moc"

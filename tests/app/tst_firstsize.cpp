#include "app/MainToolBar.h"
#include "support/WindowFixture.h"

#include <QComboBox>
#include <QDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

// The window's first size shows the whole toolbar, the path box included, in English
// and in every language the program ships.
class TestFirstSize : public QObject
{
    Q_OBJECT
private slots:
    void toolbarFitsInEveryLanguage_data();
    void toolbarFitsInEveryLanguage();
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

QTEST_MAIN(TestFirstSize)
#include "tst_firstsize.moc"

#include "support/WindowFixture.h"
#include "ui/ThemeIcon.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

// The window takes the desktop icon theme's pictures, and our own where the theme has
// none: every command shows one, with a theme or without.
class TestThemeIcons : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void themePicturesComeFirst();
    void everyCommandShowsAPicture_data();
    void everyCommandShowsAPicture();

private:
    TempDir themes_;
    QString oldTheme_;
    QStringList oldPaths_;
};

namespace {
const QColor ThemeColour(0xC0, 0x10, 0xC0);

// A theme of one picture, document-open, in a colour no picture of ours has.
void writeTheme(TempDir& dir)
{
    QDir().mkpath(dir.file(QStringLiteral("test-theme/16x16/actions")));
    dir.write(QStringLiteral("test-theme/index.theme"),
              "[Icon Theme]\nName=Test\nDirectories=16x16/actions\n\n"
              "[16x16/actions]\nSize=16\nType=Fixed\nContext=Actions\n");
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(ThemeColour);
    QVERIFY(picture.save(dir.file(QStringLiteral("test-theme/16x16/actions/document-open.png"))));
}

QColor centre(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// Every command of the window a user sees: the toolbar's, the menus' and the entry
// panel's buttons.
QList<QPair<QString, QIcon>> commands(TForm1& w)
{
    QList<QPair<QString, QIcon>> out;
    for (QAction* a : w.findChild<QToolBar*>(QStringLiteral("ToolBar1"))->actions())
        if (!a->isSeparator() && !a->text().isEmpty())
            out.append({a->objectName(), a->icon()});
    for (const char* name : {"EditMenu", "FileMenu", "HelpMenu"})
        for (QAction* a : w.findChild<QMenu*>(QString::fromLatin1(name))->actions())
            if (!a->isSeparator() && !a->menu())
                out.append({a->objectName(), a->icon()});
    for (const char* name : {"BitBtnUndo", "BitBtnApply", "CopySerial"})
        out.append({QString::fromLatin1(name),
                    w.findChild<QPushButton*>(QString::fromLatin1(name))->icon()});
    return out;
}
} // namespace

void TestThemeIcons::init()
{
    oldTheme_ = QIcon::themeName();
    oldPaths_ = QIcon::themeSearchPaths();
    writeTheme(themes_);
    QIcon::setThemeSearchPaths({themes_.path()});
}

void TestThemeIcons::cleanup()
{
    QIcon::setThemeName(oldTheme_);
    QIcon::setThemeSearchPaths(oldPaths_);
}

void TestThemeIcons::themePicturesComeFirst()
{
    QIcon::setThemeName(QStringLiteral("test-theme"));
    QCOMPARE(centre(ThemeIcon::icon(QStringLiteral("document-open"))), ThemeColour);
    // The theme has no list-add: ours, drawn.
    const QIcon own = ThemeIcon::icon(QStringLiteral("list-add"));
    QVERIFY(ThemeIcon::hasOwn(QStringLiteral("list-add")));
    QVERIFY(!own.pixmap(16, 16).isNull());
    QVERIFY(centre(own).alpha() > 0);
    QVERIFY(centre(own) != ThemeColour);
    // Scalable: as sharp at 64 pixels as at 16, not a small picture blown up.
    QCOMPARE(own.pixmap(64, 64).size(), QSize(64, 64));
    // A name neither the theme nor we have gives what the caller falls back to.
    QVERIFY(ThemeIcon::icon(QStringLiteral("no-such-picture")).isNull());
    const QIcon fallback(ThemeIcon::icon(QStringLiteral("list-add")));
    QCOMPARE(ThemeIcon::icon(QStringLiteral("no-such-picture"), fallback).cacheKey(),
             fallback.cacheKey());
}

void TestThemeIcons::everyCommandShowsAPicture_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("no theme") << QString();
    QTest::newRow("a theme with one picture") << QStringLiteral("test-theme");
}

void TestThemeIcons::everyCommandShowsAPicture()
{
    QFETCH(QString, theme);
    QIcon::setThemeName(theme);
    WindowFixture f;
    TForm1& w = f.start();
    bool themed = false;
    for (const auto& [name, icon] : commands(w)) {
        QVERIFY2(!icon.isNull() && !icon.pixmap(22, 22).isNull(), qPrintable(name));
        themed = themed || centre(icon) == ThemeColour;
    }
    QCOMPARE(themed, !theme.isEmpty());
}

QTEST_MAIN(TestThemeIcons)
#include "tst_themeicons.moc"

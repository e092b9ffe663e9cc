#include "app/ListController.h"
#include "app/MainMenu.h"
#include "support/LayoutChecks.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QBackingStore>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QtTest>
#include <qpa/qplatformbackingstore.h>

// The room the list and its columns get: every column can be scrolled to, a column is
// sized to the rows on screen when first shown, Program takes what the others leave, the
// border to the panels is kept between runs; the rows' context menu; and the list painted
// while a list opens or is imported.
class TestListRoom : public QObject
{
    Q_OBJECT
private slots:
    void everyColumnCanBeScrolledTo();
    void keysMoveAcrossTheColumns();
    void columnIsSizedToTheRowsOnScreenOnce();
    void programTakesTheRoomLeft();
    void panelBorderIsKeptBetweenRuns();
    void rowMenuOnARightClick();
    void rowMenuFromTheKeyboard_data();
    void rowMenuFromTheKeyboard();
    void listIsPaintedWhileAListOpens_data();
    void listIsPaintedWhileAListOpens();
};

namespace {
const QByteArray Long("Astrolabe Star Navigation Suite for Professional Mariners");

// Six entries with long texts in every field, so that the five columns cannot fit the
// window's first size.
QByteArray wideList()
{
    QByteArray list("NRQ");
    for (int i = 0; i < 6; ++i)
        list += "^" + Long + " " + QByteArray::number(i) + "~SER-" + Long + "~Company of " + Long +
                "~Windows 95, 98, ME, NT 4.0 and 2000~" + QByteArray::number(i) +
                ".0 build 2024-06";
    return list + '\xA8';
}

void showAllColumns(TForm1& w)
{
    for (QAction* action : w.columnActions())
        action->setChecked(true);
}

TForm1& shownAtFirstSize(WindowFixture& f, const QByteArray& list)
{
    TForm1& w = f.start({f.listFile("l.nrq", list)});
    w.show();
    settleLayout(&w);
    return w;
}

// The section's place in the viewport as the user sees it.
QRect sectionOnScreen(EntryListView* view, int section)
{
    return QRect(view->header()->sectionViewportPosition(section), 0,
                 view->header()->sectionSize(section), 1);
}

QMenu* rowMenu(TForm1& w)
{
    return w.findChild<QMenu*>(QStringLiteral("RowMenu"));
}

QStringList actionNames(const QMenu* menu)
{
    QStringList names;
    for (QAction* a : menu->actions())
        names << (a->isSeparator() ? QStringLiteral("-")
                  : a->menu()      ? QStringLiteral("menu:") + a->menu()->objectName()
                                   : a->objectName());
    return names;
}
} // namespace

void TestListRoom::everyColumnCanBeScrolledTo()
{
    WindowFixture f;
    TForm1& w = shownAtFirstSize(f, wideList());
    showAllColumns(w);
    settleLayout(&w);
    EntryListView* view = f.list();
    QHeaderView* header = view->header();
    const int width = view->viewport()->width();
    QVERIFY2(header->length() > width, "the columns fit; the test needs them not to");
    QVERIFY(view->horizontalScrollBar()->isVisible());
    for (int section = 0; section < header->count(); ++section) {
        QVERIFY(!header->isSectionHidden(section));
        QVERIFY2(header->sectionSize(section) <= width, qPrintable(QString::number(section)));
        view->scrollTo(view->model()->index(2, section));
        QVERIFY2(view->viewport()->rect().contains(sectionOnScreen(view, section)),
                 qPrintable(QString::number(section)));
        // The cells are drawn where the header shows their column.
        QCOMPARE(view->visualRect(view->model()->index(2, section)).left(),
                 header->sectionViewportPosition(section));
    }
    // The scroll bar's ends show the first and the last column.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    const int last = header->logicalIndex(header->count() - 1);
    QCOMPARE(header->sectionViewportPosition(last) + header->sectionSize(last), width);
    view->horizontalScrollBar()->setValue(0);
    QCOMPARE(header->sectionViewportPosition(0), 0);
}

void TestListRoom::keysMoveAcrossTheColumns()
{
    WindowFixture f;
    TForm1& w = shownAtFirstSize(f, wideList());
    showAllColumns(w);
    w.columnActions()[1]->setChecked(false); // OS: hidden columns are passed over
    EntryListView* view = f.list();
    view->setFocus();
    f.click(0);
    QHeaderView* header = view->header();
    QStringList reached;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(view, Qt::Key_Right);
        const int section = view->currentIndex().column();
        reached << view->model()->headerData(section, Qt::Horizontal).toString();
        QVERIFY(view->viewport()->rect().contains(sectionOnScreen(view, section)));
    }
    // The last shown column stays; the row stays selected and shown.
    QCOMPARE(reached, (QStringList{"Company", "Version", "Serial", "Serial"}));
    QCOMPARE(view->currentIndex().row(), 0);
    QCOMPARE(w.shownEntry(), f.form->document().entryList().entryAt(0));
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(view->currentIndex().column(), 0);
    QCOMPARE(header->sectionViewportPosition(0), 0);
}

void TestListRoom::columnIsSizedToTheRowsOnScreenOnce()
{
    // The rows on screen have short companies; one far below has a long one.
    QByteArray list("NRQ");
    for (int i = 0; i < 400; ++i)
        list += "^name " + QByteArray::number(1000 + i) + "~s~" +
                (i == 300 ? "Harbour Charts and Tide Tables Ltd"
                 : i == 3 ? "Harbour Charts Limited"
                          : "Acme");
    list += '\xA8';
    WindowFixture f;
    TForm1& w = shownAtFirstSize(f, list);
    EntryListView* view = f.list();
    QHeaderView* header = view->header();
    w.columnActions()[0]->setChecked(true); // Company
    const QModelIndex wide = view->model()->index(3, 1);
    QCOMPARE(wide.data().toString(), QStringLiteral("Harbour Charts Limited"));
    QStyleOptionViewItem option;
    option.initFrom(view);
    const int needed = view->itemDelegateForIndex(wide)->sizeHint(option, wide).width();
    QVERIFY(header->sectionSize(1) >= needed);
    QVERIFY(header->sectionSize(1) >= header->sectionSizeHint(1));
    // Not read for the width, though it would fit the widest a column is made.
    const QModelIndex far = view->model()->index(300, 1);
    const int farWidth = view->itemDelegateForIndex(far)->sizeHint(option, far).width();
    QVERIFY(farWidth < view->fontMetrics().averageCharWidth() * 40);
    QVERIFY(header->sectionSize(1) < farWidth);
    // Once sized it keeps the user's width, hidden and shown again too.
    header->resizeSection(1, 61);
    w.columnActions()[0]->setChecked(false);
    w.columnActions()[0]->setChecked(true);
    QCOMPARE(header->sectionSize(1), 61);
    // A double click on its border sizes it to the rows on screen again.
    emit header->sectionHandleDoubleClicked(1);
    QVERIFY(header->sectionSize(1) >= needed);
}

void TestListRoom::programTakesTheRoomLeft()
{
    WindowFixture f;
    TForm1& w = shownAtFirstSize(f, wideList());
    EntryListView* view = f.list();
    QHeaderView* header = view->header();
    // Alone, Program spans the list.
    QCOMPARE(header->sectionSize(0), view->viewport()->width());
    w.columnActions()[0]->setChecked(true); // Company
    settleLayout(&w);
    const int company = header->sectionSize(1);
    const int program = header->sectionSize(0);
    QCOMPARE(header->length(), std::max(view->viewport()->width(), header->length()));
    w.resize(w.width() + 300, w.height());
    settleLayout(&w);
    QCOMPARE(header->sectionSize(1), company);
    QCOMPARE(header->sectionSize(0), std::max(program, view->viewport()->width() - company));
    QCOMPARE(header->length(), view->viewport()->width());
    QVERIFY(!view->horizontalScrollBar()->isVisible());
    w.resize(w.width() - 300, w.height());
    settleLayout(&w);
    QCOMPARE(header->sectionSize(0), program);
}

void TestListRoom::panelBorderIsKeptBetweenRuns()
{
    WindowFixture f;
    int panels = 0;
    {
        TForm1& w = shownAtFirstSize(f, wideList());
        auto* splitter = f.child<QSplitter>("Splitter1");
        const QList<int> first = splitter->sizes();
        panels = first[1] + 90;
        splitter->setSizes({first[0] - 90, panels});
        QCOMPARE(splitter->sizes()[1], panels);
        // About widens the panels only while it is shown; the border comes back.
        w.ShowAbout();
        settleLayout(&w);
        QCOMPARE(w.panelWidth(), panels);
        w.HideAbout();
        settleLayout(&w);
        QCOMPARE(splitter->sizes()[1], panels);
        w.close();
        f.form.reset();
    }
    QFile ini(f.programDir() + QStringLiteral("/Numira.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("PanelWidth=" + QByteArray::number(panels)));
    TForm1& w = shownAtFirstSize(f, wideList());
    auto* splitter = f.child<QSplitter>("Splitter1");
    QCOMPARE(splitter->sizes()[1], panels);
    // The list takes what the window gains.
    const int list = splitter->sizes()[0];
    w.resize(w.width() + 200, w.height());
    settleLayout(&w);
    QCOMPARE(splitter->sizes()[1], panels);
    QCOMPARE(splitter->sizes()[0], list + 200);
}

void TestListRoom::rowMenuOnARightClick()
{
    WindowFixture f;
    TForm1& w = shownAtFirstSize(f, wideList());
    EntryListView* view = f.list();
    QMenu* menu = rowMenu(w);
    QVERIFY(menu);
    QCOMPARE(actionNames(menu), (QStringList{"CopySerialAction", "RenameAction", "DeleteAction",
                                             "-", "btnAdd", "-", "menu:RowColumnsMenu"}));
    // The same column choices as the View menu's.
    const QList<QAction*> columns = menu->actions().last()->menu()->actions();
    QCOMPARE(columns, w.columnActions());

    const QPoint at = view->visualRect(view->model()->index(2, 0)).center();
    QTest::mousePress(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    QTRY_VERIFY(menu->isVisible());
    // The row clicked is the one shown, and the commands act on it.
    const EntryId clicked = f.form->document().entryList().entryAt(2);
    QCOMPARE(w.shownEntry(), clicked);
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    const int rows = view->model()->rowCount();
    menu->hide();
    f.child<MainMenu>("MainMenu")->deleteAction()->trigger();
    QCOMPARE(view->model()->rowCount(), rows - 1);

    // In the results, the entry list's own commands are off.
    w.btnSearchClick();
    f.child<QComboBox>("ComboBox1")->setEditText(QStringLiteral("Astrolabe"));
    w.SpeedButton1Click();
    EntryListView* results = f.child<EntryListView>("ListView2");
    f.selectRows({0}, "ListView2");
    QContextMenuEvent onResult(QContextMenuEvent::Mouse, QPoint(5, 5),
                               results->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(results->viewport(), &onResult);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!f.child<MainMenu>("MainMenu")->deleteAction()->isEnabled());
    QVERIFY(!f.child<MainMenu>("MainMenu")->renameAction()->isEnabled());
    QVERIFY(f.child<MainMenu>("MainMenu")->copySerialAction()->isEnabled());
    menu->hide();
}

void TestListRoom::rowMenuFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
}

void TestListRoom::rowMenuFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowFixture f;
    TForm1& w = shownAtFirstSize(f, wideList());
    EntryListView* view = f.list();
    view->setFocus();
    f.click(3);
    QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu* menu = rowMenu(w);
    QTRY_VERIFY(menu->isVisible());
    // It opens at the current row, not wherever the mouse is.
    const QRect row = view->visualRect(view->currentIndex());
    const QPoint opened = view->viewport()->mapFromGlobal(menu->pos());
    QVERIFY2(opened.y() >= row.top() && opened.y() <= row.bottom() + 1,
             qPrintable(QStringLiteral("%1 not at row %2..%3")
                            .arg(opened.y())
                            .arg(row.top())
                            .arg(row.bottom())));
    // A platform that makes a menu event of the Menu key sends the key after it: one menu.
    menu->hide();
    QContextMenuEvent fromKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              view->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(view, &fromKey);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    QTest::keyClick(view, Qt::Key_Menu);
    QVERIFY(!menu->isVisible());
}

void TestListRoom::listIsPaintedWhileAListOpens_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("open") << false;
    QTest::newRow("import") << true;
}

void TestListRoom::listIsPaintedWhileAListOpens()
{
    QFETCH(bool, import);
    WindowFixture f;
    TForm1& w = shownAtFirstSize(f, wideList());
    showAllColumns(w);
    const QString other = f.listFile("other.nrq", wideList());
    EntryListView* view = f.list();
    // The window manager resizes the window while the list is read; the list's pane must
    // be drawn anew then, not left unpainted (black) until the rows are there.
    struct PaintCounter : QObject
    {
        int paints = 0;
        TForm1* form = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && form->isBusy())
                ++paints;
            return false;
        }
    } counter;
    counter.form = &w;
    view->viewport()->installEventFilter(&counter);
    QImage during;
    bool resized = false;
    connect(&w.controller(), &ListController::statusChanged, this, [&](const QString& status) {
        if (resized || !w.isBusy() || !status.contains(QStringLiteral("entries from list")))
            return;
        resized = true;
        w.resize(w.width() + 40, w.height() + 20);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // What is on screen: the window's own frame, not a fresh rendering of it.
        const QImage frame = w.backingStore()->handle()->toImage();
        during =
            frame.copy(QRect(view->viewport()->mapTo(&w, QPoint(0, 0)) * frame.devicePixelRatio(),
                             view->viewport()->size() * frame.devicePixelRatio()));
    });
    if (import) {
        f.prompts.openFiles.enqueue(other);
        f.prompts.selectedFilters.enqueue(QString());
        w.btnImportClick();
    } else {
        QVERIFY(w.OpenList(other));
    }
    QVERIFY(resized);
    QVERIFY(counter.paints > 0);
    // What it shows meanwhile is the list's empty background, no rows half read.
    const QColor base = view->palette().color(QPalette::Base);
    QVERIFY(!during.isNull());
    QCOMPARE(during.pixelColor(during.width() / 2, during.height() / 2), base);
    QCOMPARE(during.pixelColor(4, 4), base);
    // Afterwards the rows are there.
    QTRY_VERIFY(view->model()->rowCount() > 0);
}

QTEST_MAIN(TestListRoom)
#include "tst_listroom.moc"

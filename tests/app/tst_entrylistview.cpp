/*
 * Tests the list view on a million rows: finding rows by position, selecting by mouse, moving by
 * key, clicking the header and following added rows. A model that makes its texts on request feeds
 * the view, so the size costs no memory. Each data row gets a new model and a shown view, since
 * the checks compare real on-screen geometry. Mouse events go to the viewport, whose coordinates
 * visualRect() and indexAt() share.
 */
#include "app/EntryListView.h"

#include <QAbstractListModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Rows "row N", as many as asked for, without storing any of them.
class CountingModel : public QAbstractListModel
{
public:
    explicit CountingModel(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("row %1").arg(index.row());
    }
    QVariant headerData(int, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("Program")) : QVariant();
    }
    void grow(int more)
    {
        // The last row given here is inclusive and the call must precede the change. Growing
        // 1000000 rows by 5 announces rows 1000000 to 1000004. A count below 1 would announce an
        // invalid range.
        beginInsertRows({}, rows_, rows_ + more - 1);
        rows_ += more;
        endInsertRows();
    }

private:
    int rows_;
};
} // namespace

class TestEntryListView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowOnScreenIsFoundAgain_data();
    void rowOnScreenIsFoundAgain();
    void clicksSelectRows();
    void keysMoveTheCurrentRow_data();
    void keysMoveTheCurrentRow();
    void headerClickReportsItsSection();
    void addedRowsCanBeReached();

private:
    static constexpr int Rows = 1000000;
    CountingModel* model_ = nullptr;
    EntryListView* view_ = nullptr;
};

void TestEntryListView::init()
{
    model_ = new CountingModel(Rows);
    view_ = new EntryListView;
    // The Shift and Ctrl clicks need this mode to extend the selection and to add to it.
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setModel(model_);
    view_->resize(300, 400);
    view_->show();
    // Positions and sizes are dependable only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(view_));
    view_->setFocus();
}

void TestEntryListView::cleanup()
{
    // setModel() does not take ownership, so both are deleted here, the view first because it
    // refers to the model.
    delete view_;
    delete model_;
}

void TestEntryListView::rowOnScreenIsFoundAgain_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("first") << 0;
    QTest::newRow("second") << 1;
    QTest::newRow("middle of a million") << Rows / 2 + 7;
    QTest::newRow("last") << Rows - 1;
}

void TestEntryListView::rowOnScreenIsFoundAgain()
{
    QFETCH(int, row);
    const QModelIndex index = model_->index(row, 0);
    view_->scrollTo(index);
    const QRect rect = view_->visualRect(index);
    QVERIFY(view_->viewport()->rect().contains(rect));
    QCOMPARE(rect.width(), view_->viewport()->width());
    QCOMPARE(view_->indexAt(rect.center()), index);
    // The top and bottom pixel lines still belong to the row. An error of one pixel in the row
    // arithmetic would give a neighbour here while the centre still passed.
    QCOMPARE(view_->indexAt(rect.topLeft()), index);
    QCOMPARE(view_->indexAt(rect.bottomLeft()), index);
}

void TestEntryListView::clicksSelectRows()
{
    // With row 700000 at the top, the rows clicked below, 700001 to 700006, are on screen, so
    // their rectangles give points inside the viewport.
    view_->scrollTo(model_->index(700000, 0), QAbstractItemView::PositionAtTop);
    const auto click = [this](int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, modifiers,
                          view_->visualRect(model_->index(row, 0)).center());
    };
    click(700003);
    QCOMPARE(view_->currentIndex().row(), 700003);
    QCOMPARE(view_->selectionModel()->selectedRows(), QModelIndexList{model_->index(700003, 0)});
    click(700006, Qt::ShiftModifier);
    // Shift selects from the row clicked before, 700003, through 700006, which makes 4 rows. The
    // Ctrl click then adds 700001 without dropping them, which makes 5.
    QCOMPARE(view_->selectionModel()->selectedRows().size(), 4);
    click(700001, Qt::ControlModifier);
    QCOMPARE(view_->selectionModel()->selectedRows().size(), 5);
    QVERIFY(view_->selectionModel()->isRowSelected(700001, {}));
}

void TestEntryListView::keysMoveTheCurrentRow_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected"); // -1: one page on, whatever a page is
    QTest::newRow("down") << 10 << int(Qt::Key_Down) << 11;
    QTest::newRow("up") << 10 << int(Qt::Key_Up) << 9;
    QTest::newRow("up at the top stays") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down at the bottom stays") << Rows - 1 << int(Qt::Key_Down) << Rows - 1;
    QTest::newRow("end") << 10 << int(Qt::Key_End) << Rows - 1;
    QTest::newRow("home") << Rows - 5 << int(Qt::Key_Home) << 0;
    QTest::newRow("page down") << 10 << int(Qt::Key_PageDown) << -1;
}

void TestEntryListView::keysMoveTheCurrentRow()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    view_->setCurrentIndex(model_->index(start, 0));
    QTest::keyClick(view_, Qt::Key(key));
    const int row = view_->currentIndex().row();
    if (expected < 0) {
        // The division drops a row that is partly visible at the bottom. If 19 whole rows fit,
        // Page Down from row 10 must end on row 29.
        const int rowsOnScreen =
            view_->viewport()->height() / view_->visualRect(model_->index(start, 0)).height();
        QCOMPARE(row, start + rowsOnScreen);
    } else {
        QCOMPARE(row, expected);
    }
    // The current row is always brought on screen.
    QVERIFY(view_->viewport()->rect().contains(view_->visualRect(view_->currentIndex())));
    // A key without modifiers moves the selection along with the current row, so the starting row
    // must no longer be selected.
    QCOMPARE(view_->selectionModel()->selectedRows(), QModelIndexList{view_->currentIndex()});
}

void TestEntryListView::headerClickReportsItsSection()
{
    QSignalSpy clicked(view_->header(), &QHeaderView::sectionClicked);
    QTest::mouseClick(view_->header()->viewport(), Qt::LeftButton, {},
                      QPoint(20, view_->header()->height() / 2));
    QCOMPARE(clicked.size(), 1);
    // The first argument of the first recorded signal is the section number.
    QCOMPARE(clicked.first().first().toInt(), 0);
    // The header sits above the rows, not over them.
    QVERIFY(view_->header()->geometry().bottom() < view_->viewport()->geometry().top());
}

void TestEntryListView::addedRowsCanBeReached()
{
    // The view is already laid out at this point, so it has to take in the new rows from the
    // model's signals.
    model_->grow(5);
    QTest::keyClick(view_, Qt::Key_End);
    QCOMPARE(view_->currentIndex().row(), Rows + 4);
    QVERIFY(view_->viewport()->rect().contains(view_->visualRect(view_->currentIndex())));
    // If the scroll range still ended at the old row count, the new last row, 1000004, could not
    // be scrolled to.
    QCOMPARE(view_->verticalScrollBar()->value(), view_->verticalScrollBar()->maximum());
}

QTEST_MAIN(TestEntryListView)
#include "tst_entrylistview.moc"

#pragma once

#include <QListView>

class QHeaderView;

// A flat list of rows under a header with clickable sections, made for lists of a
// million rows. Every row has the same height, so where a row stands on screen follows
// from its number alone: the view keeps nothing per row, and a change of the rows costs
// it no more than a repaint of what is visible. It is a list view to the rest of the
// program and to assistive tools, but lays out, paints and scrolls its rows itself;
// selection, editing in place and keyboard movement are those of every item view.
class EntryListView : public QListView
{
    Q_OBJECT
public:
    explicit EntryListView(QWidget* parent = nullptr);

    QHeaderView* header() const { return header_; }

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int rowCount() const;
    int rowHeight() const;
    int topRow() const;
    // Rows that fit the viewport whole, at least one.
    int pageRows() const;
    // The row at a height in the viewport; may lie outside the rows.
    int rowAtY(int y) const;
    void updateScrollBar();

    QHeaderView* header_ = nullptr;
    mutable int rowHeight_ = 0; // 0: to be measured
};

#pragma once

#include <QHeaderView>
#include <QListView>
#include <QTimer>

#include <vector>

// A flat list of rows under a header with clickable sections, made for lists of a
// million rows. Every row has the same height, so where a row stands on screen follows
// from its number alone: the view keeps nothing per row, and a change of the rows costs
// it no more than a repaint of what is visible. It is a list view to the rest of the
// program and to assistive tools, but lays out, paints and scrolls its rows itself;
// selection, editing in place and keyboard movement are those of every item view.
//
// Assistive tools read it as a table (EntryListAccessible): a header cell per column
// shown, then one cell per row and column; moving the current row reports that row's
// cell as focused, and so does the list taking the focus. While it has no rows it shows a hint
// instead, which tools read as the list's description, never as a row.
//
// The columns are the header's sections. When they are wider than the list it scrolls
// sideways; the first section (the name) takes the room the others leave, never less
// than the width it was given. A section is sized to its content the first time it is
// shown with rows, and on a double click on its border, measured on the rows on screen
// alone: a list of a million rows is never read through for a width.
//
// Letters typed in a row form a prefix (a pause longer than the keyboard input interval
// starts a new one); the next row whose name begins with it becomes current and
// selected and is scrolled to, and typedToRow tells whoever shows that row.
class EntryListView : public QListView
{
    Q_OBJECT
public:
    explicit EntryListView(QWidget* parent = nullptr);

    QHeaderView* header() const { return header_; }

    // The hint shown, centred, while the list has no rows.
    void setEmptyText(const QString& text);
    const QString& emptyText() const { return emptyText_; }
    // The empty text while the list has no rows, else nothing.
    QString shownHint() const;

    // While the rows are rebuilt (an open, an import), the list is drawn empty: the
    // window stays painted, and no cell is read from a list half written. Sections wait
    // to be sized to their content until it ends.
    void setRebuilding(bool rebuilding);
    bool rebuilding() const { return rebuilding_; }

    // The column the rows are sorted by and the order, for assistive tools: the header
    // describes it, and a change is told to them.
    void setSortOrder(int column, Qt::SortOrder order);

    // Shows a section; the first time, it is sized to the rows on screen (when there are
    // none yet, once they come).
    void showSection(int section);
    // A width chosen earlier (the settings): the section is not sized to its content.
    void setSectionWidth(int section, int width);
    // The width a section was given: by its content, the user or setSectionWidth. The
    // first section may be shown wider while it fills the room the others leave.
    int chosenSectionWidth(int section) const;
    // The widest cell of a column among the rows on screen.
    int sizeHintForColumn(int column) const override;

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    void doItemsLayout() override;
    void keyboardSearch(const QString& search) override;
    // Ends the typed prefix: the next letter starts a new one.
    void forgetTypedPrefix();
    const QString& typedPrefix() const { return typed_; }
    // Tells assistive tools which row has the focus, when the list has it: after rows
    // went or came back, the row they were told of may be gone.
    void reportFocusedRow();

signals:
    // A row was made current by typing its name's first letters.
    void typedToRow(const QModelIndex& index);
    // The rows' context menu is asked for, to open at `globalPos`: by a right click
    // (the row under it is selected first), the Menu key or Shift+F10 (at the current
    // row).
    void rowMenuRequested(const QPoint& globalPos);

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
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    void paintHint();
    // Tells assistive tools that the description changed when the list has become
    // empty or has stopped being empty.
    void noteEmptiness();
    // Makes the first row current, without selecting it, when no row is: a list read from
    // the keyboard starts at its first row.
    void ensureCurrentRow();
    int rowCount() const;
    int rowHeight() const;
    int topRow() const;
    // Rows that fit the viewport whole, at least one.
    int pageRows() const;
    // The row at a height in the viewport; may lie outside the rows.
    int rowAtY(int y) const;
    void updateScrollBar();
    // Where a menu asked for from the keyboard opens: below the current row's name.
    QPoint keyboardMenuPos() const;
    // The first section takes the room the others leave, at least its chosen width.
    void fillWithFirstSection();
    // Sizes the shown sections not sized yet, when there are rows to measure.
    void sizePendingSections();
    void sizeToContent(int section);
    void placeSection(int section, int width);
    void sectionResized(int section, int newSize);

    QHeaderView* header_ = nullptr;
    // By logical section: sized to its content or given a width already.
    std::vector<bool> sized_;
    int firstWidth_ = 0;   // the first section's chosen width; 0: none yet
    bool placing_ = false; // the view itself is sizing a section
    bool rebuilding_ = false;
    // The platform made a context menu of the Menu key, and its key press follows.
    bool menuKeyHandled_ = false;
    mutable int rowHeight_ = 0; // 0: to be measured
    QString emptyText_;
    bool wasEmpty_ = true;
    QMetaObject::Connection rowsRemoved_;
    QString typed_;
    QTimer typedPause_;
};

// The header of an EntryListView: a control of its own in the tab order. Space or
// Enter sorts by its current section as a click does; Left and Right choose the
// section when there are several.
class EntryListHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit EntryListHeader(QWidget* parent = nullptr);

    int focusedSection() const;
    // What a click on the focused section does.
    void pressFocusedSection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int focused_ = 0; // visual position
};

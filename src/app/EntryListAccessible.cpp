/*
 * Presents an EntryListView to assistive tools as a table of header cells and entry cells, and its
 * header widget as one control. After install() has registered makeInterface, Qt calls it for the
 * interface of a list or header; the list's interface makes its parts on demand and keeps their
 * ids in one hash until a model or column change, or its own end, drops them. A part holds just
 * its place, and the place is translated through sectionOf when used, because tools count shown
 * columns while the model counts sections. child(), indexOfChild() and childIndex() share one
 * numbering and must be changed together.
 */
#include "app/EntryListAccessible.h"

#include "app/EntryListView.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {
// A tool that asks for every selected cell of a million selected rows gets this many.
constexpr int MaxListedCells = 1000;

// Gives 0 without a view or a model, so a caller that checks a row against it also learns that
// there is a model to ask.
int rowsOf(const EntryListView* view)
{
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

// Tools are told of the columns on screen, in the order shown: a hidden column is not
// read out, and one moved with the mouse is read where it stands.
int columnsOf(const EntryListView* view)
{
    if (!view || !view->model())
        return 0;
    // Hidden sections still count in count(), so they are taken off here.
    const QHeaderView* header = view->header();
    return header->count() - header->hiddenSectionCount();
}

// The model's section of a column as tools count it; -1 past the last.
int sectionOf(const EntryListView* view, int column)
{
    const QHeaderView* header = view->header();
    // Walks the sections in screen order and lets `shown` advance on visible ones only. With
    // sections 2, 0, 1 on screen and 0 hidden, column 0 is section 2, column 1 is section 1 and
    // column 2 gives -1.
    for (int visual = 0, shown = 0; visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (header->isSectionHidden(section))
            continue;
        if (shown++ == column)
            return section;
    }
    return -1;
}

// The column as tools count it of a model's section; -1 while it is hidden.
int columnOf(const EntryListView* view, int section)
{
    const QHeaderView* header = view->header();
    // The range check also takes the -1 that focusedSection() gives for a header without sections.
    if (section < 0 || section >= header->count() || header->isSectionHidden(section))
        return -1;
    int column = 0;
    // The inverse of sectionOf: counts the visible sections to the left. With sections 2, 0, 1 on
    // screen and 0 hidden, section 1 stands at visual place 2 and has one visible section before
    // it, so it is column 1.
    for (int visual = 0; visual < header->visualIndex(section); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            ++column;
    return column;
}

// Takes the column as tools count it, not the model's section. The view and its model must exist:
// callers check isValid() or selectable() first.
QModelIndex indexOf(const EntryListView* view, int row, int column)
{
    return view->model()->index(row, sectionOf(view, column), view->rootIndex());
}

// The selected rows as first-last pairs, in order, overlaps merged.
std::vector<std::pair<int, int>> selectedRowRuns(const EntryListView* view)
{
    std::vector<std::pair<int, int>> runs;
    if (!view->selectionModel())
        return runs;
    // One row can be covered by several ranges, for example when its cells were selected apart, so
    // the ranges are gathered here and merged below. Ranges under another parent than the list's
    // root are not rows of this list.
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        if (range.isValid() && range.parent() == view->rootIndex())
            runs.emplace_back(range.top(), range.bottom());
    // Sorting by first row lets the merge compare each run with the last merged one alone.
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& run : runs) {
        // The + 1 also joins runs that merely touch. Runs 5-9, 0-3 and 4-6 sort to 0-3, 4-6, 5-9
        // and merge to 0-9. The max keeps the longer end when a run lies wholly inside the one
        // before it.
        if (!merged.empty() && run.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

// What a column's header says of the sort: how the rows are sorted when they are sorted by
// it, else how to sort by it.
QString sortStateOf(const QHeaderView* header, int section)
{
    if (section == header->sortIndicatorSection())
        return header->sortIndicatorOrder() == Qt::AscendingOrder
                   ? QCoreApplication::translate("EntryListHeader", "Sorted A to Z.")
                   : QCoreApplication::translate("EntryListHeader", "Sorted Z to A.");
    return QCoreApplication::translate("EntryListHeader", "Press Space to sort by this column.");
}

// Empty for section -1, which stands for a header without sections, and while the header has no
// model.
QString headingOf(const QHeaderView* header, int section)
{
    return header->model() && section >= 0
               ? header->model()->headerData(section, Qt::Horizontal).toString()
               : QString();
}

// The header widget: one control in the tab order, named after the section it would sort
// by (Left and Right move it); the table lists each section as a header cell, and the
// header reports the one it moves to as focused.
class HeaderAccessible : public QAccessibleWidget
{
public:
    explicit HeaderAccessible(EntryListHeader* header)
        : QAccessibleWidget(header, QAccessible::ColumnHeader)
    {
    }

    // The cast holds because makeInterface makes this class only for an object that qobject_cast
    // found to be an EntryListHeader.
    EntryListHeader* header() const { return static_cast<EntryListHeader*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // A name or description set on the widget itself wins; only an empty one is replaced by
        // the heading or sort state of the focused section. Both are read at each call, so they
        // follow Left and Right without being stored.
        if (t == QAccessible::Name && header()->accessibleName().isEmpty())
            return headingOf(header(), header()->focusedSection());
        if (t == QAccessible::Description && header()->accessibleDescription().isEmpty())
            return sortStateOf(header(), header()->focusedSection());
        return QAccessibleWidget::text(t);
    }

    // The sections are drawn, not widgets of their own; the table lists them.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        // Set focus has no branch in doAction; it is left to QAccessibleWidget, which handles it
        // for widgets.
        return {pressAction(), showMenuAction(), setFocusAction()};
    }
    void doAction(const QString& name) override
    {
        // Press takes the same way as the Space key, so it does nothing while the sections are not
        // clickable. The menu is asked for at the left edge of the focused section and the bottom
        // of the header; with no section, -1 is raised to 0.
        if (name == pressAction())
            header()->pressFocusedSection();
        else if (name == showMenuAction())
            emit header()->customContextMenuRequested(
                QPoint(header()->sectionViewportPosition(std::max(0, header()->focusedSection())),
                       header()->height()));
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // These names must match the keys that EntryListHeader::keyPressEvent answers to.
        if (name == pressAction())
            return {QStringLiteral("Space")};
        if (name == showMenuAction())
            return {QStringLiteral("Shift+F10")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

// A part of a list drawn by the list itself (a header section, a cell): no object of its
// own, a child of the list, with no children.
class ListPartAccessible : public QAccessibleInterface
{
public:
    explicit ListPartAccessible(EntryListView* view) : view_(view) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        // The window is the one the list reports, as a part has no widget to ask.
        const QAccessibleInterface* list = parent();
        return list ? list->window() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        // Asks Qt for the list's interface each time instead of keeping a pointer to it; null once
        // the view is gone.
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

    const EntryListView* view() const { return view_.data(); }

protected:
    // Clears itself when the view is destroyed, so a part that a tool still holds turns invalid
    // instead of reaching into a dead view.
    QPointer<EntryListView> view_;
};

// A section of the header: a header cell of the table.
class SectionAccessible : public ListPartAccessible, public QAccessibleActionInterface
{
public:
    // `column` is the place among the shown columns; section() looks up which model section stands
    // there at the moment.
    SectionAccessible(EntryListView* view, int column) : ListPartAccessible(view), column_(column)
    {
    }

    // Turns false when so many columns are hidden that this place no longer exists.
    bool isValid() const override { return view_ && sectionOf(view_.data(), column_) >= 0; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return headingOf(view_->header(), section());
        if (t == QAccessible::Description)
            return sortStateOf(view_->header(), section());
        return {};
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QHeaderView* header = view_->header();
        // The section's place is in the header viewport's coordinates, while tools expect screen
        // coordinates, hence the mapping below.
        const QRect r(header->sectionViewportPosition(section()), 0, header->sectionSize(section()),
                      header->height());
        return QRect(header->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invalid = !isValid();
        if (s.invalid)
            return s;
        const auto* header = static_cast<const EntryListHeader*>(view_->header());
        s.focusable = true;
        // The keyboard focus is held by the header widget as a whole; the cell of its focused
        // section reports it as its own.
        s.focused = header->hasFocus() && header->focusedSection() == section();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast is needed: the result travels as void*, so it must already point at the action
        // interface's part of the object and not at the object's start.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                 : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Sends the signal that a mouse click on the section sends; the header's focused section
        // stays where it is.
        if (name == pressAction() && isValid())
            emit view_->header()->sectionClicked(section());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int column() const { return column_; }

private:
    int section() const { return sectionOf(view_.data(), column_); }

    int column_;
};

// A cell stands for a row and a shown column, not for an entry: it keeps no QModelIndex but builds
// one at each use. Every method that reaches into the model therefore checks isValid() first, as
// rows or columns may have gone since the cell was made.
class CellAccessible : public ListPartAccessible,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface
{
public:
    CellAccessible(EntryListView* view, int row, int column)
        : ListPartAccessible(view), row_(row), column_(column)
    {
    }

    bool isValid() const override
    {
        // Only the upper bounds are checked; ListAccessible::cellAt refuses negative places before
        // it makes a cell.
        return view_ && row_ < rowsOf(view_) && column_ < columnsOf(view_);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return index().data(Qt::DisplayRole).toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(index());
        // An empty rectangle is returned as it is, since mapping it would give a cell without size
        // a place on the screen.
        if (r.isEmpty())
            return {};
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = view_->selectionMode() != QAbstractItemView::NoSelection;
        s.multiSelectable = view_->selectionMode() == QAbstractItemView::ExtendedSelection ||
                            view_->selectionMode() == QAbstractItemView::MultiSelection;
        s.selected = isSelected();
        s.focusable = true;
        // One cell at most has the focus: that of the current index, and only while the list
        // itself has the keyboard focus.
        s.focused = view_->hasFocus() && view_->currentIndex() == index();
        const QRect r = view_->visualRect(index());
        // A cell scrolled out of the viewport still exists and can be read; it is only marked as
        // not visible.
        s.invisible = !r.intersects(view_->viewport()->rect());
        s.offscreen = s.invisible;
        s.editable = (index().flags() & Qt::ItemIsEditable) != 0;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index());
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // The list numbers its header cells first, so the child with this column's number is the
        // heading. There is none to give while the header is hidden.
        const QAccessibleInterface* list = parent();
        if (!list || view_->header()->isHidden())
            return {};
        return {list->child(column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface
    QStringList actionNames() const override { return {toggleAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (!isValid() || !view_->selectionModel())
            return;
        // Moves the keyboard focus to the list and makes this cell current. setCurrentIndex also
        // changes the selection as the view's selection mode has it.
        if (name == setFocusAction()) {
            view_->setFocus(Qt::OtherFocusReason);
            view_->setCurrentIndex(index());
        } else if (name == toggleAction()) {
            // The Rows flag widens the one index to its whole row, which keeps the rule that rows
            // are selected whole.
            view_->selectionModel()->select(index(), QItemSelectionModel::Toggle |
                                                         QItemSelectionModel::Rows);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QModelIndex index() const { return indexOf(view_.data(), row_, column_); }

    int row_;
    int column_;
};

// The table itself. It makes header cells and entry cells when asked, registers them with Qt and
// finds them again by key, so a tool that asks twice for one place gets the same interface.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit ListAccessible(EntryListView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    // The parts have no QObject whose end would remove them from Qt's cache, so the list removes
    // them with itself.
    ~ListAccessible() override { forgetCells(); }

    EntryListView* view() const { return static_cast<EntryListView*>(widget()); }
    EntryListHeader* header() const { return static_cast<EntryListHeader*>(view()->header()); }

    // The header's sections first, one a column as shown, then the cells row by row.
    int childCount() const override
    {
        // The header cells count as one more row. A million rows of 4 columns make 1,000,001 * 4 =
        // 4,000,004 children; the product is taken in 64 bits and capped, because the interface
        // returns an int.
        const int columns = columnsOf(view());
        const qint64 cells = qint64(rowsOf(view()) + 1) * columns;
        return int(std::min<qint64>(cells, std::numeric_limits<int>::max()));
    }
    QAccessibleInterface* child(int index) const override
    {
        // The test for no columns must come before the division below.
        const int columns = columnsOf(view());
        if (index < 0 || columns == 0)
            return nullptr;
        if (index < columns)
            return headerCell(index);
        // Row 0 of the entries is the second group of children, hence the - 1. With 3 columns,
        // child 7 is row 7 / 3 - 1 = 1, column 7 % 3 = 1.
        return cellAt(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        // The header widget is not a child in the numbering; it is given the number of the header
        // cell it currently stands for, or 0 when there is none.
        if (child->object() == view()->header())
            return std::max(0, columnOf(view(), header()->focusedSection()));
        // A part of another list, or one whose place no longer exists, has no number here.
        if (const auto* section = dynamic_cast<const SectionAccessible*>(child))
            return section->view() == view() && section->isValid() ? section->column() : -1;
        const auto* cell = dynamic_cast<const CellAccessible*>(child);
        if (!cell || cell->view() != view() || !cell->isValid())
            return -1;
        // childIndex() takes a model section, so the cell's shown column is translated here and
        // translated back there.
        return EntryListAccessible::childIndex(*view(), cell->rowIndex(),
                                               sectionOf(view(), cell->columnIndex()));
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        QHeaderView* header = view()->header();
        // The header is tried first, as it has a widget of its own and the view's indexAt knows
        // only the viewport below it. A point past the last section gives section -1 and no child.
        if (header->isVisible() && header->rect().contains(header->mapFromGlobal(global))) {
            const int section = header->logicalIndexAt(header->mapFromGlobal(global).x());
            return section < 0 ? nullptr : headerCell(columnOf(view(), section));
        }
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
        return index.isValid() ? cellAt(index.row(), columnOf(view(), index.column())) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        // The header is a separate widget with its own focus, so it is asked before the list.
        if (view()->header()->hasFocus())
            return headerCell(std::max(0, columnOf(view(), header()->focusedSection())));
        const QModelIndex current = view()->currentIndex();
        // When the current index lies in a hidden column, the first shown cell of its row stands
        // in for it.
        if (view()->hasFocus() && current.isValid())
            return cellAt(current.row(), std::max(0, columnOf(view(), current.column())));
        return nullptr;
    }
    // The header cell of a column.
    QAccessibleInterface* headerCell(int column) const
    {
        if (column < 0 || column >= columnsOf(view()))
            return nullptr;
        // Header cells take the negative keys, column 0 being -1 and column 2 being -3, and entry
        // cells the rest, so both fit in one hash without meeting.
        const qint64 key = -1 - qint64(column);
        // The id is kept, not the pointer: if Qt has dropped the interface meanwhile, the lookup
        // gives null, a new one is made and its id replaces the old one under the same key.
        if (const auto it = cells_.constFind(key); it != cells_.cend())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(it.value()))
                return known;
        auto* cell = new SectionAccessible(view(), column);
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    QString text(QAccessible::Text t) const override
    {
        // The list's hint is read out as its description unless one was set on the widget.
        if (t == QAccessible::Description && view()->accessibleDescription().isEmpty())
            return view()->shownHint();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiSelectable = view()->selectionMode() == QAbstractItemView::ExtendedSelection ||
                            view()->selectionMode() == QAbstractItemView::MultiSelection;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // The row goes above the low 16 bits of the key and the column into them: row 2, column 3
    // gives 2 * 65536 + 3 = 131075. The range check comes first because a negative row would run
    // into the header cells' keys.
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        if (row < 0 || column < 0 || row >= rowsOf(view()) || column >= columnsOf(view()))
            return nullptr;
        // By row and column apart: the number of columns shown changes, a key made of it
        // would find a cell of another place.
        const qint64 key = (qint64(row) << 16) | column;
        if (const auto it = cells_.constFind(key); it != cells_.cend())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(it.value()))
                return known;
        auto* cell = new CellAccessible(view(), row, column);
        cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int selectedCellCount() const override { return selectedRowCount() * columnsOf(view()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        // Both loops are bounded: selectedRows() stops at MaxListedCells rows, and the inner loop
        // stops once that many cells are listed. With 4 columns, the first 250 selected rows fill
        // the list.
        QList<QAccessibleInterface*> cells;
        const int columns = columnsOf(view());
        for (const int row : selectedRows())
            for (int column = 0; column < columns && cells.size() < MaxListedCells; ++column)
                cells.append(cellAt(row, column));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return view()->model() ? view()
                                     ->model()
                                     ->headerData(sectionOf(view(), column), Qt::Horizontal)
                                     .toString()
                               : QString();
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override
    {
        // Counts from the merged runs, so a row covered by two ranges counts once and nothing is
        // made for a row. Unlike selectedRows(), the number is not cut at MaxListedCells.
        qint64 count = 0;
        for (const auto& [first, last] : selectedRowRuns(view()))
            count += last - first + 1;
        return int(std::min<qint64>(count, std::numeric_limits<int>::max()));
    }
    int columnCount() const override { return columnsOf(view()); }
    int rowCount() const override { return rowsOf(view()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        // Cut after MaxListedCells rows, lowest rows first, so selecting everything in a long list
        // does not build a huge answer.
        QList<int> rows;
        for (const auto& [first, last] : selectedRowRuns(view()))
            for (int row = first; row <= last && rows.size() < MaxListedCells; ++row)
                rows.append(row);
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override
    {
        return view()->selectionModel() &&
               view()->selectionModel()->isRowSelected(row, view()->rootIndex());
    }
    bool selectRow(int row) override
    {
        if (!selectable(row))
            return false;
        // The selection model does not keep to the view's mode by itself. In single selection the
        // old row must be cleared, or two rows would be selected.
        const auto how = view()->selectionMode() == QAbstractItemView::SingleSelection
                             ? QItemSelectionModel::ClearAndSelect
                             : QItemSelectionModel::Select;
        view()->selectionModel()->select(indexOf(view(), row, 0), how | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectRow(int row) override
    {
        if (!selectable(row))
            return false;
        view()->selectionModel()->select(indexOf(view(), row, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    // Whole rows are selected, never columns.
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells stand for places, not entries; after a change the places are made anew.
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }
    // Columns shown, hidden or moved: the places of the cells and sections change.
    void columnsChanged() { forgetCells(); }

private:
    // A row within rowsOf() also proves that the view has a model, which indexOf() relies on in
    // selectRow() and unselectRow().
    bool selectable(int row) const
    {
        return view()->selectionModel() && row >= 0 && row < rowsOf(view()) &&
               view()->selectionMode() != QAbstractItemView::NoSelection;
    }
    void forgetCells() const
    {
        // The hash is emptied before the interfaces are deleted, so no id of a deleted part can be
        // found in it. Pointers handed out earlier are dead afterwards; parts must be fetched anew
        // through child() or cellAt().
        const auto ids = std::exchange(cells_, {});
        for (const QAccessible::Id id : ids)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Ids of the parts made so far, by place. Mutable because const queries such as cellAt() and
    // headerCell() fill it.
    mutable QHash<qint64, QAccessible::Id> cells_;
};

// Qt calls this with a class name and the object. Null means that the class is not handled here,
// and Qt goes on looking for another interface. A null object also ends in null, as qobject_cast
// passes it through.
QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("EntryListView"))
        if (auto* view = qobject_cast<EntryListView*>(object))
            return new ListAccessible(view);
    if (className == QLatin1String("EntryListHeader"))
        if (auto* header = qobject_cast<EntryListHeader*>(object))
            return new HeaderAccessible(header);
    return nullptr;
}
} // namespace

namespace EntryListAccessible {

void install()
{
    // A local static is initialised once, on the first call, so the factory is added a single time
    // however many views call this.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

int childIndex(const EntryListView& view, int row, int section)
{
    // The header's sections come first.
    const int columns = columnsOf(&view);
    // Row 0 follows the header cells, hence row + 1. With 4 columns shown, row 2 and a section at
    // column 1 give 3 * 4 + 1 = 13, and child(13) leads back to row 13 / 4 - 1 = 2, column 1. A
    // hidden section's -1 is raised to 0.
    const qint64 index = qint64(row + 1) * columns + std::max(0, columnOf(&view, section));
    return int(std::min<qint64>(index, std::numeric_limits<int>::max()));
}

void reportFocusedSection(const EntryListView& view)
{
    const auto* header = static_cast<const EntryListHeader*>(view.header());
    const int column = columnOf(&view, header->focusedSection());
    // Nothing is reported without the keyboard focus in the header, as tools would be led away
    // from where the user types, nor for a section that is hidden or absent.
    if (column < 0 || !header->hasFocus())
        return;
    // The event names the list, not the header widget, because the header cells are the list's
    // children. Their numbers equal their columns, so `column` serves as the child number. The
    // const_cast is there because the event takes a non-const object.
    QAccessibleEvent event(const_cast<EntryListView*>(&view), QAccessible::Focus);
    event.setChild(column);
    QAccessible::updateAccessibility(&event);
}

} // namespace EntryListAccessible

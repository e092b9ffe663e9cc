/*
 * Turns row numbers into pixels and back for a list whose rows share one height. rowHeight
 * measures that height on the first row, topRow reads the first row shown off the vertical scroll
 * bar, and visualRect, rowAtY, painting and selection are arithmetic on the two. Across, the
 * header's section positions and offset play the same part. A cached height of 0 means "measure
 * again", so a new model, a reset, an insertion at the top and a font or style change all clear
 * it. Several overrides call QAbstractItemView directly, past QListView and its per-row layout.
 * Changes of the current row, the selection and emptiness go out as accessibility events.
 */
#include "app/EntryListView.h"

#include "app/EntryListAccessible.h"
#include "entries/EntryListModel.h"
#include "format/Cp1252.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <utility>

EntryListView::EntryListView(QWidget* parent) : QListView(parent)
{
    EntryListAccessible::install();
    header_ = new EntryListHeader(this);
    header_->setObjectName(QStringLiteral("Header"));
    // The first section fills the room instead (fillWithFirstSection).
    header_->setStretchLastSection(false);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    setSelectionBehavior(SelectRows);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int section, int, int newSize) { sectionResized(section, newSize); });
    connect(header_, &QHeaderView::sectionHandleDoubleClicked, this, &EntryListView::sizeToContent);
    // The header comes before the rows in the tab order.
    setTabOrder(header_, this);
    // Single shot and restarted by each key in keyboardSearch, so it fires once typing has paused,
    // not at a steady beat.
    typedPause_.setSingleShot(true);
    connect(&typedPause_, &QTimer::timeout, this, &EntryListView::forgetTypedPrefix);
}

void EntryListView::forgetTypedPrefix()
{
    typedPause_.stop();
    typed_.clear();
}

void EntryListView::keyboardSearch(const QString& search)
{
    // The prefix search needs findByPrefix, which belongs to EntryListModel; with another model
    // the base class searches in its own way and typed_ stays unused.
    auto* list = qobject_cast<EntryListModel*>(model());
    if (!list) {
        QListView::keyboardSearch(search);
        return;
    }
    if (search.isEmpty())
        return;
    typed_ += search;
    typedPause_.start(QApplication::keyboardInputInterval());
    const int rows = list->rowCount();
    // A character that cannot be encoded stays in typed_, so the letters after it find nothing
    // either until the pause or forgetTypedPrefix clears the prefix.
    const auto prefix = Cp1252::encodeListText(typed_);
    if (rows == 0 || !prefix)
        return; // no name can begin with a character the list cannot hold
    // With no current row, -1 makes the search start at row (-1 + 1) % rows = 0. The remainder
    // also wraps at the end: with 5 rows and row 4 current, a first letter starts at (4 + 1) % 5 =
    // 0. A second letter typed on row 2 starts at row 2 itself.
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // A first letter goes on to the next row; more letters keep the row while it matches.
    const int from = typed_.size() == search.size() || current < 0 ? (current + 1) % rows : current;
    const int row = list->findByPrefix(*prefix, from);
    // Without a match, or when the current row still matches the longer prefix, nothing moves and
    // typedToRow is not emitted.
    if (row < 0 || row == current)
        return;
    const QModelIndex index = list->index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
    emit typedToRow(index);
}

void EntryListView::setEmptyText(const QString& text)
{
    emptyText_ = text;
    viewport()->update();
}

QString EntryListView::shownHint() const
{
    return rowCount() == 0 ? emptyText_ : QString();
}

void EntryListView::noteEmptiness()
{
    // Compared with the last state told, so that inserting into a list that already has rows, or
    // removing some of them, sends no event. wasEmpty_ starts as true: a first model without rows
    // reports nothing.
    const bool empty = rowCount() == 0;
    if (empty == wasEmpty_)
        return;
    wasEmpty_ = empty;
    viewport()->update();
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void EntryListView::setModel(QAbstractItemModel* model)
{
    // Has to come first: the base call creates the selection model for the new model, and
    // ensureCurrentRow at the end needs it to set a current row.
    QListView::setModel(model);
    header_->setModel(model);
    // Widths belong to the columns of the model they were chosen for, so every section counts as
    // not sized yet and the first one has no chosen width.
    sized_.assign(std::size_t(model ? model->columnCount(rootIndex()) : 0), false);
    firstWidth_ = 0;
    fillWithFirstSection();
    rowHeight_ = 0;
    // Otherwise the earlier model, which may live on, would keep calling noteEmptiness here. On
    // the first call the connection is still empty and this does nothing.
    disconnect(rowsRemoved_);
    // The signal is used because the view's virtual hook, rowsAboutToBeRemoved, runs while
    // rowCount still includes the rows that go; a list losing its last row would not yet look
    // empty.
    if (model)
        rowsRemoved_ =
            connect(model, &QAbstractItemModel::rowsRemoved, this, &EntryListView::noteEmptiness);
    noteEmptiness();
    ensureCurrentRow();
}

void EntryListView::reset()
{
    // Cleared before the base reset, so that anything asking for a row's place during it measures
    // the new rows. The calls after it count the rows and need the reset done.
    rowHeight_ = 0;
    QListView::reset();
    noteEmptiness();
    ensureCurrentRow();
    sizePendingSections();
}

void EntryListView::ensureCurrentRow()
{
    // NoUpdate moves the current index and leaves the selection as it is. A current row that is
    // still valid is kept, so calling this again changes nothing.
    if (rowCount() > 0 && selectionModel() && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(model()->index(0, 0, rootIndex()),
                                          QItemSelectionModel::NoUpdate);
}

void EntryListView::focusInEvent(QFocusEvent* event)
{
    ensureCurrentRow();
    QListView::focusInEvent(event);
    // After the report of the list itself, which the widget sends once this returns:
    // a screen reader then reads the list's name and size and the focused row.
    QMetaObject::invokeMethod(this, &EntryListView::reportFocusedRow, Qt::QueuedConnection);
}

void EntryListView::reportFocusedRow()
{
    // focusInEvent queues this call, so by the time it runs the focus may have moved on or the
    // current row may have gone; both are checked here rather than by the caller.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !hasFocus())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(EntryListAccessible::childIndex(*this, current.row(), current.column()));
    QAccessible::updateAccessibility(&event);
}

void EntryListView::doItemsLayout()
{
    // The rows need no layout; the list view's own would place each of them.
    QAbstractItemView::doItemsLayout();
}

int EntryListView::rowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int EntryListView::rowHeight() const
{
    // The height found on a row is kept until something sets it back to 0. Without rows the font's
    // height is returned but not kept, so the first row to arrive is measured properly. The result
    // is at least 1, since pageRows and rowAtY divide by it.
    if (rowHeight_ > 0)
        return rowHeight_;
    int height = fontMetrics().height();
    if (rowCount() > 0) {
        const QModelIndex first = model()->index(0, 0, rootIndex());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        height = itemDelegateForIndex(first)->sizeHint(option, first).height();
        rowHeight_ = std::max(1, height);
    }
    return std::max(1, height);
}

int EntryListView::topRow() const
{
    // The vertical scroll bar counts rows, not pixels (updateScrollBar sets its range so), which
    // makes its value the number of the first row shown.
    return verticalScrollBar()->value();
}

int EntryListView::pageRows() const
{
    // A row cut off at the bottom is not counted: 105 pixels with rows of 20 give 5. The minimum
    // of 1 keeps Page Up and Page Down moving in a viewport lower than one row.
    return std::max(1, viewport()->height() / rowHeight());
}

int EntryListView::rowAtY(int y) const
{
    // With rows of 20 pixels, y = -1 gives -((1 + 19) / 20) = -1, the row just above the top one,
    // and y = -21 gives -2. Plain division would give 0 for -1, the top row itself. The result is
    // not limited to existing rows; callers do that.
    const int h = rowHeight();
    // Rounds down also above the viewport, where y is negative.
    const int rows = y >= 0 ? y / h : -((-y + h - 1) / h);
    return topRow() + rows;
}

QRect EntryListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return {};
    const int h = rowHeight();
    // Worked out in 64 bits, because the distance in rows times the height can pass the range of
    // an int. Stopping at half that range leaves room for adding the row's height; with rows of 20
    // pixels that is more than 53 million rows away.
    const qint64 y = qint64(index.row() - topRow()) * h;
    if (y < std::numeric_limits<int>::min() / 2 || y > std::numeric_limits<int>::max() / 2)
        return {}; // far off screen
    return QRect(header_->sectionViewportPosition(index.column()), int(y),
                 header_->sectionSize(index.column()), h);
}

QModelIndex EntryListView::indexAt(const QPoint& point) const
{
    // With y not negative, rowAtY cannot give a row below 0, so only the upper end is checked
    // further down. The column is negative where no section lies under x.
    if (point.y() < 0 || !model())
        return {};
    const int row = rowAtY(point.y());
    const int column = header_->logicalIndexAt(point.x());
    if (row >= rowCount() || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

void EntryListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    // Rows added a moment ago are not yet in the scroll bar's range.
    updateScrollBar();
    const int row = index.row();
    const int page = pageRows();
    int top = topRow();
    switch (hint) {
    // Moves as little as it can. With 10 whole rows on a page and row 5 on top, row 20 gives 20 -
    // 10 + 1 = 11, so rows 11 to 20 are shown. A row only partly visible at the bottom counts as
    // out of view and is brought in whole.
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + page)
            top = row - page + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - page + 1;
        break;
    case PositionAtCenter:
        top = row - page / 2;
        break;
    }
    // top may be negative or past the end here, such as 3 - 10 + 1 = -6 for row 3 at the bottom;
    // the scroll bar limits it to its range.
    verticalScrollBar()->setValue(top);
    // Sideways, the cell's column comes into view: whole when it fits, else its start.
    const int column = index.column();
    if (header_->isSectionHidden(column))
        return;
    // These positions are measured from the start of the header's content, as the horizontal
    // scroll bar's value is, so they compare directly. In a viewport 300 wide at offset 0, a cell
    // from 250 to 400 gives the offset 400 - 300 = 100.
    const int left = header_->sectionPosition(column);
    const int right = left + header_->sectionSize(column);
    const int width = viewport()->width();
    int offset = horizontalScrollBar()->value();
    if (left < offset || right - left > width)
        offset = left;
    else if (right > offset + width)
        offset = right - width;
    horizontalScrollBar()->setValue(offset);
}

QModelIndex EntryListView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    // Only names the cell to go to; the base class makes it current and selects. Steps past either
    // end are limited at the bottom, so Page Down near the end lands on the last row. With no
    // current row, any of these keys starts at row 0.
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= pageRows();
        break;
    case MovePageDown:
        row += pageRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight: {
        // The next column shown, in the order shown: the view then scrolls to it.
        const int step = action == MoveLeft ? -1 : 1;
        // Steps through visual positions, since the user may have moved the sections, and turns
        // the result back into a logical column. Past the last shown section on either side, the
        // current cell stays.
        int visual = header_->visualIndex(current.column()) + step;
        while (visual >= 0 && visual < header_->count() &&
               header_->isSectionHidden(header_->logicalIndex(visual)))
            visual += step;
        if (visual >= 0 && visual < header_->count())
            return model()->index(row, header_->logicalIndex(visual), rootIndex());
        return current;
    }
    }
    return model()->index(std::clamp(row, 0, rows - 1), current.column(), rootIndex());
}

int EntryListView::horizontalOffset() const
{
    return header_->offset();
}

int EntryListView::verticalOffset() const
{
    // A tall list can exceed an int in pixels, so the product is taken in 64 bits and capped.
    const qint64 offset = qint64(topRow()) * rowHeight();
    return int(std::min<qint64>(offset, std::numeric_limits<int>::max()));
}

void EntryListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel() || !model())
        return;
    // A rectangle dragged upwards or to the left has its corners swapped; first and last would
    // then be the wrong way round.
    const QRect area = rect.normalized();
    const int first = std::max(0, rowAtY(area.top()));
    const int last = std::min(rowCount() - 1, rowAtY(area.bottom()));
    const int columns = model()->columnCount(rootIndex());
    QItemSelection selection;
    if (first <= last && columns > 0)
        selection.select(model()->index(first, 0, rootIndex()),
                         model()->index(last, columns - 1, rootIndex()));
    // An area below the last row makes an empty selection, which is still passed on: a command
    // that clears then drops the old selection.
    selectionModel()->select(selection, command);
}

QRegion EntryListView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Only what is on screen: a selection may cover a million rows.
    const int top = topRow();
    // The extra row covers one cut off at the bottom: 105 pixels with rows of 20 give top + 6,
    // which takes in the partly shown row top + 5.
    const int bottom = top + viewport()->height() / rowHeight() + 1;
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.parent() != rootIndex())
            continue;
        const int first = std::max(range.top(), top);
        const int last = std::min(range.bottom(), bottom);
        if (first > last)
            continue;
        // Whole rows are selected, whichever order the columns are shown in.
        region += QRect(0, (first - top) * rowHeight(), viewport()->width(),
                        (last - first + 1) * rowHeight());
    }
    return region;
}

void EntryListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    if (start == 0) // the row the height is measured on may be new
        rowHeight_ = 0;
    // The base class goes first, then the new count is judged: a list that was empty loses its
    // hint, gets a current row and has its waiting sections sized.
    QListView::rowsInserted(parent, start, end);
    noteEmptiness();
    ensureCurrentRow();
    sizePendingSections();
}

void EntryListView::updateGeometries()
{
    const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
    // Leaves a strip above the viewport for the header. The viewport's geometry is read after
    // this, as the margin moves it, and the header is then placed in the strip just above.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    fillWithFirstSection();
    // Past the list view's own, which would size the scroll bars by its layout.
    QAbstractItemView::updateGeometries();
}

void EntryListView::updateScrollBar()
{
    const int page = pageRows();
    // The highest value puts the last row whole at the bottom: 1000 rows with 10 to a page give
    // 990. Vertical units are rows, horizontal ones pixels.
    verticalScrollBar()->setRange(0, std::max(0, rowCount() - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    const int width = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, header_->length() - width));
    horizontalScrollBar()->setPageStep(width);
    horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 4));
}

void EntryListView::scrollContentsBy(int dx, int)
{
    // The header's offset has to follow the scroll bar before the repaint, because visualRect and
    // horizontalOffset read it. The vertical distance is counted in rows, so the viewport's pixels
    // are not shifted by it but all drawn again; an open editor is moved along with its cell.
    if (dx != 0)
        header_->setOffset(horizontalScrollBar()->value());
    viewport()->update();
    updateEditorGeometries();
}

void EntryListView::paintEvent(QPaintEvent* event)
{
    if (rebuilding_)
        return; // the viewport's background alone
    const int rows = rowCount();
    // paintHint opens its own painter, and a widget can have just one active at a time, so this
    // branch returns before the one below is made.
    if (rows == 0) {
        paintHint();
        return;
    }
    QPainter painter(viewport());
    const QRect area = event->rect();
    // The rows come from the area to repaint, so the cost follows what is on screen and not the
    // length of the list.
    const int first = std::max(0, rowAtY(area.top()));
    const int last = std::min(rows - 1, rowAtY(area.bottom()));
    const int columns = model()->columnCount(rootIndex());
    const QModelIndex current = currentIndex();
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            // A fresh copy for each cell, so that the selected, focused or disabled state of one
            // does not carry over to the next.
            QStyleOptionViewItem option = base;
            option.rect = visualRect(index);
            if (!option.rect.intersects(area))
                continue;
            if (selectionModel() && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (index == current && hasFocus())
                option.state |= QStyle::State_HasFocus;
            if (!(model()->flags(index) & Qt::ItemIsEnabled))
                option.state &= ~QStyle::State_Enabled;
            // The row's background goes first; the delegate then draws the cell's content over it.
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }
}

QPoint EntryListView::keyboardMenuPos() const
{
    // With no current row visualRect is empty, and a current row may be scrolled out of view;
    // either way the menu opens at the viewport's top left corner. When the list is scrolled
    // sideways the cell may start left of the viewport, hence the limit to 0.
    const QRect row = visualRect(currentIndex());
    const QRect shown = viewport()->rect();
    if (row.isValid() && shown.intersects(row))
        return viewport()->mapToGlobal(QPoint(std::max(row.left(), 0), row.bottom()));
    return viewport()->mapToGlobal(shown.topLeft());
}

void EntryListView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() == QContextMenuEvent::Mouse) {
        emit rowMenuRequested(event->globalPos());
        return;
    }
    // Some platforms make a menu event of the Menu key, and send the key after it.
    menuKeyHandled_ = true;
    emit rowMenuRequested(keyboardMenuPos());
}

void EntryListView::keyPressEvent(QKeyEvent* event)
{
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        event->accept();
        // The flag is taken down as it is read, so one menu event silences one press of the Menu
        // key, and the next press asks for the menu itself.
        if (!(menuKey && std::exchange(menuKeyHandled_, false)))
            emit rowMenuRequested(keyboardMenuPos());
        return;
    }
    // Another key means the awaited Menu press did not follow; left up, the flag would swallow a
    // later, real one.
    menuKeyHandled_ = false;
    QListView::keyPressEvent(event);
}

void EntryListView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        rowHeight_ = 0;
    QListView::changeEvent(event);
}

void EntryListView::paintHint()
{
    if (emptyText_.isEmpty())
        return;
    QPainter painter(viewport());
    // One line of text as margin on each side, so that the wrapped hint keeps clear of the edges
    // at any font size.
    const int margin = fontMetrics().height();
    const QRect area = viewport()->rect().adjusted(margin, margin, -margin, -margin);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}

// Whole indexes are compared, so moving to another column of the same row is reported too.
void EntryListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The list view's own report numbers the rows by its layout, which this view has none
    // of, and leaves out the header.
    if (current != previous)
        reportFocusedRow();
    QAbstractItemView::currentChanged(current, previous);
}

void EntryListView::selectionChanged(const QItemSelection& selected,
                                     const QItemSelection& deselected)
{
    // One event a change, not one a row: a selection may cover a million rows.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Selection);
        // The event points at the first cell of the first newly selected range. When rows were
        // only deselected there is no such cell, and the event stands for the list itself.
        if (!selected.isEmpty())
            event.setChild(EntryListAccessible::childIndex(*this, selected.first().top(),
                                                           selected.first().left()));
        QAccessible::updateAccessibility(&event);
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

// The entry list's columns: the sort indicator, section widths as the user or the rows'
// content chose them, the first section filling what the others leave; and the header
// itself, which takes the focus, walks its sections by key and opens its menu by key.
#include "app/EntryListView.h"

#include "app/EntryListAccessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

void EntryListView::setSortOrder(int column, Qt::SortOrder order)
{
    header_->setSortIndicator(column, order);
    // With nothing chosen yet, reading starts at the top of the sorted rows.
    if (rowCount() > 0 && selectionModel() && !selectionModel()->hasSelection())
        selectionModel()->setCurrentIndex(model()->index(0, 0, rootIndex()),
                                          QItemSelectionModel::NoUpdate);
    QAccessibleEvent event(header_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void EntryListView::showSection(int section)
{
    header_->setSectionHidden(section, false);
    sizePendingSections();
}

void EntryListView::setSectionWidth(int section, int width)
{
    if (section < 0 || section >= int(sized_.size()))
        return;
    sized_[std::size_t(section)] = true;
    if (section == 0)
        firstWidth_ = width;
    placeSection(section, width);
    fillWithFirstSection();
}

int EntryListView::chosenSectionWidth(int section) const
{
    if (section == 0 && firstWidth_ > 0)
        return firstWidth_;
    return header_->sectionSize(section);
}

int EntryListView::sizeHintForColumn(int column) const
{
    const int rows = rowCount();
    if (!model() || column < 0 || column >= model()->columnCount(rootIndex()))
        return -1;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    const int first = std::min(topRow(), std::max(0, rows - 1));
    const int last = std::min(rows - 1, first + pageRows());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, column, rootIndex());
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return width;
}

void EntryListView::sizeToContent(int section)
{
    if (section < 0 || section >= header_->count())
        return;
    // A long serial would make a column wider than the list: it stops at a readable width,
    // and never wider than the list shows.
    const int widest =
        std::min(std::max(header_->defaultSectionSize(), fontMetrics().averageCharWidth() * 50),
                 std::max(header_->minimumSectionSize(), viewport()->width()));
    const int width =
        std::min(widest, std::max({header_->sectionSizeHint(section), sizeHintForColumn(section),
                                   header_->minimumSectionSize()}));
    if (section == 0)
        firstWidth_ = width;
    placeSection(section, width);
    fillWithFirstSection();
}

void EntryListView::setRebuilding(bool rebuilding)
{
    rebuilding_ = rebuilding;
    viewport()->update();
    if (!rebuilding)
        sizePendingSections();
}

void EntryListView::sizePendingSections()
{
    if (rowCount() == 0 || rebuilding_)
        return;
    for (int section = 0; section < int(sized_.size()); ++section)
        if (!sized_[std::size_t(section)] && !header_->isSectionHidden(section)) {
            sized_[std::size_t(section)] = true;
            sizeToContent(section);
        }
}

void EntryListView::placeSection(int section, int width)
{
    const bool was = placing_;
    placing_ = true;
    header_->resizeSection(section, width);
    placing_ = was;
}

void EntryListView::sectionResized(int section, int newSize)
{
    // The user dragged the border: the first section keeps that width as its own.
    if (!placing_ && section == 0 && newSize > 0)
        firstWidth_ = newSize;
    if (!placing_)
        fillWithFirstSection();
    updateScrollBar();
    viewport()->update();
}

void EntryListView::fillWithFirstSection()
{
    if (header_->count() == 0)
        return;
    int others = 0;
    for (int section = 1; section < header_->count(); ++section)
        others += header_->sectionSize(section); // 0 when hidden
    const int chosen = firstWidth_ > 0 ? firstWidth_ : header_->defaultSectionSize();
    const int width = std::max(chosen, viewport()->width() - others);
    if (header_->sectionSize(0) != width)
        placeSection(0, width);
    updateScrollBar();
}

// ---------------------------------------------------------------- header

EntryListHeader::EntryListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("Header"));
    setFocusPolicy(Qt::StrongFocus);
}

int EntryListHeader::focusedSection() const
{
    if (count() == 0)
        return -1;
    return logicalIndex(std::clamp(focused_, 0, count() - 1));
}

void EntryListHeader::pressFocusedSection()
{
    const int section = focusedSection();
    if (section >= 0 && sectionsClickable())
        emit sectionClicked(section);
}

void EntryListHeader::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 and the Menu key open the header's menu under the focused section.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        event->accept();
        const int section = std::max(0, focusedSection());
        emit customContextMenuRequested(
            QPoint(sectionViewportPosition(section), viewport()->height()));
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressFocusedSection();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (count() > 0) {
            // Hidden columns are passed over.
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            int next = std::clamp(focused_, 0, count() - 1) + step;
            while (next >= 0 && next < count() && isSectionHidden(logicalIndex(next)))
                next += step;
            if (next >= 0 && next < count())
                focused_ = next;
            viewport()->update();
            // The header now stands for another section: its name and sort state, and
            // the table's header cell of that section has the focus.
            QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&nameChanged);
            if (auto* view = qobject_cast<EntryListView*>(parentWidget()))
                EntryListAccessible::reportFocusedSection(*view);
        }
        return;
    default:
        QHeaderView::keyPressEvent(event);
    }
}

void EntryListHeader::paintEvent(QPaintEvent* event)
{
    QHeaderView::paintEvent(event);
    const int section = focusedSection();
    if (!hasFocus() || section < 0)
        return;
    QStylePainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect =
        QRect(sectionViewportPosition(section), 0, sectionSize(section), viewport()->height())
            .adjusted(2, 2, -2, -2);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

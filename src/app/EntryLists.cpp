/*
 * Stacks two lists in one place, the entries and the search results, and shows one of them at a
 * time. Keys pass through eventFilter before the lists see them, and there become signals or start
 * a rename. The functions that take a list number read and change the selection through that
 * list's selection model, which exists once setModels has run. Removing rows is left to a function
 * the caller hands in; this class collects the rows beforehand and chooses the row to select
 * afterwards.
 */
#include "app/EntryLists.h"

#include "app/EntryCellDelegate.h"
#include "app/EntryListView.h"
#include "entries/EntryListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
// Edits a name in place in a box named for what it does, so that a screen reader tells
// the user they are renaming.
class RenameDelegate : public EntryCellDelegate
{
public:
    using EntryCellDelegate::EntryCellDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = EntryCellDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->setObjectName(QStringLiteral("RenameEditor"));
            // EntryLists::tr is named in full because this class has no Q_OBJECT of its own: a
            // plain tr would look the text up under a base class.
            editor->setAccessibleName(EntryLists::tr("Rename entry"));
        }
        return editor;
    }
};
} // namespace

EntryLists::EntryLists(QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    const auto makeList = [this](const char* name) {
        auto* v = new EntryListView(this);
        v->setObjectName(QString::fromLatin1(name));
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->header()->setSectionsClickable(true);
        v->header()->setSortIndicatorShown(true);
        v->header()->setSectionsMovable(true);
        // The filter sits on the list, so eventFilter gets a key first and can keep it from the
        // view's own handling.
        v->installEventFilter(this);
        return v;
    };
    ListView1 = makeList("ListView1");
    ListView1->setAccessibleName(tr("Programs"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked);
    // A view does not own its delegate; the list given as parent deletes it.
    ListView1->setItemDelegate(new RenameDelegate(ListView1));
    ListView2 = makeList("ListView2");
    ListView2->setAccessibleName(tr("Search results"));
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->setItemDelegate(new EntryCellDelegate(ListView2));
    // A hidden widget takes no room in the layout, so the list shown fills the whole of it;
    // showResults swaps the two.
    ListView2->hide();
    stack->addWidget(ListView1);
    stack->addWidget(ListView2);
}

QSize EntryLists::minimumSizeHint() const
{
    // Widens the layout's own minimum to about 20 average characters where it is narrower; the 0
    // leaves the height as it was.
    return QWidget::minimumSizeHint().expandedTo(QSize(fontMetrics().averageCharWidth() * 20, 0));
}

void EntryLists::setModels(EntryListModel& entries, EntryListModel& results)
{
    ListView1->setModel(&entries);
    ListView2->setModel(&results);
}

void EntryLists::showResults(bool results)
{
    ListView1->setVisible(!results);
    ListView2->setVisible(results);
}

bool EntryLists::holdsFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The widgets themselves are compared, so an open name editor, a child of the list, does not
    // count as the list holding the focus.
    return focus && (focus == ListView1 || focus == ListView1->header() || focus == ListView2 ||
                     focus == ListView2->header());
}

int EntryLists::firstSelectedRow(int list) const
{
    // Ranges come in the order they were selected, not by row: with row 9 chosen first and row 4
    // added, the answer is 4. -1 means nothing is selected.
    int first = -1;
    const QItemSelection selection = view(list)->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

bool EntryLists::hasSelection(int list) const
{
    return firstSelectedRow(list) >= 0;
}

EntryId EntryLists::selectedEntry(int list) const
{
    const int row = firstSelectedRow(list);
    if (row < 0)
        return NoEntry;
    return static_cast<const EntryListModel&>(*view(list)->model()).entryAt(row);
}

void EntryLists::rememberSelection(int list)
{
    // Selection ranges hold persistent indexes, so they follow their rows when others are inserted
    // or removed before restoreSelection; a reset of the model makes them invalid.
    shownSelection_[list] = view(list)->selectionModel()->selection();
    shownCurrent_[list] = view(list)->currentIndex();
}

void EntryLists::restoreSelection(int list)
{
    QItemSelectionModel* selection = view(list)->selectionModel();
    // The selection is put back first; NoUpdate then sets the current row without disturbing it.
    selection->select(shownSelection_[list], QItemSelectionModel::ClearAndSelect);
    selection->setCurrentIndex(shownCurrent_[list], QItemSelectionModel::NoUpdate);
}

std::size_t
EntryLists::removeSelectedRows(const std::function<std::size_t(std::vector<int>)>& remove)
{
    // The rows are copied out before anything is removed, as the removal itself changes the
    // selection. They follow the order of the ranges and are not sorted, which is why the smallest
    // is searched for.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ListView1->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    const int first = rows.empty() ? -1 : *std::min_element(rows.begin(), rows.end());
    const std::size_t n = remove(std::move(rows));
    // The row that followed the first one removed takes its place, as in a text; the last
    // row when the removed ones ended the list.
    const int count = ListView1->model()->rowCount();
    // Removing rows 3 and 4 of 10 leaves 8, and min(3, 7) = 3 is the old row 5. Removing rows 8
    // and 9 gives min(8, 7) = 7, the new last row. If nothing was removed the current row stays
    // where it was.
    if (n > 0 && count > 0)
        ListView1->selectionModel()->setCurrentIndex(
            ListView1->model()->index(std::min(first, count - 1), 0),
            QItemSelectionModel::NoUpdate);
    // Whatever was selected before, the current row alone is selected in the end; with no row left
    // the selection is cleared.
    const QModelIndex focused = ListView1->currentIndex();
    if (focused.isValid())
        ListView1->selectionModel()->select(focused, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    else
        ListView1->selectionModel()->clearSelection();
    return n;
}

void EntryLists::renameSelectedRow()
{
    // With several rows selected the topmost one is renamed. Column 0 holds the name.
    const int row = firstSelectedRow(0);
    if (row < 0)
        return;
    const QModelIndex index = ListView1->model()->index(row, 0);
    ListView1->setCurrentIndex(index);
    ListView1->edit(index);
}

bool EntryLists::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if (watched == ListView1 && (press || release)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // An open caption editor holds the focus inside the list.
        const QWidget* focus = QApplication::focusWidget();
        const bool editing = focus && focus != ListView1 && ListView1->isAncestorOf(focus);
        // A key the editor does not accept travels up to the list and arrives here. While editing
        // it is swallowed without effect, so that Delete in a name cannot remove entries.
        if (press && key == Qt::Key_Delete) {
            if (!editing)
                emit deletePressed();
            return true;
        }
        if (press && key == Qt::Key_F2) {
            if (!editing)
                renameSelectedRow();
            return true;
        }
        // A key held down sends repeated releases; skipping those leaves one signal, when it is
        // let go. Delete is left out, as its press has already been dealt with. Returning false
        // lets the list handle the key as usual.
        if (release && key != Qt::Key_Delete && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            emit keyReleased(0);
        return false;
    }
    // The results are shown from the keyboard as the entries are: nothing needs the mouse.
    if (watched == ListView2 && press && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit resultsLeft();
        return true;
    }
    if (watched == ListView2 && release && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        emit keyReleased(1);
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void EntryLists::selectEntry(int list, EntryId id)
{
    EntryListView* view = this->view(list);
    auto* rows = qobject_cast<EntryListModel*>(view->model());
    if (!rows || id == NoEntry)
        return;
    // The entry may not be among this list's rows, for instance when the results leave it out; the
    // selection then stays as it is.
    const std::vector<int> found = rows->rowsOf({id});
    if (found.empty())
        return;
    const QModelIndex index = rows->index(found.front(), 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    view->scrollTo(index);
}

void EntryLists::enterResults()
{
    QAbstractItemModel* rows = ListView2->model();
    if (!rows || rows->rowCount() == 0)
        return;
    // A selection made earlier is kept; otherwise the first result is selected, so that the
    // keyboard starts from a row. With no results the function has already returned and the focus
    // stays where it was.
    if (!ListView2->selectionModel()->hasSelection())
        ListView2->selectionModel()->setCurrentIndex(
            rows->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView2->setFocus(Qt::TabFocusReason);
}

#pragma once

#include "entries/EntryTable.h"

#include <QItemSelection>
#include <QPersistentModelIndex>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <vector>

class EntryListModel;
class EntryListView;

// The two lists of the window, one shown at a time: the entries (ListView1, several rows
// selectable, names edited in place with F2) and the search results (ListView2). It
// turns the keys pressed in them into requests, remembers the selection of the entry the
// panel shows so that a cancelled question can put it back, and removes rows. Lists are
// numbered 0 (entries) and 1 (results).
class EntryLists : public QWidget
{
    Q_OBJECT
public:
    explicit EntryLists(QWidget* parent = nullptr);

    // Wide enough to read the start of a name beside wide panels (About).
    QSize minimumSizeHint() const override;

    EntryListView* view(int list) const { return list == 0 ? ListView1 : ListView2; }
    void setModels(EntryListModel& entries, EntryListModel& results);

    // Shows the results instead of the entries, or the entries again.
    void showResults(bool results);
    // The focus is in a list or its header.
    bool holdsFocus() const;
    // The entry of the first selected row in list order, or NoEntry (no row selected, or
    // the placeholder row of an empty result).
    EntryId selectedEntry(int list) const;
    bool hasSelection(int list) const;
    // The selection of the entry just shown, and putting it back.
    void rememberSelection(int list);
    void restoreSelection(int list);

    // Removes the selected rows of the entry list (not their entries) through remove,
    // which gets the rows and returns how many went, and selects the focused row, if any;
    // returns how many rows went.
    std::size_t removeSelectedRows(const std::function<std::size_t(std::vector<int>)>& remove);
    void renameSelectedRow();
    // Puts the focus in the result list on its first row, selected, when it has one.
    void enterResults();
    // Makes the entry's first row current and the one selected, and scrolls to it.
    void selectEntry(int list, EntryId id);

signals:
    // Del in the entry list while no name is being edited.
    void deletePressed();
    // A key released in a list (Del in the entry list aside): the selected entry is
    // shown, as after a click.
    void keyReleased(int list);
    // Esc in the result list: back to the search box.
    void resultsLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int firstSelectedRow(int list) const;

    EntryListView* ListView1 = nullptr;
    EntryListView* ListView2 = nullptr;
    QItemSelection shownSelection_[2];
    QPersistentModelIndex shownCurrent_[2];
};

/*
 * Switches between the entry list and search mode, and runs the searches that fill the result
 * list. on_ holds the mode and toggle() alone changes it, so the lists, the find panel and the
 * action's check mark move together. Both kinds of search end in run(), which empties the entry
 * panel; that is why its callers first ask about unapplied typing.
 */
#include "app/ListSearch.h"

#include "app/EntryListView.h"
#include "app/EntryLists.h"
#include "app/EntryPanel.h"
#include "app/FindPanel.h"
#include "app/ListController.h"

#include <QAction>
#include <QApplication>

ListSearch::ListSearch(FindPanel& findPanel, EntryLists& lists, EntryPanel& entryPanel,
                       QAction& searchAction, ListController& controller, QObject* parent)
    : QObject(parent), findPanel_(findPanel), lists_(lists), entryPanel_(entryPanel),
      searchAction_(searchAction), controller_(controller)
{
}

void ListSearch::toggle()
{
    if (!controller_.askToApply()) {
        // The click may already have flipped the check mark, so a refusal sets it back to the mode
        // still in force.
        searchAction_.setChecked(on_);
        return;
    }
    // The focus must not stay behind in what is hidden now.
    const bool focusHidden =
        lists_.holdsFocus() || findPanel_.isAncestorOf(QApplication::focusWidget());
    // The focus had to be looked up before this point: hiding the widget that holds it moves it
    // elsewhere.
    on_ = !on_;
    lists_.showResults(on_);
    findPanel_.setVisible(on_);
    searchAction_.setChecked(on_);
    if (on_)
        findPanel_.focusSearchBox();
    else if (focusHidden)
        lists_.view(0)->setFocus(Qt::OtherFocusReason);
}

void ListSearch::showFindBox()
{
    if (controller_.isBusy())
        return;
    if (!on_)
        toggle();
    else
        findPanel_.focusSearchBox();
}

void ListSearch::leave()
{
    if (on_)
        toggle();
}

void ListSearch::searchNow()
{
    if (!controller_.askToApply())
        return;
    run(true);
}

void ListSearch::searchAsYouType()
{
    // An open or import under way lets events through; the search waits for the next key.
    if (!on_ || controller_.isBusy() || !controller_.askToApply())
        return;
    run(false);
}

void ListSearch::run(bool keepInHistory)
{
    EntryListView* results = lists_.view(1);
    results->setUpdatesEnabled(false);
    results->setEnabled(false);
    entryPanel_.clear();
    std::size_t matches = 0;
    ListDocument& document = controller_.document();
    const bool searched = controller_.run(
        [&] { matches = findPanel_.runSearch(document, keepInHistory); }, tr("Error"));
    // Switched back on before the outcome is looked at, so a failed search does not leave the list
    // disabled.
    results->setUpdatesEnabled(true);
    results->setEnabled(true);
    if (!searched)
        return;
    controller_.noteResultsAscending();
    if (!document.entryList().rows().empty())
        emit progressChanged(100);
    emit statusChanged(tr("Found %n matching item(s)", nullptr, int(matches)));
}

#pragma once

#include <QObject>

class EntryLists;
class EntryPanel;
class FindPanel;
class ListController;
class QAction;

// Search mode: the find panel and the result list in place of the entry list, switched by
// the Search action, and the searches run from the find panel. Entering or leaving the
// mode and each search ask first about typing in the entry panel that Apply has not
// stored, through the controller.
class ListSearch : public QObject
{
    Q_OBJECT
public:
    ListSearch(FindPanel& findPanel, EntryLists& lists, EntryPanel& entryPanel,
               QAction& searchAction, ListController& controller, QObject* parent = nullptr);

    bool on() const { return on_; }
    // Enters search mode with the cursor in the find box, or leaves it.
    void toggle();
    // Ctrl+F: search mode, with the cursor in the find box.
    void showFindBox();
    void leave();
    // The search the user asked for: its text is kept in the history.
    void searchNow();
    // A pause in typing in the find box, or another choice of fields: the results follow
    // the text without keeping it in the history.
    void searchAsYouType();

signals:
    void statusChanged(const QString& text);
    void progressChanged(int percent);

private:
    void run(bool keepInHistory);

    FindPanel& findPanel_;
    EntryLists& lists_;
    EntryPanel& entryPanel_;
    QAction& searchAction_;
    ListController& controller_;
    bool on_ = false;
};

#pragma once

#include <QObject>

#include <functional>

class QAction;
class QUndoStack;
class ListDocument;
struct ListChange;

// The undo history of the open list: every change the document makes (Apply, Del,
// rename, Add, Import) becomes a command whose undo and redo the document carries out
// exactly. The list counts as saved while the history stands where it stood at the last
// save: undo back to it clears the change mark, undo or redo away from it sets it, also
// across a save. The actions Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z) follow the history.
class ListHistory : public QObject
{
    Q_OBJECT
public:
    ListHistory(ListDocument& document, QObject* parent);
    ~ListHistory() override;

    QUndoStack& stack() { return *stack_; }
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }

    // Asked before an undo or redo; false stops it (the entry panel's unapplied typing).
    void setMayChange(std::function<bool()> mayChange) { mayChange_ = std::move(mayChange); }

    // The list was saved as it stands.
    void markSaved();
    // Another list, or another version of it, is open: the history starts anew. A list
    // that opens unsaved (restored) stays unsaved whatever is undone.
    void restart();

signals:
    // An undo or redo could not be carried out (the working copy could not be read).
    void failed(const QString& reason, const QString& file);
    // An undo or redo by the actions was carried out; `said` tells which ("Undid: Delete
    // Gamma").
    void stepped(const QString& said);
    // A redo put back rows that an Add or an Import had added; they stand at the end, as
    // they did before the adding sorted the list.
    void rowsAddedAgain();

private:
    class Command;
    void recordChange();
    // What a change did, in the words of a menu: "Delete Gamma", "Add 3 entries".
    QString describe(const ListChange& change) const;

    ListDocument& document_;
    QUndoStack* stack_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    std::function<bool()> mayChange_;
    bool replaying_ = false;
    bool restarting_ = false;
};

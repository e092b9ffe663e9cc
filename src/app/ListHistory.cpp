/*
 * Turns the changes ListDocument announces by changeMade into commands on a QUndoStack, and steps
 * through them by calling the document's own undo and redo. Two flags break the loops between the
 * two sides: replaying_ keeps a replayed change from being recorded again, and restarting_ keeps
 * clearing the stack from marking the list saved. The stack's clean state carries the saved mark
 * back to the document.
 */
#include "app/ListHistory.h"

#include "format/Cp1252.h"
#include "format/FileError.h"
#include "storage/ListDocument.h"
#include "ui/ThemeIcon.h"

#include <QAction>
#include <QUndoStack>

#include <utility>

class ListHistory::Command : public QUndoCommand
{
public:
    // The change is held by value, because the command outlives the document's lastChange(), which
    // the next change replaces.
    Command(ListHistory& history, ListChange change, const QString& text)
        : history_(history), change_(std::move(change))
    {
        setText(text);
    }
    void undo() override
    {
        replay([this] { history_.document_.undo(change_); });
    }
    void redo() override
    {
        // The change was made before it was pushed.
        if (std::exchange(firstRedo_, false))
            return;
        replay([this] { history_.document_.redo(change_); });
        // Added rows come back where they were added, at the end; the adding then sorted.
        if (change_.kind == ListChange::Kind::Append)
            emit history_.rowsAddedAgain();
    }

private:
    template <typename F> void replay(F&& f)
    {
        // Set before the document is touched, so that a changeMade emitted during the replay is
        // ignored by recordChange() instead of pushing a command from within a command.
        history_.replaying_ = true;
        try {
            f();
        } catch (const FileError& e) {
            // No exception may cross the undo stack; the window shows it.
            emit history_.failed(e.reason(), e.file());
        }
        history_.replaying_ = false;
    }

    ListHistory& history_;
    ListChange change_;
    bool firstRedo_ = true;
};

ListHistory::ListHistory(ListDocument& document, QObject* parent)
    : QObject(parent), document_(document), stack_(new QUndoStack(this))
{
    undo_ = new QAction(ThemeIcon::icon(QStringLiteral("edit-undo")), tr("&Undo"), this);
    undo_->setObjectName(QStringLiteral("undoAction"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The stack starts empty and canUndoChanged comes only with a change, so the first state is
    // set by hand.
    undo_->setEnabled(false);
    redo_ = new QAction(ThemeIcon::icon(QStringLiteral("edit-redo")), tr("&Redo"), this);
    redo_->setObjectName(QStringLiteral("redoAction"));
    redo_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    redo_->setEnabled(false);
    connect(stack_, &QUndoStack::canUndoChanged, undo_, &QAction::setEnabled);
    connect(stack_, &QUndoStack::canRedoChanged, redo_, &QAction::setEnabled);
    const auto step = [this](bool back) {
        if (!stack_->canUndo() && back)
            return;
        if (!stack_->canRedo() && !back)
            return;
        // Asked after the checks above, so the user gets no question when there is nothing to step
        // to.
        if (mayChange_ && !mayChange_())
            return;
        // Read before the step: afterwards undoText() and redoText() name the neighbouring
        // commands.
        const QString text = back ? stack_->undoText() : stack_->redoText();
        back ? stack_->undo() : stack_->redo();
        emit stepped(back ? tr("Undid: %1").arg(text) : tr("Redid: %1").arg(text));
    };
    connect(undo_, &QAction::triggered, this, [step] { step(true); });
    connect(redo_, &QAction::triggered, this, [step] { step(false); });
    connect(&document_, &ListDocument::changeMade, this, &ListHistory::recordChange);
    // Undo and redo leave the list edited themselves; back where it was saved, it is not.
    connect(stack_, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (!restarting_ && clean)
            document_.markSaved();
    });
}

ListHistory::~ListHistory() = default;

void ListHistory::recordChange()
{
    if (replaying_)
        return;
    const ListChange& change = document_.lastChange();
    // push() calls the command's redo() at once, which firstRedo_ turns into a no-op. It also
    // deletes commands that were undone and not redone.
    stack_->push(new Command(*this, change, describe(change)));
}

QString ListHistory::describe(const ListChange& change) const
{
    const auto nameOf = [this](EntryId id) { return Cp1252::decode(document_.entries().name(id)); };
    const auto rows = qsizetype(change.rows.size());
    switch (change.kind) {
    case ListChange::Kind::Apply:
        return tr("Edit %1").arg(nameOf(change.entry));
    case ListChange::Kind::Rename:
        return tr("Rename %1 to %2")
            .arg(Cp1252::decode(change.nameBefore), Cp1252::decode(change.nameAfter));
    case ListChange::Kind::Remove:
        // With one row the text names the entry, with three it gives the number; the name is
        // looked up now and stays fixed in the command.
        return rows == 1 ? tr("Delete %1").arg(nameOf(change.rows.front().second))
                         : tr("Delete %n entries", nullptr, int(rows));
    case ListChange::Kind::Append:
        return rows == 1 ? tr("Add %1").arg(nameOf(change.rows.front().second))
                         : tr("Add %n entries", nullptr, int(rows));
    case ListChange::Kind::None:
        break;
    }
    return {};
}

void ListHistory::markSaved()
{
    stack_->setClean();
}

void ListHistory::restart()
{
    restarting_ = true;
    // Clearing an unclean stack emits cleanChanged(true), hence restarting_ around it.
    stack_->clear();
    // Without a clean position, undoing back to the empty start cannot report the list as saved;
    // the next markSaved() sets one.
    if (document_.Edited())
        stack_->resetClean();
    restarting_ = false;
}

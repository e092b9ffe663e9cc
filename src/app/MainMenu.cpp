/*
 * Builds the menu bar from two kinds of action: those shared with the toolbar, which addShared()
 * gives a menu caption, and those made here by addOwn(). Later calls add the version commands and
 * the columns, and spellShortcuts() then writes the keys into the captions, so it has to run after
 * them. The Recent lists submenu is refilled from the model each time it opens. setBusy() and
 * setLocked() both switch actions on and off; locked_ makes setBusy() stand back, so the states
 * saved on locking are the ones that return.
 */
#include "app/MainMenu.h"

#include "app/MainToolBar.h"
#include "ui/ThemeIcon.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QMenu>

namespace {
// Puts a toolbar action on a menu under a caption with its mnemonic; the button keeps
// its caption.
void addShared(QMenu* menu, QAction* action, const QString& menuText)
{
    // Until an icon text is set, Qt derives it from the text. Setting it to its present value
    // fixes the button's caption before setText() changes the text; in the other order the button
    // would take on the menu's caption.
    action->setIconText(action->iconText());
    action->setText(menuText);
    menu->addAction(action);
}

// A command of the menu alone. `shownKey` is a key that belongs to a control, shown
// beside the caption without being taken from the control.
QAction* addOwn(QMenu* menu, const char* name, const QString& text,
                const QKeySequence& shownKey = {}, const char* iconName = nullptr)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    if (iconName)
        action->setIcon(ThemeIcon::icon(QString::fromLatin1(iconName)));
    // A menu draws what follows a tab in its shortcut column. Delete thus shows its key through
    // the text alone; as setShortcut() is not called, the key press still reaches the control that
    // owns it.
    if (!shownKey.isEmpty())
        action->setText(text + u'\t' + shownKey.toString(QKeySequence::NativeText));
    return action;
}
} // namespace

MainMenu::MainMenu(const MainToolBar& bar, QAbstractItemModel& recent, QWidget* window)
    : QMenuBar(window), recentModel_(recent)
{
    setObjectName(QStringLiteral("MainMenu"));

    file_ = addMenu(tr("&File"));
    file_->setObjectName(QStringLiteral("FileMenu"));
    addShared(file_, bar.newAction(), tr("&New"));
    addShared(file_, bar.loadAction(), tr("&Open\u2026"));
    recent_ = file_->addMenu(tr("&Recent lists"));
    recent_->setObjectName(QStringLiteral("RecentMenu"));
    // Filled on opening rather than here, so the submenu shows the model as it is at that moment.
    connect(recent_, &QMenu::aboutToShow, this, &MainMenu::fillRecent);
    addShared(file_, bar.saveAction(), tr("&Save"));
    addShared(file_, bar.saveAsAction(), tr("Save &as\u2026"));
    file_->addSeparator();
    // Locks: the list saved as an OpenPGP message, or plain again.
    lockPassphrase_ = addOwn(file_, "LockPassphraseAction", tr("&Lock with a passphrase\u2026"), {},
                             "changes-prevent");
    lockKey_ = addOwn(file_, "LockKeyAction", tr("Lock to &my key\u2026"), {}, "dialog-password");
    removeLock_ =
        addOwn(file_, "RemoveLockAction", tr("Remove the loc&k\u2026"), {}, "changes-allow");
    // Lets go of the open locked list until its passphrase is given again.
    lockNow_ = addOwn(file_, "LockNowAction", tr("Lock no&w"), {}, "system-lock-screen");
    lockNow_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    // Adding the action to the window as well lets Ctrl+L work while the menu is closed.
    window->addAction(lockNow_);
    // How long a locked list waits for input before it locks on its own.
    lockAfter_ = addOwn(file_, "LockAfterAction", tr("Lock a&fter\u2026"), {}, "appointment-soon");
    lockAfter_->setStatusTip(tr("How many minutes an open locked list waits for your input "
                                "before it locks"));
    file_->addSeparator();
    addShared(file_, bar.importAction(), tr("&Import\u2026"));
    addShared(file_, bar.exportAction(), tr("&Export\u2026"));
    file_->addSeparator();
    quit_ = addOwn(file_, "QuitAction", tr("&Quit"), {}, "application-exit");
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The window's: its key works wherever the focus is.
    window->addAction(quit_);

    edit_ = addMenu(tr("&Edit"));
    edit_->setObjectName(QStringLiteral("EditMenu"));
    addShared(edit_, bar.addEntryAction(), tr("&Add entry\u2026"));
    apply_ = addOwn(edit_, "ApplyAction", tr("A&pply changes"),
                    QKeySequence(Qt::CTRL | Qt::Key_Return), "dialog-ok-apply");
    undo_ = addOwn(edit_, "UndoChangesAction", tr("&Undo changes"), {}, "document-revert");
    edit_->addSeparator();
    delete_ = addOwn(edit_, "DeleteAction", tr("&Delete entries"), QKeySequence(Qt::Key_Delete),
                     "edit-delete");
    rename_ =
        addOwn(edit_, "RenameAction", tr("Re&name entry"), QKeySequence(Qt::Key_F2), "edit-rename");
    copySerial_ = addOwn(edit_, "CopySerialAction", tr("&Copy serial"), {}, "edit-copy");
    copySerial_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    window->addAction(copySerial_);
    edit_->addSeparator();
    // Shows the key of the search action as it is now; the caption does not follow if that
    // shortcut is changed later. The key itself stays with the search action.
    find_ =
        addOwn(edit_, "FindAction", tr("&Find\u2026"), bar.searchAction()->shortcut(), "edit-find");

    view_ = addMenu(tr("&View"));
    view_->setObjectName(QStringLiteral("ViewMenu"));
    addShared(view_, bar.searchAction(), tr("&Search mode"));

    help_ = addMenu(tr("&Help"));
    help_->setObjectName(QStringLiteral("HelpMenu"));
    userGuide_ = addOwn(help_, "UserGuideAction", tr("&User guide"), {}, "help-contents");
    addShared(help_, bar.aboutAction(), tr("&About"));
}

void MainMenu::addListVersions(QAction* undo, QAction* redo, QAction* saveCopy,
                               QAction* restoreBackup)
{
    // Undo and redo go to the top with a separator below them, before Add entry. On an empty menu
    // value(0) is null, and Qt then appends instead.
    QAction* first = edit_->actions().value(0);
    edit_->insertActions(first, {undo, redo});
    edit_->insertSeparator(first);
    // After Save as, before Import.
    QAction* import = nullptr;
    // Finds the first separator of the File menu, the one after Save as, and takes the action
    // behind it, which is the passphrase lock as the constructor builds the menu. The result reads
    // Save as, separator, Save a copy, Restore a backup, separator, Lock with a passphrase. If
    // there were no separator, the null pointer would append both at the end.
    const QList<QAction*> fileActions = file_->actions();
    for (qsizetype i = 0; i < fileActions.size(); ++i)
        if (fileActions[i]->isSeparator()) {
            import = fileActions.value(i + 1);
            break;
        }
    file_->insertActions(import, {saveCopy, restoreBackup});
    file_->insertSeparator(import);
}

void MainMenu::addColumns(const QList<QAction*>& columns)
{
    QMenu* shown = view_->addMenu(tr("&Columns"));
    shown->setObjectName(QStringLiteral("ColumnsMenu"));
    shown->addActions(columns);
}

void MainMenu::fillRecent()
{
    // Clearing deletes the actions this menu owns, and their connections with them, so rows
    // captured at an earlier opening cannot be sent any more.
    recent_->clear();
    const int rows = recentModel_.rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString path = recentModel_.index(row, 0).data().toString();
        // "&" in a path would be taken for a mnemonic; doubled it stands for itself.
        QString caption = path;
        caption.replace(u'&', QStringLiteral("&&"));
        // Rows 0 to 8 get the mnemonics 1 to 9: "/a&b.nrq" in row 0 becomes "&1 /a&&b.nrq". From
        // row 9 on the path stands without a digit, as one key cannot name a two-digit number.
        if (row < 9)
            caption = QStringLiteral("&%1 %2").arg(row + 1).arg(caption);
        connect(recent_->addAction(caption), &QAction::triggered, this,
                [this, row] { emit recentChosen(row); });
    }
    // A disabled line keeps the empty submenu from opening as a blank box.
    if (rows == 0)
        recent_->addAction(tr("No recent lists"))->setEnabled(false);
}

void MainMenu::setBusy(bool busy)
{
    // Locked, they stay off; unlocked, they come back as they were before.
    if (locked_)
        return;
    for (QAction* action : {apply_, undo_, delete_, rename_, copySerial_, find_})
        action->setEnabled(!busy);
    // Turning off the submenu's own action closes the way to all recent lists at once, without
    // touching the single entries.
    recent_->menuAction()->setEnabled(!busy);
}

void MainMenu::setLocked(bool locked)
{
    // A second setLocked(true) would otherwise record every command as off, and unlocking would
    // then leave them all off.
    if (locked == locked_)
        return;
    locked_ = locked;
    if (!locked) {
        // exchange() empties the record while it is being read, so the next lock starts afresh.
        // The QPointer is null for an action deleted in the meantime, such as a recent list whose
        // submenu was cleared.
        for (const auto& [action, wasOn] : std::exchange(offWhileLocked_, {}))
            if (action)
                action->setEnabled(wasOn);
        return;
    }
    // Help is left out, so the guide stays within reach while the list is locked. The list grows
    // as submenus are found, and the loop goes by index because appending may move the elements
    // and would break iterators.
    QList<QMenu*> menus{file_, edit_, view_};
    for (qsizetype i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions()) {
            if (QMenu* sub = action->menu())
                menus.append(sub);
            // Quit must still work while locked. A submenu's own action is not skipped, so Recent
            // lists and Columns are turned off together with their contents.
            if (action == quit_ || action->isSeparator())
                continue;
            offWhileLocked_.append({action, action->isEnabled()});
            action->setEnabled(false);
        }
}

void MainMenu::spellShortcuts()
{
    // Help is included here, unlike in setLocked(), since its captions need their keys as well.
    QList<QMenu*> menus{file_, edit_, view_, help_};
    for (qsizetype i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions()) {
            if (QMenu* sub = action->menu())
                menus.append(sub);
            const QKeySequence key = action->shortcut();
            // A tab means that the key is already in the caption, from addOwn() or from an earlier
            // call, so running this twice adds nothing. Otherwise "&Quit" with Ctrl+Q becomes
            // "&Quit", a tab and the key as the platform spells it.
            if (key.isEmpty() || action->text().contains(u'\t'))
                continue;
            action->setText(action->text() + u'\t' + key.toString(QKeySequence::NativeText));
        }
}

void MainMenu::openFirstMenu()
{
    setActiveAction(file_->menuAction());
}

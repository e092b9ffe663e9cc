#pragma once

#include <QMenuBar>
#include <QPointer>

#include <utility>

class MainToolBar;
class QAbstractItemModel;
class QAction;
class QMenu;

// The window's menu bar: File, Edit, View and Help, each opened by Alt and its
// underlined letter. It holds every toolbar action (the same objects, so the same
// keys, shown beside them) and the commands that have no button. A feature adds its
// command with one line, e.g. `menu->edit()->addAction(action)`.
//
// Keys that belong to one control (Del and F2 in the entry list, Ctrl+Return in the
// entry panel) are shown beside their commands but stay that control's own, so a text
// box keeps its Del.
class MainMenu : public QMenuBar
{
    Q_OBJECT
public:
    // `recent` is the model of recent lists the path box shows.
    MainMenu(const MainToolBar& toolBar, QAbstractItemModel& recent, QWidget* window);

    // The open list's history on the Edit menu, its versions on the File menu.
    void addListVersions(QAction* undo, QAction* redo, QAction* saveCopy, QAction* restoreBackup);
    // The lists' columns that can be shown or hidden, on the View menu.
    void addColumns(const QList<QAction*>& columns);
    QMenu* file() const { return file_; }
    QMenu* edit() const { return edit_; }
    QMenu* view() const { return view_; }
    QMenu* help() const { return help_; }

    QAction* quitAction() const { return quit_; }
    QAction* applyAction() const { return apply_; }
    QAction* undoAction() const { return undo_; }
    QAction* deleteAction() const { return delete_; }
    QAction* renameAction() const { return rename_; }
    QAction* copySerialAction() const { return copySerial_; }
    QAction* findAction() const { return find_; }
    QAction* userGuideAction() const { return userGuide_; }
    QAction* lockPassphraseAction() const { return lockPassphrase_; }
    QAction* lockKeyAction() const { return lockKey_; }
    QAction* removeLockAction() const { return removeLock_; }
    QAction* lockNowAction() const { return lockNow_; }
    QAction* lockAfterAction() const { return lockAfter_; }

    // While a long operation runs, the commands that read or change the list are off.
    void setBusy(bool busy);
    // While the open list is let go of until it is unlocked, every command of the File,
    // Edit and View menus is off but Quit; afterwards each is as it was.
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }
    // Writes each command's key into its caption, after a tab, where the menu shows it
    // anyway: screen readers read a menu item's caption but not the key Qt draws beside it.
    // Runs once every command is on the menus.
    void spellShortcuts();
    // Opens the File menu, as F10 does in desktop programs.
    void openFirstMenu();

signals:
    // A list of the Recent lists submenu was chosen: its row in the recent model.
    void recentChosen(int row);

private:
    void fillRecent();

    QAbstractItemModel& recentModel_;
    QMenu* file_ = nullptr;
    QMenu* recent_ = nullptr;
    QMenu* edit_ = nullptr;
    QMenu* view_ = nullptr;
    QMenu* help_ = nullptr;
    QAction* quit_ = nullptr;
    QAction* apply_ = nullptr;
    QAction* undo_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* rename_ = nullptr;
    QAction* copySerial_ = nullptr;
    QAction* find_ = nullptr;
    QAction* userGuide_ = nullptr;
    QAction* lockPassphrase_ = nullptr;
    QAction* lockKey_ = nullptr;
    QAction* removeLock_ = nullptr;
    QAction* lockNow_ = nullptr;
    QAction* lockAfter_ = nullptr;
    // The commands turned off by setLocked, each with whether it was on.
    QList<std::pair<QPointer<QAction>, bool>> offWhileLocked_;
    bool locked_ = false;
};

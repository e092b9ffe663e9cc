// The window's building and wiring: the toolbar, the menus and the row menu, the lists,
// and the connections from the controller, the models and the panels to the window's
// handlers, which live in TForm1.cpp.
#include "app/TForm1.h"

#include "app/AboutPanel.h"
#include "app/BusyBar.h"
#include "app/BusyGuard.h"
#include "app/EntryEdits.h"
#include "app/EntryListView.h"
#include "app/EntryLists.h"
#include "app/EntryPanel.h"
#include "app/FindPanel.h"
#include "app/ListColumns.h"
#include "app/ListController.h"
#include "app/MainMenu.h"
#include "app/MainToolBar.h"
#include "settings/SettingsFile.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>

// Builds the toolbar, the menus and the lists and joins their signals, so that a user's action
// ends in a window handler or directly in the controller, and the controller's signals come back
// to the path box, the busy bar, the lists and the entry panel. The objects joined must exist
// first: buildLists needs Splitter1, buildMenu needs ToolBar1, busyGuard_ and lists_, and
// wireModels needs menu_, lists_ and the panels. wireModels calls buildRowMenu itself, once
// columns_ is made. The lambdas look up members such as edits_ only when they run.
void TForm1::buildToolBar()
{
    ToolBar1 = new MainToolBar(this);
    addToolBar(Qt::TopToolBarArea, ToolBar1);
    btnLoad = ToolBar1->loadAction();
    btnAdd = ToolBar1->addEntryAction();
    btnSearch = ToolBar1->searchAction();
    btnAbout = ToolBar1->aboutAction();
    PathComboBox = ToolBar1->pathBox();
    // Its key goes to the find box rather than out of search mode (eventFilter).
    btnSearch->installEventFilter(this);
    // The handler's type is left open, so a slot that returns a value, like btnSaveAsClick, fits
    // as well; the connection drops that result and the action's checked flag.
    const auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };
    on(ToolBar1->newAction(), &TForm1::btnNewClick);
    on(btnLoad, &TForm1::btnLoadClick);
    on(ToolBar1->saveAction(), &TForm1::btnSaveClick);
    on(ToolBar1->saveAsAction(), &TForm1::btnSaveAsClick);
    on(btnAdd, &TForm1::btnAddClick);
    on(ToolBar1->importAction(), &TForm1::btnImportClick);
    on(ToolBar1->exportAction(), &TForm1::btnExportClick);
    on(btnSearch, &TForm1::btnSearchClick);
    on(btnAbout, &TForm1::btnAboutClick);
    // activated comes only from the user's own choice in the box, not from setCurrentIndex in
    // code.
    connect(PathComboBox, &QComboBox::activated, this, &TForm1::PathComboBoxClick);
}

void TForm1::buildMenu()
{
    menu_ = new MainMenu(*ToolBar1, controller_->recentPaths(), this);
    setMenuBar(menu_);
    busyGuard_->guard(menu_);
    // The box and the menu share the controller's recent paths, so a row means the same entry in
    // both. The row is set first, which puts its path in the box; the handler is then called by
    // hand, because setting the index does not emit activated.
    connect(menu_, &MainMenu::recentChosen, this, [this](int row) {
        PathComboBox->setCurrentIndex(row);
        PathComboBoxClick();
    });
    // Quitting goes through close, so closeEvent runs and can still keep the window open.
    connect(menu_->quitAction(), &QAction::triggered, this, &QWidget::close);
    connect(menu_->applyAction(), &QAction::triggered, this, &TForm1::BitBtnApplyClick);
    // This is the entry panel's Undo, which drops typing. The list's undo and redo are other
    // actions, added to the menu in wireVersions.
    connect(menu_->undoAction(), &QAction::triggered, this, &TForm1::BitBtnUndoClick);
    connect(menu_->deleteAction(), &QAction::triggered, this, &TForm1::deleteSelectedRows);
    connect(menu_->renameAction(), &QAction::triggered, lists_, &EntryLists::renameSelectedRow);
    connect(menu_->copySerialAction(), &QAction::triggered, this, &TForm1::copySerial);
    connect(menu_->findAction(), &QAction::triggered, this, &TForm1::showFindBox);
    connect(menu_->userGuideAction(), &QAction::triggered, this, &TForm1::showUserGuide);
    connect(menu_->lockPassphraseAction(), &QAction::triggered, controller_.get(),
            &ListController::lockWithPassphrase);
    connect(menu_->lockKeyAction(), &QAction::triggered, controller_.get(),
            &ListController::lockToOwnKeys);
    connect(menu_->removeLockAction(), &QAction::triggered, controller_.get(),
            &ListController::removeLock);
    connect(menu_->lockNowAction(), &QAction::triggered, this, &TForm1::lockNow);
    connect(menu_->lockAfterAction(), &QAction::triggered, this, &TForm1::askLockAfter);
    // Two kinds of lock meet here: menu_->isLocked() is set while the lock view stands in for the
    // lists, and locking().isLocked() tells whether the open list is a locked one, which is what
    // Remove lock needs.
    connect(menu_->file(), &QMenu::aboutToShow, this, [this] {
        if (menu_->isLocked())
            return;
        // Lock now stays on: its key says why when there is nothing to lock.
        menu_->removeLockAction()->setEnabled(document().locking().isLocked());
    });
    connect(menu_->edit(), &QMenu::aboutToShow, this, &TForm1::updateEditActions);
}

void TForm1::updateEditActions()
{
    if (menu_->isLocked())
        return;
    // What the entry list's keys and the panel's buttons would do now.
    const bool rows = !isBusy() && !SearchMode() && lists_->hasSelection(0);
    // Delete and Rename work on the entry list only. With an entry selected there but search mode
    // on, rows is false and both are off, while Copy serial stays on unless the window is busy.
    menu_->deleteAction()->setEnabled(rows);
    menu_->renameAction()->setEnabled(rows);
    menu_->applyAction()->setEnabled(PanelProgram->applyEnabled());
    menu_->undoAction()->setEnabled(PanelProgram->applyEnabled());
    menu_->copySerialAction()->setEnabled(!isBusy());
}

void TForm1::buildRowMenu()
{
    // The commands on the rows, as the Edit and View menus hold them.
    rowMenu_ = new QMenu(this);
    rowMenu_->setObjectName(QStringLiteral("RowMenu"));
    rowMenu_->setAccessibleName(tr("Entry commands"));
    // These are the menu bar's own action objects, not copies, so enabling or disabling one in
    // updateEditActions shows in both places.
    rowMenu_->addAction(menu_->copySerialAction());
    rowMenu_->addAction(menu_->renameAction());
    rowMenu_->addAction(menu_->deleteAction());
    rowMenu_->addSeparator();
    rowMenu_->addAction(btnAdd);
    rowMenu_->addSeparator();
    QMenu* shown = rowMenu_->addMenu(tr("&Columns"));
    shown->setObjectName(QStringLiteral("RowColumnsMenu"));
    shown->addActions(columns_->actions());
    // The list number is captured by value, so each view keeps its own: 0 for the entries, 1 for
    // the results.
    for (int list = 0; list < 2; ++list)
        connect(lists_->view(list), &EntryListView::rowMenuRequested, this,
                [this, list](const QPoint& at) { showRowMenu(list, at); });
}

void TForm1::showRowMenu(int list, const QPoint& at)
{
    // The commands act on the entry shown, so the row chosen is shown first.
    if (lists_->hasSelection(list))
        showEntry(list);
    // Only the Edit menu refreshes these actions by itself when it opens, so the row menu has to
    // ask for it. It comes after showEntry, as the panel's state decides Apply and Undo.
    updateEditActions();
    rowMenu_->popup(at);
}

void TForm1::buildLists()
{
    lists_ = new EntryLists(Splitter1);
    ListView1 = lists_->view(0);
    ListView2 = lists_->view(1);
    Splitter1->addWidget(lists_);
    connect(lists_, &EntryLists::deletePressed, this, &TForm1::deleteSelectedRows);
    connect(lists_, &EntryLists::keyReleased, this,
            [this](int list) { list == 0 ? ListView1Click() : ListView2Click(); });
}

QString TForm1::emptyListHint() const
{
    // The keys are read from the actions, so the hint follows a changed shortcut.
    const QString add = btnAdd->shortcut().toString(QKeySequence::NativeText);
    const QString open = btnLoad->shortcut().toString(QKeySequence::NativeText);
    if (acceptDrops() || ListView1->acceptDrops())
        return tr("No entries yet. Press %1 to add one, %2 to open a list, or drop a list "
                  "file here.")
            .arg(add, open);
    return tr("No entries yet. Press %1 to add one or %2 to open a list.").arg(add, open);
}

void TForm1::wireController()
{
    ListController& c = *controller_;
    // The controller asks through this before it drops the panel's typing; false means the action
    // must stop.
    c.setApplyQuestion([this] { return AskToApplyChanges(); });
    PathComboBox->setModel(&c.recentPaths());
    connect(PathComboBox, &QComboBox::editTextChanged, &c, &ListController::setPathText);
    // Text set here comes back through editTextChanged to setPathText. The loop ends there, as the
    // box emits only when its text really changes.
    connect(&c, &ListController::pathTextShown, PathComboBox, &QComboBox::setEditText);
    connect(&c, &ListController::statusChanged, this, &TForm1::setStatus);
    connect(&c, &ListController::progressChanged, busyBar_, &BusyBar::setProgress);
    connect(&c, &ListController::cancellableChanged, busyBar_, &BusyBar::setCancellable);
    connect(busyBar_, &BusyBar::cancelClicked, &c, &ListController::requestCancel);
    connect(&c, &ListController::busyChanged, this, &TForm1::busyChanged);
    connect(&c, &ListController::panelOutdated, this, &TForm1::ClearEntryPanel);
    connect(&c, &ListController::failed, this, &TForm1::showError);
    connect(&c, &ListController::rowsRebuilding, ListView1, &EntryListView::setRebuilding);
}

void TForm1::wireModels()
{
    // The models go in first, because a header has no sections until its view has a model.
    lists_->setModels(document().entryList(), document().resultList());
    columns_ = new ListColumns(*ListView1, *ListView2, this);
    menu_->addColumns(columns_->actions());
    buildRowMenu();
    // Runs when the controller saves settings, so it stores the columns and panel width as they
    // are then, not as they were at wiring.
    controller_->setAlsoSave([this](SettingsFile& settings) {
        columns_->store(settings);
        settings.setPanelWidth(panelWidth());
    });
    connect(ListView1, &EntryListView::typedToRow, this, &TForm1::ListView1Click);
    connect(ListView2, &EntryListView::typedToRow, this, &TForm1::ListView2Click);
    // The sort arrow follows what the controller reports rather than the click: sortShown(1, 0,
    // false) marks the first column of ListView2 as descending.
    connect(controller_.get(), &ListController::sortShown, this,
            [this](int list, int section, bool ascending) {
                lists_->view(list)->setSortOrder(section, ascending ? Qt::AscendingOrder
                                                                    : Qt::DescendingOrder);
            });
    connect(ListView1, &EntryListView::clicked, this, &TForm1::ListView1Click);
    connect(ListView2, &EntryListView::clicked, this, &TForm1::ListView2Click);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView1ColumnClick);
    connect(ListView2->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView2ColumnClick);
    connect(&document().entryList(), &EntryListModel::nameRefused, this,
            [this](const QString& character) { edits_->refuse(character, tr("Program")); });
    connect(PanelProgram, &EntryPanel::applyClicked, this, &TForm1::BitBtnApplyClick);
    // The title marks both unapplied typing and unsaved changes, so it needs the panel's signal as
    // well as the document's.
    connect(PanelProgram, &EntryPanel::applyEnabledChanged, this, &TForm1::updateTitle);
    connect(&document(), &ListDocument::stateChanged, this, &TForm1::updateTitle);
    connect(PanelProgram, &EntryPanel::undoClicked, this, &TForm1::BitBtnUndoClick);
    connect(Panel3, &FindPanel::searchRequested, this, &TForm1::SpeedButton1Click);
    connect(Panel3, &FindPanel::searchAsYouTypeRequested, this, &TForm1::searchAsYouType);
    connect(Panel3, &FindPanel::closeRequested, this, &TForm1::leaveSearchMode);
    // Entering the results may still leave nothing selected, for instance when the search found
    // nothing; the entry panel is then left as it is.
    connect(Panel3, &FindPanel::resultsRequested, this, [this] {
        lists_->enterResults();
        if (lists_->hasSelection(1))
            ListView2Click();
    });
    connect(lists_, &EntryLists::resultsLeft, this, &TForm1::showFindBox);
    connect(PanelProgram, &EntryPanel::copySerialClicked, this, &TForm1::copySerial);
    connect(AboutPanel1, &AboutPanel::urlClicked, this, &TForm1::UrlLabelClick);
    connect(AboutPanel1, &AboutPanel::closeRequested, this, &TForm1::btnAboutClick);
}

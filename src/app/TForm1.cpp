#include "app/TForm1.h"

#include "app/AboutPanel.h"
#include "app/AppIcon.h"
#include "app/BusyBar.h"
#include "app/BusyGuard.h"
#include "app/EntryEdits.h"
#include "app/EntryListView.h"
#include "app/EntryLists.h"
#include "app/EntryPanel.h"
#include "app/FindPanel.h"
#include "app/IdleLock.h"
#include "app/ListColumns.h"
#include "app/ListHistory.h"
#include "app/ListLock.h"
#include "app/ListSearch.h"
#include "app/ListVersions.h"
#include "app/MainMenu.h"
#include "app/MainToolBar.h"
#include "app/SerialClipboard.h"
#include "app/StatusLine.h"
#include "app/UserGuideWindow.h"
#include "dialogs/TForm3.h"
#include "format/FileError.h"
#include "settings/DesktopApp.h"
#include "settings/FileTypeRegistration.h"
#include "settings/FreedesktopRegistry.h"
#include "settings/ReadMeFile.h"
#include "settings/SettingsFile.h"
#include "ui/UserPrompts.h"

#include "NumiraVersion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString titleText()
{
    return QString::fromLatin1(Numira::Title);
}
// The path of the one local file a drag carries, or nothing.
QString draggedFile(const QMimeData* mime)
{
    // Exactly one local file counts: two files, or a single web address, give an empty path, which
    // the drag handlers take as nothing to accept.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 ||
        !mime->urls().first().isLocalFile())
        return {};
    return mime->urls().first().toLocalFile();
}

} // namespace

TForm1::TForm1(AppEnvironment env, UserPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), env_(std::move(env)), prompts_(prompts),
      controller_(std::make_unique<ListController>(env_.programDir, env_.locations, prompts))
{
    setObjectName(QStringLiteral("Form1"));
    resize(737, 456);
    // A list dropped on the window opens; a CSV or JSON file is offered for import.
    setAcceptDrops(true);
    buildToolBar();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel3 = new FindPanel(central);
    Panel3->hide();
    column->addWidget(Panel3);
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    buildLists();
    auto* panels = new QWidget(Splitter1);
    auto* panelRow = new QHBoxLayout(panels);
    panelRow->setContentsMargins(0, 0, 0, 0);
    panelRow->setSpacing(0);
    AboutPanel1 = new AboutPanel(panels);
    AboutPanel1->hide();
    PanelProgram = new EntryPanel(panels);
    panelRow->addWidget(AboutPanel1);
    panelRow->addWidget(PanelProgram);
    Splitter1->addWidget(panels);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    column->addWidget(Splitter1, 1);
    busyBar_ = new BusyBar(central);
    column->addWidget(busyBar_);
    setCentralWidget(central);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusLine_ = new StatusLine(bar);
    bar->addWidget(statusLine_, 1);
    setStatusBar(bar);
    busyGuard_ = new BusyGuard(this);
    busyGuard_->guard(ToolBar1);
    busyGuard_->guard(ToolBar1->actions());
    busyGuard_->guard(lists_);
    busyGuard_->guard(Panel3);

    form3_ = new TForm3(this);
    form3_->hide();
    serialClipboard_ = new SerialClipboard(this);
    edits_ = new EntryEdits(*PanelProgram, *controller_, prompts_, *serialClipboard_, this);
    connect(edits_, &EntryEdits::statusChanged, this, &TForm1::setStatus);
    search_ = new ListSearch(*Panel3, *lists_, *PanelProgram, *btnSearch, *controller_, this);
    buildMenu();
    buildLock();
    connect(search_, &ListSearch::statusChanged, this, &TForm1::setStatus);
    connect(search_, &ListSearch::progressChanged, busyBar_, &BusyBar::setProgress);
    FormCreate();
    ListView1->setEmptyText(emptyListHint());
    // Wide enough for the whole toolbar, path box included, in the language shown.
    resize(size().expandedTo(QSize(ToolBar1->sizeHint().width(), 0)));
}

TForm1::~TForm1()
{
    // Done here, in the destructor's body, so that the controller finishes while the members and
    // child widgets still exist.
    FormDestroy();
}

void TForm1::FormCreate()
{
    setWindowTitle(titleText());
    Panel3->setButtonIcon(btnSearch->icon());
    wireController();
    wireModels();
    wireVersions();
    menu_->spellShortcuts();
    // F10 opens the menus, as in desktop programs; not while long work runs.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(QStringLiteral("OpenMenuShortcut"));
    connect(f10, &QShortcut::activated, this, [this] {
        if (!isBusy())
            menu_->openFirstMenu();
    });
    setWindowIcon(AppIcon::icon());
    LoadSettings();
    // A keyboard user starts in the list.
    ListView1->setFocus(Qt::OtherFocusReason);
    // What a window that ended without tidying up (a crash) left behind; live windows
    // keep theirs.
    controller_->sweepOrphans();
}

// ---------------------------------------------------------------- conventions

void TForm1::updateTitle()
{
    if (lockedAway()) {
        // Let go of until unlocked: nothing in memory to be changed.
        QString name = QFileInfo(listLock_->lockedPath()).fileName();
        name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        setWindowFilePath(listLock_->lockedPath());
        setWindowTitle(tr("%1[*] (locked) \u2014 %2").arg(name, titleText()));
        setWindowModified(false);
        return;
    }
    if (!document().FileOpen()) {
        setWindowFilePath(QString());
        setWindowTitle(titleText());
        setWindowModified(false);
        return;
    }
    const QString path = document().CurrentPath();
    setWindowFilePath(path);
    // "[*]" in a file name would be taken for the mark; doubled it stands for itself.
    QString name = QFileInfo(path).fileName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    if (document().locking().isLocked())
        setWindowTitle(tr("%1[*] (locked) \u2014 %2").arg(name, titleText()));
    else
        setWindowTitle(tr("%1[*] \u2014 %2").arg(name, titleText()));
    setWindowModified(document().Edited() || hasUnappliedEdits());
}

QString TForm1::statusText() const
{
    return statusLine_->text();
}

void TForm1::setStatus(const QString& text)
{
    statusLine_->showMessage(text);
}

// One failure is told twice, briefly on the status line and in full in a prompt. With the lead
// "Not saved", the reason "disk full" and the file a.nrq, the line reads "Not saved: disk full
// (a.nrq)"; without a file the brackets are left out. An empty statusLead leaves the status line
// as it is.
void TForm1::showError(const QString& reason, const QString& file, const QString& sentence,
                       const QString& statusLead, const QString& messageLead)
{
    if (!statusLead.isEmpty())
        statusLine_->showMessage(file.isEmpty() ? tr("%1: %2").arg(statusLead, reason)
                                                : tr("%1: %2 (%3)").arg(statusLead, reason, file),
                                 StatusLine::Kind::Error);
    prompts_.showError(messageLead + sentence);
}

void TForm1::busyChanged(bool busy)
{
    busyBar_->setWorking(busy);
    // Messages are shown as the work goes on and told once it is over, after the focus
    // has settled: the outcome is the last thing a screen reader says.
    if (isBusy())
        statusLine_->holdAnnouncements(true);
    // The toolbar, the lists and the find panel take no input meanwhile; they are not
    // disabled, which would tell assistive tools of every widget inside them.
    busyGuard_->setOn(isBusy());
    menu_->setBusy(busy);
    ClearEntryPanel();
    if (busy && aboutShown_)
        HideAbout();
    if (!busy && !isBusy()) {
        // The panel was emptied under the cursor: the user goes on from the list's row.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !focus->isVisible() || PanelProgram->isAncestorOf(focus) ||
            AboutPanel1->isAncestorOf(focus))
            lists_->view(SearchMode() ? 1 : 0)->setFocus(Qt::OtherFocusReason);
        statusLine_->holdAnnouncements(false);
    }
    if (!busy && !isBusy() && closePending_) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TForm1::ClearEntryPanel()
{
    PanelProgram->clear();
}

void TForm1::setFieldShowLimit(qsizetype bytes)
{
    PanelProgram->setFieldShowLimit(bytes);
}

EntryId TForm1::shownEntry() const
{
    return PanelProgram->entry();
}

// ---------------------------------------------------------------- start-up

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Right after the first show, whether or not the window is ever activated: without
    // a window manager, or on a desktop that keeps new windows from taking the focus,
    // activation never comes.
    if (!startupQueued_) {
        // A window is shown again after being hidden, so the flag keeps the start-up step from
        // being queued a second time.
        startupQueued_ = true;
        // Queued, so it runs from the event loop once the show event has been dealt with, and any
        // question it asks appears over a window already on screen.
        QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
    }
}

void TForm1::FormActivate()
{
    if (startupDone_)
        return;
    // Set before any work, since a prompt opened below runs its own event loop and could let a
    // second call in.
    startupDone_ = true;
    // repaint() draws at once, without waiting for the event loop, so the window is not left blank
    // while the list named on the command line is opened.
    if (!env_.arguments.isEmpty())
        repaint();
    // A list a crashed program left unsaved comes first; restored, it is the open list.
    if (!versions_->offerRecovery())
        controller_->openAtStart(env_.arguments);
}

// ---------------------------------------------------------------- the list's life

void TForm1::btnAddClick()
{
    if (!document().FileOpen() || isBusy() || !AskToApplyChanges())
        return;
    EntryHandOver& handOver = controller_->handOver();
    for (;;) {
        form3_->Tag = TForm3::OutcomeCancel;
        {
            TForm3 dialog(handOver, prompts_, form3_, this);
            prompts_.execDialog(dialog);
        }
        const int outcome = form3_->Tag;
        if (!handOver.EntryProgram.isEmpty() &&
            (outcome == TForm3::OutcomeOK || outcome == TForm3::OutcomeBounce)) {
            // The new row is heard first, then the outcome.
            statusLine_->holdAnnouncements(true);
            const bool added = controller_->addHandedOver();
            if (added) {
                // The user goes on from the entry just added.
                lists_->selectEntry(0, controller_->addedEntry());
                if (!SearchMode())
                    ListView1Click();
            }
            statusLine_->holdAnnouncements(false);
            if (!added)
                return;
        }
        if (outcome != TForm3::OutcomeBounce)
            return;
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    // A locked list let go of waits for its passphrase before anything else opens.
    if (!draggedFile(event->mimeData()).isEmpty() && !isBusy() && !lockedAway())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString path = draggedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    controller_->dropFile(path);
}

// ---------------------------------------------------------------- showing an entry

void TForm1::showEntry(int list)
{
    const EntryId id = lists_->selectedEntry(list);
    if (id == NoEntry)
        return; // no row selected, or the placeholder row that stands for no entry
    // Three cases with unapplied typing: the same entry is left alone; another entry is shown if
    // the question allows it; otherwise the earlier selection comes back.
    if (hasUnappliedEdits()) {
        // Showing the entry again would throw the typing away.
        if (id == PanelProgram->entry())
            return;
        if (!AskToApplyChanges()) {
            // The click has already moved the selection to the other row, so it is put back to
            // match the entry still shown in the panel.
            lists_->restoreSelection(list);
            return;
        }
    }
    // The second argument tells the editor whether the entry was picked from the search results.
    edits_->show(id, list == 1);
    // Remembered only once the entry is shown, so a later refusal returns to the row that belongs
    // to the panel's content.
    lists_->rememberSelection(list);
}

// ---------------------------------------------------------------- keys in the lists

void TForm1::deleteSelectedRows()
{
    if (!AskToApplyChanges())
        return;
    const std::size_t n = lists_->removeSelectedRows(
        [this](std::vector<int> rows) { return document().removeRows(std::move(rows)); });
    // Del marks the list edited even when it found no row to remove, as it always has.
    if (n == 0)
        document().markEdited();
    // The row that took the place of those removed, before the count.
    ListView1->reportFocusedRow();
    setStatus(tr("Removed %1 entries. %2 entries remaining.")
                  .arg(n)
                  .arg(document().entryList().rowCount()));
    ListView1Click();
}

void TForm1::sortByHeader(int list, int section)
{
    if (!controller_->sortByColumn(list, section))
        return;
    const QHeaderView* header = lists_->view(list)->header();
    const QString heading =
        header->model()->headerData(header->sortIndicatorSection(), Qt::Horizontal).toString();
    setStatus(header->sortIndicatorOrder() == Qt::AscendingOrder
                  ? tr("Sorted by %1, A to Z").arg(heading)
                  : tr("Sorted by %1, Z to A").arg(heading));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The shortcut event comes from the key alone. Stopping it here keeps the action from
    // toggling, while a click on the button still switches the search on and off.
    if (watched == btnSearch && event->type() == QEvent::Shortcut) {
        showFindBox();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- entry edits

void TForm1::BitBtnUndoClick()
{
    // Undo throws the typing away on purpose: no question, and the same entry is shown
    // again. With no row selected nothing changes.
    if (!lists_->hasSelection(0))
        return;
    // Has to come before the next call: showEntry leaves the panel untouched when the same entry
    // is chosen while edits are unapplied, and the typing would stay.
    PanelProgram->setApplyEnabled(false);
    ListView1Click();
}

// ---------------------------------------------------------------- About

void TForm1::btnAboutClick()
{
    // The click has already flipped the button, so after a refusal it is set back to what is
    // really shown. setChecked does not emit triggered, so this handler is not entered again.
    if (!AskToApplyChanges()) {
        btnAbout->setChecked(aboutShown_);
        return;
    }
    if (aboutShown_)
        HideAbout();
    else
        ShowAbout();
}

void TForm1::ShowAbout()
{
    if (aboutShown_)
        return;
    aboutShown_ = true;
    btnAbout->setChecked(true);
    QWidget* focus = QApplication::focusWidget();
    focusBeforeAbout_ = AboutPanel1->isAncestorOf(focus) ? nullptr : focus;
    sizesBeforeAbout_ = Splitter1->sizes();
    AboutPanel1->show();
    // The panel is entered, so that a keyboard user lands in what just opened.
    AboutPanel1->enter();
    ClearEntryPanel();
    const QString readMe = readMePath();
    try {
        AboutPanel1->showIn(*PanelProgram, readMe);
    } catch (const FileError& e) {
        showReadMeError(e, readMe);
    }
}

QString TForm1::readMePath() const
{
    // Beside the program file or in an installed program's documentation folder; else
    // beside the program as the test's or the user's folder names it.
    const QString readMe = ReadMeFile::locate(QFileInfo(env_.programPath).absolutePath());
    return readMe.isEmpty() ? ReadMeFile::find(env_.programDir) : readMe;
}

void TForm1::showReadMeError(const FileError& e, const QString& readMe)
{
    showError(e.reason(), readMe,
              tr("Cannot read the read-me file (%1)\n\nFile: %2").arg(e.reason(), readMe),
              QString(), QString());
}

void TForm1::HideAbout()
{
    if (!aboutShown_)
        return;
    aboutShown_ = false;
    btnAbout->setChecked(false);
    // Back where the user was, when the focus was in what closes or shows other text.
    QWidget* focus = QApplication::focusWidget();
    const bool returnFocus =
        !focus || AboutPanel1->isAncestorOf(focus) || PanelProgram->isAncestorOf(focus);
    AboutPanel1->hide();
    ClearEntryPanel();
    PanelProgram->setSerialScrolls(false);
    // The border goes back where the user had it.
    Splitter1->setSizes(sizesBeforeAbout_);
    ListView1Click();
    if (returnFocus)
        (focusBeforeAbout_ ? focusBeforeAbout_.data() : lists_->view(SearchMode() ? 1 : 0))
            ->setFocus(Qt::OtherFocusReason);
}

void TForm1::showUserGuide()
{
    const QString readMe = readMePath();
    if (readMe.isEmpty()) {
        const QString missing = tr("The user guide (ReadMe.txt) is not installed.");
        setStatus(missing);
        prompts_.showError(missing);
        return;
    }
    QString text;
    try {
        text = ReadMeFile::read(readMe);
    } catch (const FileError& e) {
        showReadMeError(e, readMe);
        return;
    }
    if (!guide_)
        guide_ = new UserGuideWindow(this);
    guide_->setGuide(text);
    guide_->show();
    guide_->raise();
    guide_->activateWindow();
    guide_->text()->setFocus(Qt::OtherFocusReason);
}

void TForm1::UrlLabelClick()
{
    prompts_.openUrl(AboutPanel1->url());
}

// ---------------------------------------------------------------- settings

int TForm1::panelWidth() const
{
    // As the user left it: About widens the panels only while it is shown.
    const QList<int> sizes = aboutShown_ ? sizesBeforeAbout_ : Splitter1->sizes();
    return sizes.value(1);
}

void TForm1::setPanelWidth(int width)
{
    const int whole = std::max(Splitter1->width(), width + 1);
    Splitter1->setSizes({whole - width, width});
}

QList<QAction*> TForm1::columnActions() const
{
    return columns_->actions();
}

void TForm1::LoadSettings()
{
    controller_->loadSettings([this](const StoredSettings& stored) {
        serialClipboard_->setClearAfterSeconds(stored.clearClipboardSeconds);
        idleLock_->setMinutes(stored.lockAfterMinutes);
        columns_->restore(SettingsFile(controller_->settingsPath()));
        if (stored.panelWidth > 0)
            setPanelWidth(stored.panelWidth);
        if (stored.reggedFileTypes == 0 && DesktopApp::needsPerUserRegistration()) {
            FreedesktopRegistry registry(AppIcon::png(48), AppIcon::svg(), env_.programFile,
                                         AppIcon::lockedListSvg());
            RegisterFileType(registry, env_.programPath, [&] {
                SettingsFile(controller_->settingsPath()).setReggedFileTypes(1);
            });
        }
    });
}

// ---------------------------------------------------------------- closing

void TForm1::closeEvent(QCloseEvent* event)
{
    if (isBusy()) {
        // An open or import is under way; close once it has finished.
        closePending_ = true;
        event->ignore();
        return;
    }
    // A list set aside has nothing in memory to save, and no save without its passphrase:
    // its unsaved changes stay sealed in its journal for the next start, which offers them
    // as kept so, or go, as the user says; or the window stays to be unlocked.
    if (lockedAway()) {
        const int changes = listLock_->unsavedChanges();
        const int answer =
            changes == 0
                ? 0
                : prompts_.askChoice(
                      tr("%1 is locked and has %n unsaved change(s), which can be saved only "
                         "once it is unlocked. Keep them sealed for the next start, where "
                         "Numira offers them after the passphrase?",
                         nullptr, changes)
                          .arg(listLock_->lockedPath()),
                      {tr("Keep them"), tr("Discard them"), tr("Cancel")});
        if (answer == 0)
            listLock_->keepForNextStart();
        else if (answer == 1)
            listLock_->discardChanges();
        else {
            event->ignore();
            return;
        }
        event->accept();
    } else if (controller_->mayClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm1::FormDestroy()
{
    // Keeps finish() to a single call, however often this is reached.
    if (destroyed_)
        return;
    destroyed_ = true;
    controller_->finish();
}

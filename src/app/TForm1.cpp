#include "app/TForm1.h"

#include "app/AboutPanel.h"
#include "app/AppIcon.h"
#include "app/EntryListView.h"
#include "app/EntryPanel.h"
#include "app/FindPanel.h"
#include "app/NamedComboBox.h"
#include "app/SerialClipboard.h"
#include "dialogs/TForm3.h"
#include "entries/NameOrder.h"
#include "exchange/DocumentExchange.h"
#include "exchange/ExchangeFormat.h"
#include "format/Cp1252.h"
#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListFormat.h"
#include "format/RegularFile.h"
#include "settings/DesktopApp.h"
#include "settings/FileTypeRegistration.h"
#include "settings/FreedesktopRegistry.h"
#include "settings/ReadMeFile.h"
#include "settings/SettingsFile.h"
#include "settings/WorkingCopySweep.h"
#include "storage/EntryAppender.h"
#include "storage/ListImporter.h"
#include "storage/ListSaver.h"
#include "ui/StoreRefusal.h"
#include "ui/UserPrompts.h"

#include "NumiraVersion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString versionText()
{
    return QString::fromLatin1(Numira::Version);
}

QString titleText()
{
    return QString::fromLatin1(Numira::Title);
}
QString openFilter()
{
    return QCoreApplication::translate("TForm1", "Numira Files (*.NRQ *.nrq);;All Files (*)");
}

// Lists and the open formats; the filter picked decides the format, else the extension.
QString importFilter()
{
    return QCoreApplication::translate("TForm1", "Numira Files (*.NRQ *.nrq);;CSV Files (*.csv);;"
                                                 "JSON Files (*.json);;All Files (*)");
}

QString exportFilter()
{
    return QCoreApplication::translate("TForm1", "CSV Files (*.csv);;JSON Files (*.json)");
}

// The open format a picked filter entry stands for, from the extension it names.
std::optional<EntryWriter::Format> formatOfFilter(const QString& filter)
{
    if (filter.contains(QLatin1String("*.csv")))
        return EntryWriter::Format::Csv;
    if (filter.contains(QLatin1String("*.json")))
        return EntryWriter::Format::Json;
    return std::nullopt;
}

// The path of the one local file a drag carries, or nothing.
QString draggedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 ||
        !mime->urls().first().isLocalFile())
        return {};
    return mime->urls().first().toLocalFile();
}

QString saveFilter()
{
    return QCoreApplication::translate("TForm1", "Numira File (*.NRQ *.nrq);;All Files (*)");
}

// A field's text as the memo shows it: Windows-1252 decoded.
QString forMemo(const QByteArray& field)
{
    return Cp1252::decode(field);
}
} // namespace

// Keeps the busy state for the length of one operation, also when it fails.
class TForm1::BusyScope
{
public:
    explicit BusyScope(TForm1& form) : form_(form) { form_.BeginBusy(); }
    ~BusyScope() { form_.EndBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TForm1& form_;
};

TForm1::TForm1(AppEnvironment env, UserPrompts& prompts, QWidget* parent)
    : QMainWindow(parent), env_(std::move(env)), prompts_(prompts)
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
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setFixedHeight(16);
    ProgressBar1->setTextVisible(false);
    // Beside the bar while an open runs: a copy of a huge list can take long.
    auto* progressRow = new QHBoxLayout();
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(ProgressBar1, 1);
    btnCancel = new QPushButton(tr("Cancel"), central);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(tr("Cancel opening"));
    btnCancel->setToolTip(tr("Stop opening the list (Esc)"));
    btnCancel->hide();
    progressRow->addWidget(btnCancel);
    column->addLayout(progressRow);
    connect(btnCancel, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelShortcut_->setEnabled(false);
    connect(cancelShortcut_, &QShortcut::activated, btnCancel, &QPushButton::click);
    setCentralWidget(central);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusLabel_ = new QLabel(bar);
    statusLabel_->setObjectName(QStringLiteral("StatusText"));
    bar->addWidget(statusLabel_, 1);
    setStatusBar(bar);

    form3_ = new TForm3(this);
    form3_->hide();
    serialClipboard_ = new SerialClipboard(this);
    FormCreate();
    ListView1->setEmptyText(emptyListHint());
}

TForm1::~TForm1()
{
    FormDestroy();
}

// ---------------------------------------------------------------- building

void TForm1::buildToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setMinimumHeight(41);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont captionFont = ToolBar1->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    ToolBar1->setFont(captionFont);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    const auto icon = [this](const char* themeName, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(themeName), style()->standardIcon(fallback));
    };
    const auto action = [this](const char* name, const QString& caption, const QString& hint,
                               const QIcon& picture, const QKeySequence& shortcut) {
        auto* a = new QAction(picture, caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setShortcut(shortcut);
        ToolBar1->addAction(a);
        QWidget* b = ToolBar1->widgetForAction(a);
        b->setObjectName(a->objectName());
        b->setAccessibleName(caption);
        return a;
    };
    btnNew = action("btnNew", tr("New"), tr("Create New File"),
                    icon("document-new", QStyle::SP_FileIcon), QKeySequence::New);
    btnLoad = action("btnLoad", tr("Load"), tr("Load File"),
                     icon("document-open", QStyle::SP_DialogOpenButton), QKeySequence::Open);
    btnSave = action("btnSave", tr("Save"), tr("Save current file"),
                     icon("document-save", QStyle::SP_DialogSaveButton), QKeySequence::Save);
    btnSaveAs = action("btnSaveAs", tr("Save as"), tr("Save file as..."),
                       icon("document-save-as", QStyle::SP_DriveFDIcon),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ToolBar1->addSeparator();
    btnAdd = action("btnAdd", tr("Add"), tr("Add entry to file"),
                    icon("list-add", QStyle::SP_FileDialogNewFolder), QKeySequence(Qt::Key_Insert));
    btnImport =
        action("btnImport", tr("Import"), tr("Import file into list"),
               icon("document-import", QStyle::SP_ArrowDown), QKeySequence(Qt::CTRL | Qt::Key_I));
    btnExport =
        action("btnExport", tr("Export"), tr("Export list to CSV or JSON"),
               icon("document-export", QStyle::SP_ArrowUp), QKeySequence(Qt::CTRL | Qt::Key_E));
    ToolBar1->addSeparator();
    btnSearch = action("btnSearch", tr("Search"), tr("Search file"),
                       icon("edit-find", QStyle::SP_FileDialogContentsView), QKeySequence::Find);
    btnSearch->setCheckable(true);
    // Its key goes to the find box rather than out of search mode (eventFilter).
    btnSearch->installEventFilter(this);
    ToolBar1->addSeparator();
    btnAbout =
        action("btnAbout", tr("About"), tr("About"),
               icon("help-about", QStyle::SP_MessageBoxInformation), QKeySequence(Qt::Key_F1));
    btnAbout->setCheckable(true);
    ToolBar1->addSeparator();
    PathComboBox = new NamedComboBox(ToolBar1);
    PathComboBox->setObjectName(QStringLiteral("PathComboBox"));
    PathComboBox->setAccessibleName(tr("Recent lists"));
    PathComboBox->setEditable(true);
    PathComboBox->setInsertPolicy(QComboBox::NoInsert);
    PathComboBox->setMinimumWidth(160);
    PathComboBox->setMaximumWidth(321);
    PathComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ToolBar1->addWidget(PathComboBox);
    ToolBar1->addSeparator();

    connect(btnNew, &QAction::triggered, this, &TForm1::btnNewClick);
    connect(btnLoad, &QAction::triggered, this, &TForm1::btnLoadClick);
    connect(btnSave, &QAction::triggered, this, &TForm1::btnSaveClick);
    connect(btnSaveAs, &QAction::triggered, this, &TForm1::btnSaveAsClick);
    connect(btnAdd, &QAction::triggered, this, &TForm1::btnAddClick);
    connect(btnImport, &QAction::triggered, this, &TForm1::btnImportClick);
    connect(btnExport, &QAction::triggered, this, &TForm1::btnExportClick);
    connect(btnSearch, &QAction::triggered, this, &TForm1::btnSearchClick);
    connect(btnAbout, &QAction::triggered, this, &TForm1::btnAboutClick);
    connect(PathComboBox, &QComboBox::activated, this, &TForm1::PathComboBoxClick);

    // A key of the window that has no button of its own.
    copySerialAction_ = new QAction(tr("Copy serial"), this);
    copySerialAction_->setObjectName(QStringLiteral("CopySerialAction"));
    copySerialAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    addAction(copySerialAction_);
    connect(copySerialAction_, &QAction::triggered, this, &TForm1::copySerial);
}

void TForm1::buildLists()
{
    auto* area = new QWidget(Splitter1);
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    const auto makeList = [area](const char* name) {
        auto* v = new EntryListView(area);
        v->setObjectName(QString::fromLatin1(name));
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->header()->setStretchLastSection(true);
        v->header()->setSectionsClickable(true);
        v->header()->setSortIndicatorShown(false);
        return v;
    };
    ListView1 = makeList("ListView1");
    ListView1->setAccessibleName(tr("Programs"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked);
    ListView2 = makeList("ListView2");
    ListView2->setAccessibleName(tr("Search results"));
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->hide();
    stack->addWidget(ListView1);
    stack->addWidget(ListView2);
    Splitter1->addWidget(area);
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);
}

QString TForm1::emptyListHint() const
{
    const QString add = btnAdd->shortcut().toString(QKeySequence::NativeText);
    const QString open = btnLoad->shortcut().toString(QKeySequence::NativeText);
    if (acceptDrops() || ListView1->acceptDrops())
        return tr("No entries yet. Press %1 to add one, %2 to open a list, or drop a list "
                  "file here.")
            .arg(add, open);
    return tr("No entries yet. Press %1 to add one or %2 to open a list.").arg(add, open);
}

void TForm1::FormCreate()
{
    setWindowTitle(titleText());
    Panel3->setButtonIcon(btnSearch->icon());
    document_ = std::make_unique<ListDocument>(env_.programDir);
    wireModels();
    searchMode_ = false;
    setWindowIcon(AppIcon::icon());
    LoadSettings();
    // What a window that ended without tidying up (a crash) left behind; live windows
    // keep theirs.
    WorkingCopySweep::run(document_->ProgramDir());
}

void TForm1::wireModels()
{
    ListView1->setModel(&document_->entryList());
    ListView2->setModel(&document_->resultList());
    connect(ListView1, &EntryListView::clicked, this, &TForm1::ListView1Click);
    connect(ListView2, &EntryListView::clicked, this, &TForm1::ListView2Click);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView1ColumnClick);
    connect(ListView2->header(), &QHeaderView::sectionClicked, this, &TForm1::ListView2ColumnClick);
    connect(&document_->entryList(), &EntryListModel::entryRenamed, this,
            [this](EntryId) { document_->setEdited(true); });
    connect(&document_->entryList(), &EntryListModel::nameRefused, this,
            [this](const QString& character) { refuseText(character, tr("Program")); });
    connect(PanelProgram, &EntryPanel::applyClicked, this, &TForm1::BitBtnApplyClick);
    connect(PanelProgram, &EntryPanel::applyEnabledChanged, this, &TForm1::updateTitle);
    connect(document_.get(), &ListDocument::stateChanged, this, &TForm1::updateTitle);
    connect(PanelProgram, &EntryPanel::undoClicked, this, &TForm1::BitBtnUndoClick);
    connect(Panel3, &FindPanel::searchRequested, this, &TForm1::SpeedButton1Click);
    connect(Panel3, &FindPanel::searchAsYouTypeRequested, this, &TForm1::searchAsYouType);
    connect(Panel3, &FindPanel::closeRequested, this, &TForm1::leaveSearchMode);
    connect(PanelProgram, &EntryPanel::copySerialClicked, this, &TForm1::copySerial);
    connect(AboutPanel1, &AboutPanel::urlClicked, this, &TForm1::UrlLabelClick);
}

// ---------------------------------------------------------------- conventions

void TForm1::updateTitle()
{
    if (!document_->FileOpen()) {
        setWindowFilePath(QString());
        setWindowTitle(titleText());
        setWindowModified(false);
        return;
    }
    const QString path = document_->CurrentPath();
    setWindowFilePath(path);
    // "[*]" in a file name would be taken for the mark; doubled it stands for itself.
    QString name = QFileInfo(path).fileName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(tr("%1[*] \u2014 %2").arg(name, titleText()));
    setWindowModified(document_->Edited() || hasUnappliedEdits());
}

QString TForm1::statusText() const
{
    return statusLabel_->text();
}

void TForm1::setStatus(const QString& text)
{
    statusLabel_->setText(text);
}

void TForm1::setProgress(int percent)
{
    ProgressBar1->setValue(percent);
}

ListDocument::Progress TForm1::progressWithEvents()
{
    return [this](int percent) {
        setProgress(percent);
        QCoreApplication::processEvents();
    };
}

bool TForm1::guarded(const std::function<void()>& operation, const QString& statusLead,
                     const QString& messageLead)
{
    try {
        operation();
        return true;
    } catch (const FileError& e) {
        showError(e.reason(), e.file(), e.message(), statusLead, messageLead);
    } catch (const std::exception& e) {
        // Anything else that fails (memory, for one) has no file to name.
        const QString reason = QString::fromLocal8Bit(e.what());
        showError(reason, QString(), reason, statusLead, messageLead);
    }
    return false;
}

void TForm1::showError(const QString& reason, const QString& file, const QString& sentence,
                       const QString& statusLead, const QString& messageLead)
{
    if (!statusLead.isEmpty())
        setStatus(file.isEmpty() ? tr("%1: %2").arg(statusLead, reason)
                                 : tr("%1: %2 (%3)").arg(statusLead, reason, file));
    prompts_.showError(messageLead + sentence);
}

void TForm1::BeginBusy()
{
    ++busyDepth_;
    // The actions too: their shortcuts would otherwise still reach them.
    ToolBar1->setEnabled(false);
    for (QAction* a : ToolBar1->actions())
        a->setEnabled(false);
    ClearEntryPanel();
    // Everything that reads the working copy: a click that shows an entry while an
    // import writes would read it in the middle of the writing.
    ListView1->setEnabled(false);
    ListView2->setEnabled(false);
    Panel3->setEnabled(false);
    if (aboutShown_)
        HideAbout();
}

void TForm1::EndBusy()
{
    ToolBar1->setEnabled(true);
    for (QAction* a : ToolBar1->actions())
        a->setEnabled(true);
    ClearEntryPanel();
    ListView1->setEnabled(true);
    ListView2->setEnabled(true);
    Panel3->setEnabled(true);
    if (--busyDepth_ == 0 && closePending_) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TForm1::ClearEntryPanel()
{
    PanelProgram->clear();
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
        startupQueued_ = true;
        QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
    }
}

void TForm1::FormActivate()
{
    if (startupDone_)
        return;
    startupDone_ = true;
    if (!env_.arguments.isEmpty()) {
        const QString& first = env_.arguments.constFirst();
        if (RegularFile::exists(first)) {
            repaint();
            OpenList(QFileInfo(first).absoluteFilePath());
        } else {
            setStatus(tr("There is no file %1").arg(first));
        }
        return;
    }
    if (FilePaths::namesFile(PathComboBox->currentText())) {
        OpenList(PathComboBox->currentText());
        return;
    }
    const QString defaultList = document_->ProgramDir() + QStringLiteral("Numira.nrq");
    if (FilePaths::namesFile(defaultList)) {
        PathComboBox->insertItem(0, defaultList);
        PathComboBox->setCurrentIndex(0);
        PathComboBox->setEditText(defaultList);
        OpenList(defaultList);
        return;
    }
    btnNewClick();
}

// ---------------------------------------------------------------- opening and New

TForm1::SaveAnswer TForm1::askToSaveChanges(Leaving leaving)
{
    if (!document_->FileOpen())
        return SaveAnswer::NotSaved;
    const bool closing = leaving == Leaving::ForClosing;
    // A list never saved under a name of the user's choice is offered at closing.
    if (!document_->Edited() && !(closing && document_->Untitled()))
        return SaveAnswer::NotSaved;
    const auto answer = prompts_.askYesNoCancel(
        tr("%1 has been edited.\nSave changes?").arg(document_->CurrentPath()));
    if (answer == UserPrompts::Answer::Cancel)
        return SaveAnswer::Cancelled;
    if (answer == UserPrompts::Answer::No)
        return SaveAnswer::NotSaved;
    const bool saved = closing && document_->Untitled() ? btnSaveAsClick() : SaveList();
    // Nothing may be lost: a failed save keeps the list as it is.
    return saved ? SaveAnswer::Saved : SaveAnswer::Cancelled;
}

bool TForm1::OpenList(const QString& path)
{
    if (isBusy() || !AskToApplyChanges() ||
        askToSaveChanges(Leaving::ForAnotherList) == SaveAnswer::Cancelled)
        return false;
    bool opened = false;
    bool identifierOk = false;
    {
        BusyScope busy(*this);
        cancelRequested_ = false;
        btnCancel->show();
        btnCancel->setEnabled(true);
        cancelShortcut_->setEnabled(true);
        const auto copying = [this](int percent) {
            setProgress(percent);
            QCoreApplication::processEvents();
            return !cancelRequested_;
        };
        ListView1->setUpdatesEnabled(false);
        opened = guarded(
            [&] {
                setStatus(tr("Copying list %1").arg(path));
                identifierOk = document_->OpenList(path, copying);
                btnCancel->hide();
                cancelShortcut_->setEnabled(false);
                ClearEntryPanel();
                // A cancelled copy leaves the open list as it was.
                if (!identifierOk && cancelRequested_ && document_->CurrentPath() != path) {
                    setStatus(tr("Opening %1 cancelled").arg(path));
                    return;
                }
                setStatus(tr("Clearing program list..."));
                if (identifierOk) {
                    setStatus(tr("Reading entries from list %1").arg(path));
                    document_->Scan(progressWithEvents());
                    const auto& rows = document_->entryList().rows();
                    if (!rows.empty())
                        handOver_.EntryProgram =
                            document_->entries().name(rows.back()).toByteArray();
                } else {
                    // Not read as a list: it is not opened, so nothing is written over it.
                    setStatus(tr("Error loading file - not NRQ file format"));
                    prompts_.showInformation(tr("Identifier %1 is no NRQ file!")
                                                 .arg(Cp1252::decode(document_->Identifier())));
                    return;
                }
                setStatus(tr("Sorting list..."));
                SortEntriesAscending();
            },
            tr("Error"));
        btnCancel->hide();
        cancelShortcut_->setEnabled(false);
        ListView1->setUpdatesEnabled(true);
    }
    ListView1->viewport()->update();
    if (!opened || !identifierOk)
        return false;
    setProgress(100);
    setStatus(tr("%1 program entries found in %2")
                  .arg(document_->EntryCount())
                  .arg(document_->CurrentPath()));
    return true;
}

void TForm1::btnNewClick()
{
    if (isBusy() || !AskToApplyChanges() ||
        askToSaveChanges(Leaving::ForAnotherList) == SaveAnswer::Cancelled)
        return;
    BusyScope busy(*this);
    ClearEntryPanel();
    guarded(
        [&] {
            document_->NewList();
            PathComboBox->setEditText(document_->CurrentPath());
            setStatus(tr("Clearing program list..."));
            setStatus(tr("Created new file %1").arg(document_->CurrentPath()));
        },
        tr("Error"));
}

void TForm1::btnLoadClick()
{
    if (!AskToApplyChanges())
        return;
    const QString chosen = prompts_.chooseOpenFile(openFilter());
    if (chosen.isEmpty())
        return;
    PathComboBox->setEditText(chosen);
    // A folder, a FIFO or a dangling link is refused by the opening, which says why.
    if (RegularFile::exists(PathComboBox->currentText()))
        OpenList(PathComboBox->currentText());
    else
        prompts_.showError(tr("Couldn't find file %1").arg(PathComboBox->currentText()));
}

void TForm1::PathComboBoxClick()
{
    const QString path = PathComboBox->currentText();
    if (!FilePaths::namesFile(path))
        return;
    if (!AskToApplyChanges()) {
        // Staying with the open list: the box names it again.
        PathComboBox->setEditText(document_->CurrentPath());
        return;
    }
    OpenList(path);
}

// ---------------------------------------------------------------- saving

void TForm1::addRecentPath(const QString& path)
{
    if (path.isEmpty() || PathComboBox->findText(path, Qt::MatchFixedString) >= 0)
        return;
    const QString text = PathComboBox->currentText();
    PathComboBox->insertItem(0, path);
    PathComboBox->setEditText(text);
}

bool TForm1::SaveList(bool askIfChangedOnDisk)
{
    const QString path = document_->CurrentPath();
    // Another window or program wrote the file since this one read it: its work would
    // be lost without a word.
    if (askIfChangedOnDisk && document_->listChangedOnDisk() &&
        !prompts_.askYesNo(
            tr("%1 was changed on disk since it was opened. Overwrite it?").arg(path))) {
        setStatus(tr("Not saved: %1 was changed on disk").arg(path));
        return false;
    }
    addRecentPath(path);
    setStatus(tr("Saving changes in file %1").arg(path));
    const bool saved = guarded(
        [&] { ListSaver(*document_).Save(path, [this](int percent) { setProgress(percent); }); },
        tr("Saving failed"), tr("The list was not saved.\n\n"));
    if (!saved)
        return false;
    document_->rememberListFile();
    document_->setEdited(false);
    return true;
}

void TForm1::btnSaveClick()
{
    if (!document_->FileOpen() || isBusy() || !AskToApplyChanges())
        return;
    if (document_->Untitled()) {
        btnSaveAsClick();
        return;
    }
    BusyScope busy(*this);
    SaveList();
}

bool TForm1::btnSaveAsClick()
{
    if (!document_->FileOpen() || isBusy() || !AskToApplyChanges())
        return false;
    const QString chosen = prompts_.chooseSaveFile(saveFilter());
    if (chosen.isEmpty())
        return false;
    if (QFileInfo::exists(chosen) &&
        !prompts_.askYesNo(tr("File %1 already exists! Overwrite?").arg(chosen)))
        return false;
    const QString oldPath = document_->CurrentPath();
    addRecentPath(oldPath);
    document_->setCurrentPath(chosen);
    // The overwrite question above is the one about this file.
    if (!SaveList(false)) {
        // Nothing was written there: the list stays where it was.
        document_->setCurrentPath(oldPath);
        return false;
    }
    PathComboBox->setEditText(chosen);
    document_->setUntitled(false);
    document_->setEdited(false);
    setProgress(100);
    setStatus(tr("Saved file as %1").arg(chosen));
    return true;
}

// ---------------------------------------------------------------- adding and importing

void TForm1::btnAddClick()
{
    if (!document_->FileOpen() || isBusy() || !AskToApplyChanges())
        return;
    for (;;) {
        form3_->Tag = TForm3::OutcomeCancel;
        {
            TForm3 dialog(handOver_, prompts_, form3_, this);
            prompts_.execDialog(dialog);
        }
        const int outcome = form3_->Tag;
        if (!handOver_.EntryProgram.isEmpty() &&
            (outcome == TForm3::OutcomeOK || outcome == TForm3::OutcomeBounce)) {
            const bool added = guarded(
                [&] {
                    EntryAppender(*document_).AddEntry(handOver_);
                    SortEntriesAscending();
                    setStatus(tr("Successfully added program %1 to list.")
                                  .arg(Cp1252::decode(handOver_.EntryProgram)));
                },
                tr("Error"));
            if (!added)
                return;
        }
        if (outcome != TForm3::OutcomeBounce)
            return;
    }
}

void TForm1::btnImportClick()
{
    if (!document_->FileOpen() || isBusy() || !AskToApplyChanges())
        return;
    QString pickedFilter;
    const QString chosen = prompts_.chooseImportFile(importFilter(), pickedFilter);
    if (!RegularFile::exists(chosen))
        return;
    const auto format = formatOfFilter(pickedFilter) ? formatOfFilter(pickedFilter)
                                                     : ExchangeFormat::ofPath(chosen);
    if (format) {
        importEntries(chosen, *format);
        return;
    }
    BusyScope busy(*this);
    ListView1->setUpdatesEnabled(false);
    guarded(
        [&] {
            setStatus(tr("Importing and adding entries from list %1").arg(chosen));
            const ListImporter::Result result =
                ListImporter(*document_).Import(chosen, progressWithEvents());
            if (!result.identifierRight) {
                setStatus(tr("Error loading file - not NRQ file format"));
                prompts_.showInformation(
                    tr("Identifier %1is no NRQ file!").arg(Cp1252::decode(result.identifier)));
                return;
            }
            importDone(result.added, chosen, result.total);
        },
        tr("Error"));
    ListView1->setUpdatesEnabled(true);
}

// What every import ends with: the last new name is handed to the add dialog, the
// status tells the counts and the rows are sorted again.
void TForm1::importDone(qint64 added, const QString& from, qint64 total)
{
    const auto& rows = document_->entryList().rows();
    if (added > 0 && !rows.empty())
        handOver_.EntryProgram = document_->entries().name(rows.back()).toByteArray();
    setProgress(100);
    setStatus(
        tr("%1 program added from %2, now totally %3 entries").arg(added).arg(from).arg(total));
    SortEntriesAscending();
}

void TForm1::importEntries(const QString& path, EntryWriter::Format format)
{
    BusyScope busy(*this);
    ListView1->setUpdatesEnabled(false);
    guarded(
        [&] {
            setStatus(tr("Importing and adding entries from %1").arg(path));
            const auto result =
                DocumentExchange::importEntries(*document_, path, format, progressWithEvents());
            importDone(result.added, path, result.total);
        },
        tr("Error"), tr("Nothing was imported.\n\n"));
    ListView1->setUpdatesEnabled(true);
}

void TForm1::btnExportClick()
{
    if (!document_->FileOpen() || isBusy() || !AskToApplyChanges())
        return;
    QString pickedFilter;
    QString chosen = prompts_.chooseExportFile(exportFilter(), pickedFilter);
    if (chosen.isEmpty())
        return;
    auto format = formatOfFilter(pickedFilter);
    if (!format)
        format = ExchangeFormat::ofPath(chosen);
    if (!format)
        format = EntryWriter::Format::Csv;
    // A name typed without an extension gets the one of its format.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen +=
            *format == EntryWriter::Format::Csv ? QLatin1String(".csv") : QLatin1String(".json");
    if (QFileInfo::exists(chosen) &&
        !prompts_.askYesNo(tr("File %1 already exists! Overwrite?").arg(chosen)))
        return;
    guarded(
        [&] {
            setStatus(tr("Exporting entries to %1").arg(chosen));
            DocumentExchange::exportRows(*document_, chosen, *format, progressWithEvents());
            setProgress(100);
            setStatus(tr("Exported %1 entries to %2")
                          .arg(document_->entryList().rows().size())
                          .arg(chosen));
        },
        tr("Error"));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!draggedFile(event->mimeData()).isEmpty() && !isBusy())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QString path = draggedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    dropFile(path);
}

void TForm1::dropFile(const QString& path)
{
    if (isBusy() || !FilePaths::namesFile(path) || !AskToApplyChanges())
        return;
    const auto format = ExchangeFormat::ofPath(path);
    if (!format) {
        PathComboBox->setEditText(path);
        OpenList(path);
        return;
    }
    if (!document_->FileOpen())
        return;
    qint64 count = 0;
    // The file is read once to count its entries, which also finds any text it holds
    // that a list cannot: then nothing is asked.
    if (!guarded([&] { count = DocumentExchange::countEntries(path, *format); }, tr("Error"),
                 tr("Nothing was imported.\n\n")))
        return;
    if (prompts_.askYesNo(tr("Import %n entries into the open list?", nullptr, int(count))))
        importEntries(path, *format);
}

// ---------------------------------------------------------------- sorting

void TForm1::ListView1ColumnClick(int column)
{
    Q_UNUSED(column); // the lists have one column
    sortAscending_[0] = !sortAscending_[0];
    document_->entryList().sortByName(sortAscending_[0]);
}

void TForm1::ListView2ColumnClick(int column)
{
    Q_UNUSED(column);
    sortAscending_[1] = !sortAscending_[1];
    document_->resultList().sortByName(sortAscending_[1]);
}

namespace {
int compareRows(const ListDocument& doc, const EntryListModel& list, bool ascending, int row1,
                int row2)
{
    const auto nameAt = [&](int row) {
        const EntryId id = list.entryAt(row);
        return id == NoEntry ? QByteArrayView() : doc.entries().name(id);
    };
    const int c = NameOrder::compare(nameAt(row1), nameAt(row2));
    return ascending ? c : -c;
}
} // namespace

int TForm1::ListView1Compare(int row1, int row2) const
{
    return compareRows(*document_, document_->entryList(), sortAscending_[0], row1, row2);
}

int TForm1::ListView2Compare(int row1, int row2) const
{
    return compareRows(*document_, document_->resultList(), sortAscending_[1], row1, row2);
}

void TForm1::SortEntriesAscending()
{
    sortAscending_[0] = false;
    ListView1ColumnClick(0);
}

// ---------------------------------------------------------------- showing an entry

namespace {
int firstSelectedRow(EntryListView* view)
{
    int first = -1;
    const QItemSelection selection = view->selectionModel()->selection();
    for (const QItemSelectionRange& range : selection)
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}
} // namespace

void TForm1::showEntry(EntryListView* view, bool fromResultList)
{
    const int row = firstSelectedRow(view);
    if (row < 0)
        return;
    auto& model = static_cast<EntryListModel&>(*view->model());
    const EntryId id = model.entryAt(row);
    if (id == NoEntry)
        return; // the placeholder row stands for no entry
    const int list = fromResultList ? 1 : 0;
    if (hasUnappliedEdits()) {
        // Showing the entry again would throw the typing away.
        if (id == PanelProgram->entry())
            return;
        if (!AskToApplyChanges()) {
            view->selectionModel()->select(shownSelection_[list],
                                           QItemSelectionModel::ClearAndSelect);
            view->selectionModel()->setCurrentIndex(shownCurrent_[list],
                                                    QItemSelectionModel::NoUpdate);
            return;
        }
    }
    fillPanel(id, fromResultList);
    shownSelection_[list] = view->selectionModel()->selection();
    shownCurrent_[list] = view->currentIndex();
}

void TForm1::fillPanel(EntryId id, bool fromResultList)
{
    ClearEntryPanel();
    cutEntry_ = NoEntry;
    EntryPanel& panel = *PanelProgram;
    panel.setEntry(id);
    panelFromResults_ = fromResultList;
    panel.setProgram(Cp1252::decode(document_->entries().name(id)));
    // The panel keeps what it could fill when the working copy fails to read.
    guarded(
        [&] {
            // An applied record holds the fields as Apply stored them, extra ones included.
            const EntryRecord* record = document_->overlay().find(id);
            const qint64 tag = document_->entries().tag(id);
            if (record || tag > 0) {
                bool cut = false;
                const QList<QByteArray> fields =
                    record ? record->fields()
                           : document_->work().ReadFields(tag, fieldShowLimit_, &cut);
                shownExtraFields_ = std::max<qsizetype>(0, fields.size() - 4);
                shownFromResults_ = fromResultList;
                for (qsizetype n = 0; n < fields.size(); ++n) {
                    const QByteArray& field = fields[n];
                    switch (n) {
                    case 0:
                        panel.appendSerialLine(forMemo(field));
                        break;
                    case 1:
                        panel.setCompany(Cp1252::decode(field));
                        break;
                    case 2:
                        panel.setOS(Cp1252::decode(field));
                        break;
                    case 3:
                        panel.setVersion(Cp1252::decode(field));
                        break;
                    default:
                        panel.appendSerialLine(
                            QStringLiteral("???") + forMemo(field) +
                            (fromResultList ? QStringLiteral("???") : QString()));
                    }
                }
                if (record) {
                    panel.markUnchanged();
                    return;
                }
                if (cut) {
                    // Shown cut, so that a field of gigabytes cannot exhaust the memory;
                    // Apply would store the cut text, so it is refused for this entry.
                    cutEntry_ = id;
                    setStatus(tr("A field of %1 is too long to show whole: it is shown cut, "
                                 "and changes to this entry cannot be applied")
                                  .arg(panel.program()));
                }
            }
            // The fields show what is stored: a cursor key alone is no change to ask about.
            panel.markUnchanged();
        },
        tr("Error"));
}

void TForm1::ListView1Click()
{
    showEntry(ListView1, false);
}

void TForm1::ListView2Click()
{
    showEntry(ListView2, true);
}

// ---------------------------------------------------------------- keys in the lists

void TForm1::deleteSelectedRows()
{
    if (!AskToApplyChanges())
        return;
    document_->setEdited(true);
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ListView1->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    const std::size_t n = rows.size();
    document_->entryList().removeRowsAt(std::move(rows));
    setStatus(tr("Removed %1 entries. %2 entries remaining.")
                  .arg(n)
                  .arg(document_->entryList().rowCount()));
    const QModelIndex focused = ListView1->currentIndex();
    if (focused.isValid())
        ListView1->selectionModel()->select(focused, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    else
        ListView1->selectionModel()->clearSelection();
    ListView1Click();
}

void TForm1::renameSelectedRow()
{
    const int row = firstSelectedRow(ListView1);
    if (row < 0)
        return;
    const QModelIndex index = document_->entryList().index(row, 0);
    ListView1->setCurrentIndex(index);
    ListView1->edit(index);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == btnSearch && event->type() == QEvent::Shortcut) {
        showFindBox();
        return true;
    }
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if (watched == ListView1 && (press || release)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // An open caption editor holds the focus inside the list.
        const QWidget* focus = QApplication::focusWidget();
        const bool editing = focus && focus != ListView1 && ListView1->isAncestorOf(focus);
        if (press && key == Qt::Key_Delete) {
            if (!editing)
                deleteSelectedRows();
            return true;
        }
        if (press && key == Qt::Key_F2) {
            if (!editing)
                renameSelectedRow();
            return true;
        }
        if (release && key != Qt::Key_Delete && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ListView1Click();
        return false;
    }
    // The results are shown from the keyboard as the entries are: nothing needs the mouse.
    if (watched == ListView2 && release && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
        ListView2Click();
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- entry edits

void TForm1::refuseText(const QString& character, const QString& field)
{
    const QString text = cannotBeStoredMessage(character, field);
    setStatus(text);
    prompts_.showError(text);
}

bool TForm1::BitBtnApplyClick()
{
    EntryPanel& panel = *PanelProgram;
    if (panel.entry() == NoEntry)
        return false;
    if (panel.entry() == cutEntry_) {
        const QString text = tr("%1 was shown cut: its changes cannot be applied without "
                                "losing the rest of its long field")
                                 .arg(panel.program());
        setStatus(text);
        prompts_.showError(text);
        return false;
    }
    QString serial = panel.serial();
    // The showing put one line break after the serial; an unchanged serial stays unchanged.
    if (serial.endsWith(QStringLiteral("\r\n")))
        serial.chop(2);
    // The fields beyond the fourth were shown as "???" lines of the serial: those lines go
    // back to fields of their own, the first of them up to as many as were shown; any
    // other line is serial text.
    const QString mark = QStringLiteral("???");
    QStringList serialLines;
    QStringList extras;
    for (const QString& line : serial.split(QStringLiteral("\r\n"))) {
        if (extras.size() < shownExtraFields_ && line.startsWith(mark)) {
            QString field = line.mid(mark.size());
            if (shownFromResults_ && field.endsWith(mark))
                field.chop(mark.size());
            extras << field;
        } else {
            serialLines << line;
        }
    }
    std::vector<std::pair<QString, QString>> fields = {{tr("Serial"), serialLines.join("\r\n")},
                                                       {tr("Company"), panel.company()},
                                                       {tr("OS"), panel.os()},
                                                       {tr("Version"), panel.version()}};
    for (const QString& extra : extras)
        fields.emplace_back(tr("Field %1").arg(fields.size() + 1), extra);
    QList<QByteArray> encodedFields;
    for (const auto& [name, text] : fields) {
        QString refused;
        const auto encoded = Cp1252::encodeListText(text, &refused);
        if (!encoded) {
            refuseText(refused, name);
            return false;
        }
        encodedFields << *encoded;
    }
    setStatus(tr("Stored information on entry %1").arg(panel.program()));
    document_->storeEntry(panel.entry(),
                          EntryRecord(encodedFields[0], encodedFields[1], encodedFields[2],
                                      encodedFields[3], encodedFields.mid(4)));
    // Stored: from here on only new typing is a change.
    panel.markUnchanged();
    return true;
}

void TForm1::BitBtnUndoClick()
{
    // Undo throws the typing away on purpose: no question, and the same entry is shown
    // again. With no row selected nothing changes.
    if (firstSelectedRow(ListView1) < 0)
        return;
    PanelProgram->setApplyEnabled(false);
    ListView1Click();
}

bool TForm1::hasUnappliedEdits() const
{
    return PanelProgram->entry() != NoEntry && PanelProgram->applyEnabled();
}

bool TForm1::AskToApplyChanges()
{
    if (!hasUnappliedEdits())
        return true;
    EntryPanel& panel = *PanelProgram;
    switch (prompts_.askYesNoCancel(tr("Apply the changes to entry %1?").arg(panel.program()))) {
    case UserPrompts::Answer::Yes:
        return BitBtnApplyClick();
    case UserPrompts::Answer::No:
        fillPanel(panel.entry(), panelFromResults_);
        return true;
    case UserPrompts::Answer::Cancel:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- search

void TForm1::btnSearchClick()
{
    if (!AskToApplyChanges()) {
        btnSearch->setChecked(searchMode_);
        return;
    }
    // The focus must not stay behind in what is hidden now.
    QWidget* focus = QApplication::focusWidget();
    const bool focusHidden =
        focus && (focus == ListView1 || focus == ListView1->header() || focus == ListView2 ||
                  focus == ListView2->header() || Panel3->isAncestorOf(focus));
    searchMode_ = !searchMode_;
    ListView1->setVisible(!searchMode_);
    ListView2->setVisible(searchMode_);
    Panel3->setVisible(searchMode_);
    btnSearch->setChecked(searchMode_);
    if (searchMode_)
        Panel3->focusSearchBox();
    else if (focusHidden)
        ListView1->setFocus(Qt::OtherFocusReason);
}

void TForm1::showFindBox()
{
    if (isBusy())
        return;
    if (!searchMode_)
        btnSearchClick();
    else
        Panel3->focusSearchBox();
}

void TForm1::leaveSearchMode()
{
    if (searchMode_)
        btnSearchClick();
}

void TForm1::SpeedButton1Click()
{
    if (!AskToApplyChanges())
        return;
    runSearch(true);
}

void TForm1::searchAsYouType()
{
    // An open or import under way lets events through; the search waits for the next key.
    if (!searchMode_ || isBusy() || !AskToApplyChanges())
        return;
    runSearch(false);
}

void TForm1::runSearch(bool keepInHistory)
{
    ListView2->setUpdatesEnabled(false);
    ListView2->setEnabled(false);
    ClearEntryPanel();
    std::size_t matches = 0;
    const bool searched =
        guarded([&] { matches = Panel3->runSearch(*document_, keepInHistory); }, tr("Error"));
    ListView2->setUpdatesEnabled(true);
    ListView2->setEnabled(true);
    if (!searched)
        return;
    sortAscending_[1] = true;
    if (!document_->entryList().rows().empty())
        setProgress(100);
    setStatus(tr("Found %n matching item(s)", nullptr, int(matches)));
}

// ---------------------------------------------------------------- copying the serial

void TForm1::copySerial()
{
    if (PanelProgram->entry() == NoEntry)
        return;
    const QString serial = PanelProgram->serialForCopy();
    if (serial.isEmpty()) {
        setStatus(tr("The entry has no serial to copy."));
        return;
    }
    serialClipboard_->copy(serial);
    const int seconds = serialClipboard_->clearAfterSeconds();
    setStatus(seconds > 0
                  ? tr("Serial copied. The clipboard is cleared in %n second(s).", nullptr, seconds)
                  : tr("Serial copied."));
}

// ---------------------------------------------------------------- About

void TForm1::btnAboutClick()
{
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
    AboutPanel1->show();
    EntryPanel& panel = *PanelProgram;
    ClearEntryPanel();
    panel.setProgram(QStringLiteral("Numira"));
    // Beside the program file or in an installed program's documentation folder; else
    // in the folder where the program keeps its files.
    QString readMe = ReadMeFile::locate(QFileInfo(env_.programPath).absolutePath());
    if (readMe.isEmpty())
        readMe = ReadMeFile::find(document_->ProgramDir());
    if (!readMe.isEmpty()) {
        panel.setSerialScrolls(true);
        QFile file(readMe);
        if (!file.open(QIODevice::ReadOnly)) {
            const QString reason = file.errorString();
            showError(reason, readMe,
                      tr("Cannot read the read-me file (%1)\n\nFile: %2").arg(reason, readMe),
                      QString(), QString());
            return;
        }
        const QByteArray bytes = file.readAll();
        QString text = QString::fromUtf8(bytes);
        if (text.contains(QChar::ReplacementCharacter))
            text = Cp1252::decode(bytes);
        panel.showLongText(text);
    }
    panel.setCompany(QStringLiteral("Quarvel AB"));
    panel.setOS(QStringLiteral("Win 95/98/ME"));
    panel.setVersion(versionText());
}

void TForm1::HideAbout()
{
    if (!aboutShown_)
        return;
    aboutShown_ = false;
    btnAbout->setChecked(false);
    AboutPanel1->hide();
    ClearEntryPanel();
    PanelProgram->setSerialScrolls(false);
    ListView1Click();
}

void TForm1::UrlLabelClick()
{
    prompts_.openUrl(AboutPanel1->url());
}

// ---------------------------------------------------------------- settings

QString TForm1::settingsPath() const
{
    return document_->ProgramDir() + QStringLiteral("Numira.ini");
}

void TForm1::LoadSettings()
{
    SettingsFile settings(settingsPath());
    guarded(
        [&] {
            const StoredSettings stored = settings.load();
            PathComboBox->addItems(SettingsFile::recentPaths(stored));
            serialClipboard_->setClearAfterSeconds(stored.clearClipboardSeconds);
            PathComboBox->setEditText(stored.lastFile);
            if (stored.reggedFileTypes == 0 && DesktopApp::needsPerUserRegistration()) {
                FreedesktopRegistry registry(AppIcon::png(48), AppIcon::svg(), env_.programFile);
                RegisterFileType(registry, env_.programPath,
                                 [&] { settings.setReggedFileTypes(1); });
            }
        },
        QString());
}

void TForm1::SaveSettings()
{
    QStringList items;
    for (int i = 0; i < PathComboBox->count(); ++i)
        items << PathComboBox->itemText(i);
    SettingsFile(settingsPath()).save(PathComboBox->currentText(), items);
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
    if (!AskToApplyChanges()) {
        event->ignore();
        return;
    }
    const SaveAnswer answer = askToSaveChanges(Leaving::ForClosing);
    if (answer == SaveAnswer::Cancelled) {
        // Cancelled, or the save failed: the window stays open with the list as it is.
        event->ignore();
        return;
    }
    if (answer == SaveAnswer::NotSaved)
        document_->DiscardWorkingCopy();
    event->accept();
}

void TForm1::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    guarded([this] { SaveSettings(); }, QString());
    // The list was saved or its changes dropped by the user's answer: this window's
    // working copy goes whatever the list's extension, then those nobody holds.
    document_->DiscardWorkingCopy();
    WorkingCopySweep::run(document_->ProgramDir());
}

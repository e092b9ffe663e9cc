#include "app/TForm1.h"

#include "app/AppIcon.h"
#include "app/EntryListView.h"
#include "ui/StoreRefusal.h"
#include "ui/UserPrompts.h"
#include "dialogs/TForm3.h"
#include "entries/Cp1252.h"
#include "entries/EditOverlay.h"
#include "entries/EntrySearch.h"
#include "entries/NameOrder.h"
#include "settings/DesktopApp.h"
#include "settings/FileTypeRegistration.h"
#include "settings/FreedesktopRegistry.h"
#include "settings/ReadMeFile.h"
#include "settings/SettingsFile.h"
#include "settings/WorkingCopySweep.h"
#include "storage/EntryAppender.h"
#include "storage/FilePaths.h"
#include "storage/ListImporter.h"
#include "storage/ListIoError.h"
#include "storage/ListSaver.h"

#include "NumiraVersion.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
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
const QString OpenFilter = QStringLiteral("Numira Files (*.NRQ *.nrq);;All Files (*)");
const QString SaveFilter = QStringLiteral("Numira File (*.NRQ *.nrq);;All Files (*)");
const QString HomePage = QStringLiteral("https://www.quarvel.example/numira");
const QString MakerMail = QStringLiteral("numira@quarvel.example");

QString withCrLf(const QString& memoText)
{
    QString s = memoText;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

QString forMemo(const QByteArray& field)
{
    QString s = Cp1252::decode(field);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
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
    buildToolBar();
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildFindPanel();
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
    buildAboutPanel();
    buildEntryPanel();
    panelRow->addWidget(AboutPanel);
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
    column->addWidget(ProgressBar1);
    setCentralWidget(central);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    statusLabel_ = new QLabel(bar);
    statusLabel_->setObjectName(QStringLiteral("StatusText"));
    bar->addWidget(statusLabel_, 1);
    setStatusBar(bar);

    form3_ = new TForm3(this);
    form3_->hide();
    FormCreate();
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
    QFont captionFont = ToolBar1->font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    ToolBar1->setFont(captionFont);
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    const auto icon = [this](const char* themeName, QStyle::StandardPixmap fallback) {
        return QIcon::fromTheme(QString::fromLatin1(themeName), style()->standardIcon(fallback));
    };
    const auto button = [this](const char* name, const QString& caption, const QString& hint,
                               const QIcon& picture, const QKeySequence& shortcut) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setAccessibleName(caption);
        b->setIcon(picture);
        b->setShortcut(shortcut);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFixedSize(46, 36);
        ToolBar1->addWidget(b);
        return b;
    };
    btnNew = button("btnNew", "New", "Create New File", icon("document-new", QStyle::SP_FileIcon),
                    QKeySequence::New);
    btnLoad = button("btnLoad", "Load", "Load File",
                     icon("document-open", QStyle::SP_DialogOpenButton), QKeySequence::Open);
    btnSave = button("btnSave", "Save", "Save current file",
                     icon("document-save", QStyle::SP_DialogSaveButton), QKeySequence::Save);
    btnSaveAs = button("btnSaveAs", "Save as", "Save file as...",
                       icon("document-save-as", QStyle::SP_DriveFDIcon),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    ToolBar1->addSeparator();
    btnAdd = button("btnAdd", "Add", "Add entry to file",
                    icon("list-add", QStyle::SP_FileDialogNewFolder), QKeySequence(Qt::Key_Insert));
    btnImport =
        button("btnImport", "Import", "Import file into list",
               icon("document-import", QStyle::SP_ArrowDown), QKeySequence(Qt::CTRL | Qt::Key_I));
    ToolBar1->addSeparator();
    btnSearch = button("btnSearch", "Search", "Search file",
                       icon("edit-find", QStyle::SP_FileDialogContentsView), QKeySequence::Find);
    btnSearch->setCheckable(true);
    ToolBar1->addSeparator();
    btnAbout =
        button("btnAbout", "About", "About", icon("help-about", QStyle::SP_MessageBoxInformation),
               QKeySequence(Qt::Key_F1));
    btnAbout->setCheckable(true);
    ToolBar1->addSeparator();
    PathComboBox = new QComboBox(ToolBar1);
    PathComboBox->setObjectName(QStringLiteral("PathComboBox"));
    PathComboBox->setAccessibleName(QStringLiteral("Recent lists"));
    PathComboBox->setEditable(true);
    PathComboBox->setInsertPolicy(QComboBox::NoInsert);
    PathComboBox->setMinimumWidth(160);
    PathComboBox->setMaximumWidth(321);
    PathComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ToolBar1->addWidget(PathComboBox);
    ToolBar1->addSeparator();

    connect(btnNew, &QToolButton::clicked, this, &TForm1::btnNewClick);
    connect(btnLoad, &QToolButton::clicked, this, &TForm1::btnLoadClick);
    connect(btnSave, &QToolButton::clicked, this, &TForm1::btnSaveClick);
    connect(btnSaveAs, &QToolButton::clicked, this, &TForm1::btnSaveAsClick);
    connect(btnAdd, &QToolButton::clicked, this, &TForm1::btnAddClick);
    connect(btnImport, &QToolButton::clicked, this, &TForm1::btnImportClick);
    connect(btnSearch, &QToolButton::clicked, this, &TForm1::btnSearchClick);
    connect(btnAbout, &QToolButton::clicked, this, &TForm1::btnAboutClick);
    connect(PathComboBox, &QComboBox::activated, this, &TForm1::PathComboBoxClick);
}

void TForm1::buildFindPanel()
{
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(34);
    auto* row = new QHBoxLayout(Panel3);
    row->setContentsMargins(6, 2, 6, 2);
    Label3 = new QLabel(QStringLiteral("Find:"), Panel3);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    ComboBox1 = new QComboBox(Panel3);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(240);
    Label3->setBuddy(ComboBox1);
    SpeedButton1 = new QToolButton(Panel3);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("Search"));
    SpeedButton1->setAccessibleName(QStringLiteral("Search"));
    row->addWidget(Label3);
    row->addWidget(ComboBox1);
    row->addWidget(SpeedButton1);
    row->addStretch(1);
    Panel3->hide();
    ComboBox1->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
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
    ListView1->setAccessibleName(QStringLiteral("Programs"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::SelectedClicked);
    ListView2 = makeList("ListView2");
    ListView2->setAccessibleName(QStringLiteral("Search results"));
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->hide();
    stack->addWidget(ListView1);
    stack->addWidget(ListView2);
    Splitter1->addWidget(area);
    ListView1->installEventFilter(this);
}

void TForm1::buildEntryPanel()
{
    PanelProgram = new QFrame(this);
    PanelProgram->setObjectName(QStringLiteral("PanelProgram"));
    PanelProgram->setFixedWidth(289);
    auto* column = new QVBoxLayout(PanelProgram);
    auto* form = new QFormLayout();
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    const auto addField = [this, form](QWidget* field, const char* name, const QString& label) {
        field->setObjectName(QString::fromLatin1(name));
        auto* l = new QLabel(label, PanelProgram);
        l->setBuddy(field);
        field->setAccessibleName(QString(label).remove(QLatin1Char(':')));
        form->addRow(l, field);
    };
    EditProgram = new QLineEdit(PanelProgram);
    EditProgram->setReadOnly(true);
    addField(EditProgram, "EditProgram", QStringLiteral("Program:"));
    MemoSerial = new QPlainTextEdit(PanelProgram);
    MemoSerial->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoSerial->setTabChangesFocus(true);
    addField(MemoSerial, "MemoSerial", QStringLiteral("Serial:"));
    EditCompany = new QLineEdit(PanelProgram);
    addField(EditCompany, "EditCompany", QStringLiteral("Company:"));
    EditOS = new QLineEdit(PanelProgram);
    addField(EditOS, "EditOS", QStringLiteral("OS:"));
    EditVersion = new QLineEdit(PanelProgram);
    addField(EditVersion, "EditVersion", QStringLiteral("Version:"));
    column->addLayout(form, 1);
    auto* buttons = new QHBoxLayout();
    BitBtnUndo = new QPushButton(style()->standardIcon(QStyle::SP_DialogResetButton),
                                 QStringLiteral("Undo"), PanelProgram);
    BitBtnUndo->setObjectName(QStringLiteral("BitBtnUndo"));
    BitBtnApply = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  QStringLiteral("Apply"), PanelProgram);
    BitBtnApply->setObjectName(QStringLiteral("BitBtnApply"));
    BitBtnUndo->setEnabled(false);
    BitBtnApply->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnUndo);
    buttons->addWidget(BitBtnApply);
    column->addLayout(buttons);
    for (QWidget* w : {static_cast<QWidget*>(MemoSerial), static_cast<QWidget*>(EditCompany),
                       static_cast<QWidget*>(EditOS), static_cast<QWidget*>(EditVersion)})
        w->installEventFilter(this);
    connect(BitBtnApply, &QPushButton::clicked, this, &TForm1::BitBtnApplyClick);
    connect(BitBtnUndo, &QPushButton::clicked, this, &TForm1::BitBtnUndoClick);
}

void TForm1::buildAboutPanel()
{
    AboutPanel = new QFrame(this);
    AboutPanel->setObjectName(QStringLiteral("AboutPanel"));
    AboutPanel->setFixedWidth(209);
    AboutPanel->setFrameShape(QFrame::StyledPanel);
    AboutPanel->setFrameShadow(QFrame::Sunken);
    auto* column = new QVBoxLayout(AboutPanel);
    column->setContentsMargins(0, 0, 0, 0);

    auto* top = new QWidget(AboutPanel);
    top->setObjectName(QStringLiteral("AboutPanelTop"));
    top->setFixedHeight(80);
    auto* image = new QLabel(top);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(AppIcon::icon().pixmap(32, 32));
    image->setGeometry(8, 24, 32, 32);
    VersionLabel = new QLabel(QStringLiteral("Numira v"), top);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->move(48, 24);
    auto* copyright = new QLabel(QStringLiteral("Copyright \u00A9 Quarvel AB"), top);
    copyright->setObjectName(QStringLiteral("Label4"));
    copyright->move(48, 44);

    auto* bottom = new QWidget(AboutPanel);
    bottom->setObjectName(QStringLiteral("AboutPanelBottom"));
    bottom->setFixedHeight(62);
    auto* bevel = new QFrame(bottom);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, 3, 193, 2);
    auto* mail = new QLabel(MakerMail, bottom);
    mail->setObjectName(QStringLiteral("Label6"));
    mail->move(16, 24);
    UrlLabel = new QLabel(HomePage, bottom);
    UrlLabel->setObjectName(QStringLiteral("UrlLabel"));
    UrlLabel->setToolTip(HomePage);
    UrlLabel->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    UrlLabel->setCursor(Qt::PointingHandCursor);
    UrlLabel->move(16, 40);
    UrlLabel->installEventFilter(this);

    column->addWidget(top);
    column->addStretch(1);
    column->addWidget(bottom);
    AboutPanel->hide();
}

void TForm1::FormCreate()
{
    setWindowTitle(titleText());
    VersionLabel->setText(titleText());
    VersionLabel->adjustSize();
    SpeedButton1->setIcon(btnSearch->icon());
    document_ = std::make_unique<ListDocument>(env_.programDir);
    wireModels();
    searchMode_ = false;
    setWindowIcon(AppIcon::icon());
    LoadSettings();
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
            [this](const QString& character) { refuseText(character, QStringLiteral("Program")); });
}

// ---------------------------------------------------------------- conventions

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

bool TForm1::guarded(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const ListIoError& e) {
        setStatus(QStringLiteral("Error: %1 (%2)").arg(e.reason(), e.file()));
        prompts_.showError(e.message());
    }
    return false;
}

void TForm1::BeginBusy()
{
    ++busyDepth_;
    ToolBar1->setEnabled(false);
    ClearEntryPanel();
    ListView1->setEnabled(false);
    Panel3->setEnabled(false);
    if (aboutShown_)
        HideAbout();
}

void TForm1::EndBusy()
{
    ToolBar1->setEnabled(true);
    ClearEntryPanel();
    ListView1->setEnabled(true);
    Panel3->setEnabled(true);
    if (--busyDepth_ == 0 && closePending_) {
        closePending_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void TForm1::ClearEntryPanel()
{
    EditProgram->clear();
    MemoSerial->clear();
    EditCompany->clear();
    EditOS->clear();
    EditVersion->clear();
    // Nothing of the list is shown any more, so there is nothing to apply to.
    shownEntry_ = NoEntry;
    BitBtnApply->setEnabled(false);
    BitBtnUndo->setEnabled(false);
}

// ---------------------------------------------------------------- start-up

void TForm1::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !firstActivationDone_)
        QTimer::singleShot(0, this, &TForm1::FormActivate);
}

void TForm1::FormActivate()
{
    if (firstActivationDone_)
        return;
    firstActivationDone_ = true;
    if (!env_.arguments.isEmpty()) {
        const QString& first = env_.arguments.constFirst();
        if (FilePaths::namesFile(first)) {
            repaint();
            OpenList(QFileInfo(first).absoluteFilePath());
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

bool TForm1::askToSaveChanges()
{
    if (!document_->FileOpen() || !document_->Edited())
        return true;
    const auto answer = prompts_.askYesNoCancel(document_->CurrentPath() +
                                                QStringLiteral(" has been edited.\nSave changes?"));
    if (answer == UserPrompts::Answer::Cancel)
        return false;
    if (answer == UserPrompts::Answer::Yes)
        return SaveList();
    return true;
}

bool TForm1::OpenList(const QString& path)
{
    if (isBusy() || !askToSaveChanges())
        return false;
    document_->CloseWorkingCopy();
    bool opened = false;
    {
        BusyScope busy(*this);
        ListView1->setUpdatesEnabled(false);
        opened = guarded([&] {
            const bool identifierOk = document_->OpenList(path);
            ClearEntryPanel();
            setStatus(QStringLiteral("Clearing program list..."));
            if (identifierOk) {
                setStatus(QStringLiteral("Reading entries from list ") + path);
                document_->Scan(progressWithEvents());
                const auto& rows = document_->entryList().rows();
                if (!rows.empty())
                    handOver_.EntryProgram = document_->entries().name(rows.back()).toByteArray();
            } else {
                setStatus(QStringLiteral("Error loading file - not NRQ file format"));
                prompts_.showInformation(QStringLiteral("Identifier ") +
                                         Cp1252::decode(document_->Identifier()) +
                                         QStringLiteral(" is no NRQ file!"));
            }
            setStatus(QStringLiteral("Sorting list..."));
            SortEntriesAscending();
        });
        ListView1->setUpdatesEnabled(true);
    }
    if (!opened)
        return false;
    ListView1->viewport()->update();
    setProgress(100);
    setStatus(QStringLiteral("%1 program entries found in %2")
                  .arg(document_->EntryCount())
                  .arg(document_->CurrentPath()));
    return true;
}

void TForm1::btnNewClick()
{
    if (isBusy() || !askToSaveChanges())
        return;
    BusyScope busy(*this);
    ClearEntryPanel();
    guarded([&] {
        document_->NewList();
        PathComboBox->setEditText(document_->CurrentPath());
        setStatus(QStringLiteral("Clearing program list..."));
        setStatus(QStringLiteral("Created new file ") + document_->CurrentPath());
    });
}

void TForm1::btnLoadClick()
{
    const QString chosen = prompts_.chooseOpenFile(OpenFilter);
    if (chosen.isEmpty())
        return;
    PathComboBox->setEditText(chosen);
    if (FilePaths::namesFile(PathComboBox->currentText()))
        OpenList(PathComboBox->currentText());
    else
        prompts_.showError(QStringLiteral("Couldn't find file ") + PathComboBox->currentText());
}

void TForm1::PathComboBoxClick()
{
    const QString path = PathComboBox->currentText();
    if (FilePaths::namesFile(path))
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

bool TForm1::SaveList()
{
    const QString path = document_->CurrentPath();
    addRecentPath(path);
    setStatus(QStringLiteral("Saving changes in file ") + path);
    try {
        ListSaver(*document_).Save(path, [this](int percent) { setProgress(percent); });
    } catch (const ListIoError& e) {
        setStatus(QStringLiteral("Saving failed: %1 (%2)").arg(e.reason(), e.file()));
        prompts_.showError(QStringLiteral("The list was not saved.\n\n") + e.message());
        return false;
    }
    document_->setEdited(false);
    return true;
}

void TForm1::btnSaveClick()
{
    if (!document_->FileOpen() || isBusy())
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
    if (!document_->FileOpen() || isBusy())
        return false;
    const QString chosen = prompts_.chooseSaveFile(SaveFilter);
    if (chosen.isEmpty())
        return false;
    if (QFileInfo::exists(chosen) &&
        !prompts_.askYesNo(QStringLiteral("File ") + chosen +
                           QStringLiteral(" already exists! Overwrite?")))
        return false;
    const QString oldPath = document_->CurrentPath();
    addRecentPath(oldPath);
    document_->setCurrentPath(chosen);
    if (!SaveList()) {
        // Nothing was written there: the list stays where it was.
        document_->setCurrentPath(oldPath);
        return false;
    }
    PathComboBox->setEditText(chosen);
    document_->setUntitled(false);
    document_->setEdited(false);
    setProgress(100);
    setStatus(QStringLiteral("Saved file as ") + chosen);
    return true;
}

// ---------------------------------------------------------------- adding and importing

void TForm1::btnAddClick()
{
    if (!document_->FileOpen() || isBusy())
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
            const bool added = guarded([&] {
                EntryAppender(*document_).AddEntry(handOver_);
                SortEntriesAscending();
                setStatus(QStringLiteral("Successfully added program ") +
                          Cp1252::decode(handOver_.EntryProgram) + QStringLiteral(" to list."));
            });
            if (!added)
                return;
        }
        if (outcome != TForm3::OutcomeBounce)
            return;
    }
}

void TForm1::btnImportClick()
{
    if (!document_->FileOpen() || isBusy())
        return;
    const QString chosen = prompts_.chooseOpenFile(OpenFilter);
    if (!FilePaths::namesFile(chosen))
        return;
    BusyScope busy(*this);
    ListView1->setUpdatesEnabled(false);
    guarded([&] {
        setStatus(QStringLiteral("Importing and adding entries from list ") + chosen);
        const ListImporter::Result result =
            ListImporter(*document_).Import(chosen, progressWithEvents());
        if (!result.identifierRight) {
            setStatus(QStringLiteral("Error loading file - not NRQ file format"));
            prompts_.showInformation(QStringLiteral("Identifier ") +
                                     Cp1252::decode(result.identifier) +
                                     QStringLiteral("is no NRQ file!"));
            return;
        }
        const auto& rows = document_->entryList().rows();
        if (result.added > 0 && !rows.empty())
            handOver_.EntryProgram = document_->entries().name(rows.back()).toByteArray();
        setProgress(100);
        setStatus(QStringLiteral("%1 program added from %2, now totally %3 entries")
                      .arg(result.added)
                      .arg(chosen)
                      .arg(result.total));
        SortEntriesAscending();
    });
    ListView1->setUpdatesEnabled(true);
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

void TForm1::appendMemoLine(const QString& line)
{
    MemoSerial->moveCursor(QTextCursor::End);
    MemoSerial->insertPlainText(line + QLatin1Char('\n'));
    MemoSerial->document()->setModified(true);
}

void TForm1::showEntry(EntryListView* view, bool fromResultList)
{
    try {
        const int row = firstSelectedRow(view);
        if (row < 0)
            return;
        auto& model = static_cast<EntryListModel&>(*view->model());
        const EntryId id = model.entryAt(row);
        if (id == NoEntry)
            return; // the placeholder row stands for no entry
        ClearEntryPanel();
        shownEntry_ = id;
        EditProgram->setText(Cp1252::decode(document_->entries().name(id)));
        if (const QByteArray* record = document_->overlay().find(id)) {
            QByteArray rest = *record;
            QByteArray serial, company, os;
            SplitField(rest, serial);
            SplitField(rest, company);
            SplitField(rest, os);
            appendMemoLine(forMemo(serial));
            EditCompany->setText(Cp1252::decode(company));
            EditOS->setText(Cp1252::decode(os));
            EditVersion->setText(Cp1252::decode(rest));
            return;
        }
        const qint64 tag = document_->entries().tag(id);
        if (tag > 0) {
            WorkingCopy& work = document_->work();
            work.SeekWork(tag);
            for (int n = 1;; ++n) {
                const QByteArray field = work.ReadField();
                switch (n) {
                case 1:
                    appendMemoLine(forMemo(field));
                    break;
                case 2:
                    EditCompany->setText(Cp1252::decode(field));
                    break;
                case 3:
                    EditOS->setText(Cp1252::decode(field));
                    break;
                case 4:
                    EditVersion->setText(Cp1252::decode(field));
                    break;
                default:
                    appendMemoLine(QStringLiteral("???") + forMemo(field) +
                                   (fromResultList ? QStringLiteral("???") : QString()));
                }
                if (work.LastChar() == '^' || work.LastChar() == '\xA8' ||
                    work.WorkPos() >= work.WorkSize())
                    break;
            }
        }
        if (fromResultList)
            return;
        EditProgram->setModified(false);
        MemoSerial->document()->setModified(false);
        EditCompany->setModified(false);
        EditOS->setModified(false);
        EditVersion->setModified(false);
        BitBtnApply->setEnabled(false);
        BitBtnUndo->setEnabled(false);
    } catch (...) {
        // Showing is best effort: the panel keeps what it could fill.
    }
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
    document_->setEdited(true);
    std::vector<int> rows;
    for (const QItemSelectionRange& range : ListView1->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    const std::size_t n = rows.size();
    document_->entryList().removeRowsAt(std::move(rows));
    setStatus(QStringLiteral("Removed %1 entries. %2 entries remaining.")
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
    if (release && (watched == MemoSerial || watched == EditCompany || watched == EditOS ||
                    watched == EditVersion)) {
        const bool modified = watched == MemoSerial
                                  ? MemoSerial->document()->isModified()
                                  : static_cast<QLineEdit*>(watched)->isModified();
        enableApplyIfModified(modified);
        return false;
    }
    if (watched == ComboBox1 && press) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton1Click();
            return true;
        }
        return false;
    }
    if (watched == UrlLabel && event->type() == QEvent::MouseButtonRelease) {
        UrlLabelClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- entry edits

void TForm1::enableApplyIfModified(bool modified)
{
    if (!modified || shownEntry_ == NoEntry)
        return;
    BitBtnApply->setEnabled(true);
    BitBtnUndo->setEnabled(true);
}

void TForm1::refuseText(const QString& character, const QString& field)
{
    const QString text = cannotBeStoredMessage(character, field);
    setStatus(text);
    prompts_.showError(text);
}

void TForm1::BitBtnApplyClick()
{
    if (shownEntry_ == NoEntry)
        return;
    QString serial = withCrLf(MemoSerial->toPlainText());
    // The showing put one line break after the serial; an unchanged serial stays unchanged.
    if (serial.endsWith(QStringLiteral("\r\n")))
        serial.chop(2);
    const std::pair<QString, QString> fields[] = {{QStringLiteral("Serial"), serial},
                                                  {QStringLiteral("Company"), EditCompany->text()},
                                                  {QStringLiteral("OS"), EditOS->text()},
                                                  {QStringLiteral("Version"), EditVersion->text()}};
    QByteArray record;
    for (const auto& [name, text] : fields) {
        QString refused;
        const auto bytes = Cp1252::encodeListText(text, &refused);
        if (!bytes) {
            refuseText(refused, name);
            return;
        }
        if (!record.isEmpty() || &name != &fields[0].first)
            record.append('~');
        record.append(*bytes);
    }
    document_->setEdited(true);
    setStatus(QStringLiteral("Stored information on entry ") + EditProgram->text());
    document_->overlay().store(shownEntry_, record);
    BitBtnApply->setEnabled(false);
    BitBtnUndo->setEnabled(false);
}

void TForm1::BitBtnUndoClick()
{
    ListView1Click();
}

// ---------------------------------------------------------------- search

void TForm1::btnSearchClick()
{
    searchMode_ = !searchMode_;
    ListView1->setVisible(!searchMode_);
    ListView2->setVisible(searchMode_);
    Panel3->setVisible(searchMode_);
    btnSearch->setChecked(searchMode_);
}

void TForm1::SpeedButton1Click()
{
    const QString text = ComboBox1->currentText();
    if (ComboBox1->findText(text, Qt::MatchFixedString) < 0) {
        ComboBox1->insertItem(0, text);
        ComboBox1->setEditText(text);
    }
    EntryListModel& results = document_->resultList();
    ListView2->setUpdatesEnabled(false);
    results.clear();
    ListView2->setEnabled(false);
    ClearEntryPanel();
    const auto& rows = document_->entryList().rows();
    // Text that the code page cannot hold occurs in no name.
    const auto needle = Cp1252::encode(text);
    std::vector<EntryId> found;
    if (needle)
        found = EntrySearch::find(document_->entries(), rows, *needle);
    if (!rows.empty())
        setProgress(100);
    ListView2->setUpdatesEnabled(true);
    const std::size_t matches = found.size();
    if (found.empty()) {
        results.showPlaceholder(QStringLiteral("No matching items found"));
    } else {
        results.setRows(std::move(found));
        sortAscending_[1] = true;
        results.sortByName(true);
    }
    setStatus(QStringLiteral("Found %1 matching item(s)").arg(matches));
    ListView2->setEnabled(true);
}

// ---------------------------------------------------------------- About

void TForm1::btnAboutClick()
{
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
    AboutPanel->show();
    BitBtnApply->setEnabled(false);
    BitBtnUndo->setEnabled(false);
    ClearEntryPanel();
    EditProgram->setText(QStringLiteral("Numira"));
    // Beside the program file or in an installed program's documentation folder; else
    // in the folder where the program keeps its files.
    QString readMe = ReadMeFile::locate(QFileInfo(env_.programPath).absolutePath());
    if (readMe.isEmpty())
        readMe = ReadMeFile::find(document_->ProgramDir());
    if (!readMe.isEmpty()) {
        MemoSerial->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        QFile file(readMe);
        if (!file.open(QIODevice::ReadOnly)) {
            prompts_.showError(QStringLiteral("Cannot read the read-me file (%1)\n\nFile: %2")
                                   .arg(file.errorString(), readMe));
            return;
        }
        const QByteArray bytes = file.readAll();
        QString text = QString::fromUtf8(bytes);
        if (text.contains(QChar::ReplacementCharacter))
            text = Cp1252::decode(bytes);
        MemoSerial->setPlainText(text);
    }
    EditCompany->setText(QStringLiteral("Quarvel AB"));
    EditOS->setText(QStringLiteral("Win 95/98/ME"));
    EditVersion->setText(versionText());
}

void TForm1::HideAbout()
{
    if (!aboutShown_)
        return;
    aboutShown_ = false;
    btnAbout->setChecked(false);
    AboutPanel->hide();
    ClearEntryPanel();
    MemoSerial->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1Click();
}

void TForm1::UrlLabelClick()
{
    prompts_.openUrl(UrlLabel->toolTip());
}

// ---------------------------------------------------------------- settings

QString TForm1::settingsPath() const
{
    return document_->ProgramDir() + QStringLiteral("Numira.ini");
}

void TForm1::LoadSettings()
{
    SettingsFile settings(settingsPath());
    try {
        const StoredSettings stored = settings.load();
        PathComboBox->addItems(SettingsFile::recentPaths(stored));
        PathComboBox->setEditText(stored.lastFile);
        if (stored.reggedFileTypes == 0 && DesktopApp::needsPerUserRegistration()) {
            FreedesktopRegistry registry(AppIcon::png(48), AppIcon::svg());
            RegisterFileType(registry, env_.programPath, [&] { settings.setReggedFileTypes(1); });
        }
    } catch (const ListIoError& e) {
        prompts_.showError(e.message());
    } catch (const std::exception& e) {
        prompts_.showError(QString::fromLocal8Bit(e.what()));
    }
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
    if (document_->FileOpen() && (document_->Edited() || document_->Untitled())) {
        const auto answer = prompts_.askYesNoCancel(
            document_->CurrentPath() + QStringLiteral(" has been edited.\nSave changes?"));
        if (answer == UserPrompts::Answer::Cancel) {
            event->ignore();
            return;
        }
        if (answer == UserPrompts::Answer::Yes) {
            const bool saved = document_->Untitled() ? btnSaveAsClick() : SaveList();
            if (!saved) {
                // Nothing may be lost: the window stays open with the list as it is.
                event->ignore();
                return;
            }
            event->accept();
            return;
        }
    }
    document_->DiscardWorkingCopy();
    event->accept();
}

void TForm1::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    try {
        SaveSettings();
    } catch (const ListIoError& e) {
        prompts_.showError(e.message());
    }
    WorkingCopySweep::run(document_->ProgramDir());
    document_->CloseWorkingCopy();
}

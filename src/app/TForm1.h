#pragma once

#include "app/AppEnvironment.h"
#include "entries/EntryHandOver.h"
#include "entries/EntryTable.h"
#include "storage/ListDocument.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class EntryListView;
class TForm3;
class UserPrompts;

// The main window: a thin layer over the list document.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    TForm1(AppEnvironment env, UserPrompts& prompts, QWidget* parent = nullptr);
    ~TForm1() override;

    ListDocument& document() { return *document_; }
    QString statusText() const;
    bool isBusy() const { return busyDepth_ > 0; }
    bool SearchMode() const { return searchMode_; }
    bool aboutShown() const { return aboutShown_; }
    const EntryHandOver& handOver() const { return handOver_; }
    TForm3& Form3() { return *form3_; }
    // The entry the entry panel shows, or NoEntry.
    EntryId shownEntry() const { return shownEntry_; }

public slots:
    void FormActivate();
    void btnNewClick();
    void btnLoadClick();
    void btnSaveClick();
    bool btnSaveAsClick();
    void btnAddClick();
    void btnImportClick();
    void btnSearchClick();
    void btnAboutClick();
    void PathComboBoxClick();

    void ListView1Click();
    void ListView1ColumnClick(int column);
    void ListView2Click();
    void ListView2ColumnClick(int column);
    void SpeedButton1Click();
    void BitBtnApplyClick();
    void BitBtnUndoClick();
    void UrlLabelClick();

    // The name order of two rows of a list, negated while the list's sort flag is
    // clear (descending): negative when row1 belongs before row2.
    int ListView1Compare(int row1, int row2) const;
    int ListView2Compare(int row1, int row2) const;

    bool OpenList(const QString& path);
    bool SaveList();
    void SortEntriesAscending();
    void ShowAbout();
    void HideAbout();

    void LoadSettings();
    void SaveSettings();
    // Writes the settings and removes the working copies; runs once, at the latest
    // when the window is destroyed.
    void FormDestroy();

    void BeginBusy();
    void EndBusy();
    void ClearEntryPanel();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class BusyScope;

    void FormCreate();
    void buildToolBar();
    void buildFindPanel();
    void buildLists();
    void buildEntryPanel();
    void buildAboutPanel();
    void wireModels();

    void setStatus(const QString& text);
    void setProgress(int percent);
    ListDocument::Progress progressWithEvents();
    // Runs a list operation; an input/output error is shown with its file and reason.
    bool guarded(const std::function<void()>& operation);
    bool askToSaveChanges();
    QString settingsPath() const;
    void addRecentPath(const QString& path);

    void deleteSelectedRows();
    void renameSelectedRow();
    void showEntry(EntryListView* view, bool fromResultList);
    void appendMemoLine(const QString& line);
    void enableApplyIfModified(bool modified);
    void refuseText(const QString& character, const QString& field);

    AppEnvironment env_;
    UserPrompts& prompts_;
    std::unique_ptr<ListDocument> document_;
    TForm3* form3_ = nullptr;
    EntryHandOver handOver_;

    // Whether the latest sort of the entry list [0] and the result list [1] was
    // ascending; a header click sorts the other way.
    bool sortAscending_[2] = {};
    bool searchMode_ = false;
    bool aboutShown_ = false;
    bool firstActivationDone_ = false;
    int busyDepth_ = 0;
    bool closePending_ = false;
    bool destroyed_ = false;
    EntryId shownEntry_ = NoEntry;

    // Toolbar
    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnLoad = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnSaveAs = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnImport = nullptr;
    QToolButton* btnSearch = nullptr;
    QToolButton* btnAbout = nullptr;
    QComboBox* PathComboBox = nullptr;
    // Find panel
    QFrame* Panel3 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    // Lists
    QSplitter* Splitter1 = nullptr;
    EntryListView* ListView1 = nullptr;
    EntryListView* ListView2 = nullptr;
    // Entry panel
    QFrame* PanelProgram = nullptr;
    QLineEdit* EditProgram = nullptr;
    QPlainTextEdit* MemoSerial = nullptr;
    QLineEdit* EditCompany = nullptr;
    QLineEdit* EditOS = nullptr;
    QLineEdit* EditVersion = nullptr;
    QPushButton* BitBtnApply = nullptr;
    QPushButton* BitBtnUndo = nullptr;
    // About panel
    QFrame* AboutPanel = nullptr;
    QLabel* VersionLabel = nullptr;
    QLabel* UrlLabel = nullptr;
    // Bottom
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* statusLabel_ = nullptr;
};

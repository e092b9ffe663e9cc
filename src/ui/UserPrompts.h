#pragma once

#include "exchange/ImportRequest.h"
#include "format/LockedFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CsvPreview;
class QDialog;

// Every message box and file dialog of the windows goes through here, so that
// tests can answer them without a modal loop.
class UserPrompts
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~UserPrompts() = default;

    // A question with Yes, No and Cancel; Esc and closing the box mean Cancel.
    virtual Answer askYesNoCancel(const QString& question) = 0;
    // A question with Yes and No; Esc and closing the box mean No.
    virtual bool askYesNo(const QString& question) = 0;
    // A question with the given answers as buttons, the first the default; returns the
    // index of the one chosen, or -1 for Esc and closing the box.
    virtual int askChoice(const QString& question, const QStringList& answers) = 0;
    // A whole number from min to max, starting at value; nothing for Esc and Cancel.
    virtual std::optional<int> askNumber(const QString& question, int value, int min, int max) = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;
    // A file to open or to save to; empty when cancelled. `filter` uses Qt's syntax.
    virtual QString chooseOpenFile(const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& filter) = 0;
    // A file to import from or export to, as above; `selectedFilter` receives the entry of
    // `filter` that was picked (empty when the dialog cannot tell).
    virtual QString chooseImportFile(const QString& filter, QString& selectedFilter) = 0;
    virtual QString chooseExportFile(const QString& filter, QString& selectedFilter) = 0;
    // How a table file (CSV or a workbook's sheet) is to be read, chosen by the user from
    // its first rows: the separator, the encoding, the heading row and the field each column
    // fills. Nothing when cancelled. The preview is read again as its dialect changes, and
    // `startMap` gives the choices to start from for the headings read.
    using StartMap = std::function<ColumnMap(const CsvPreview&)>;
    virtual std::optional<ImportRequest> chooseColumns(CsvPreview& preview,
                                                       const StartMap& startMap) = 0;
    // The passphrase of a locked file: to open it (retry: the one given before was wrong)
    // or a new one to lock it with. Empty when cancelled.
    virtual SecretText askPassphrase(const QString& file, PassphraseSource::Purpose purpose,
                                     bool retry) = 0;
    // Shows a dialog modally and returns its result.
    virtual int execDialog(QDialog& dialog) = 0;
    // Opens an address in the desktop's browser.
    virtual void openUrl(const QString& url) = 0;

    // The settings file where dialogs keep what they remember, such as their size; none
    // when empty.
    void useSettings(const QString& path) { settingsPath_ = path; }
    const QString& settingsPath() const { return settingsPath_; }

private:
    QString settingsPath_;
};

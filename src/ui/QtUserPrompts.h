/*
 * Declares the prompts that show real Qt dialogs, as an implementation of the UserPrompts
 * interface through which the windows ask. The one state it adds is the widget the dialogs open
 * over, which is set after construction.
 */
#pragma once

#include "ui/UserPrompts.h"

class QWidget;

// The real message boxes and file dialogs; the dialogs of a window's own are asked by
// WindowPrompts (dialogs/), which builds them.
class QtUserPrompts : public UserPrompts
{
public:
    // The pointer is only borrowed: the widget must outlive its use here, or be replaced by null
    // before it goes.
    void setParentWidget(QWidget* parent) { parent_ = parent; }
    QWidget* parentWidget() const { return parent_; }

    Answer askYesNoCancel(const QString& question) override;
    bool askYesNo(const QString& question) override;
    int askChoice(const QString& question, const QStringList& answers) override;
    std::optional<int> askNumber(const QString& question, int value, int min, int max) override;
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    QString chooseOpenFile(const QString& filter) override;
    QString chooseSaveFile(const QString& filter) override;
    QString chooseImportFile(const QString& filter, QString& selectedFilter) override;
    QString chooseExportFile(const QString& filter, QString& selectedFilter) override;
    SecretText askPassphrase(const QString& file, PassphraseSource::Purpose purpose,
                             bool retry) override;
    int execDialog(QDialog& dialog) override;
    void openUrl(const QString& url) override;

private:
    // While null, dialogs open without a parent window.
    QWidget* parent_ = nullptr;
};

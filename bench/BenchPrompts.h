#pragma once

#include "ui/UserPrompts.h"

#include <QString>

// Answers the main window's questions without showing anything: file dialogs give the
// paths the benchmark set, "Save changes?" is answered No, overwriting is allowed, and
// any message is kept so the benchmark can report it.
class BenchPrompts : public UserPrompts
{
public:
    QString openFile;
    QString saveFile;
    QString lastMessage;
    QByteArray passphrase; // the answer to every passphrase question

    Answer askYesNoCancel(const QString& question) override;
    bool askYesNo(const QString& question) override;
    int askChoice(const QString& question, const QStringList&) override
    {
        return askYesNo(question) ? 0 : -1;
    }
    std::optional<int> askNumber(const QString&, int, int, int) override { return std::nullopt; }
    void showInformation(const QString& text) override;
    void showError(const QString& text) override;
    QString chooseOpenFile(const QString& filter) override;
    QString chooseSaveFile(const QString& filter) override;
    QString chooseImportFile(const QString& filter, QString& selectedFilter) override;
    QString chooseExportFile(const QString& filter, QString& selectedFilter) override;
    std::optional<ImportRequest> chooseColumns(CsvPreview&, const StartMap&) override
    {
        return std::nullopt; // the bench imports its own exports, which need no choice
    }
    SecretText askPassphrase(const QString&, PassphraseSource::Purpose, bool retry) override
    {
        return retry ? SecretText() : SecretText(passphrase);
    }
    int execDialog(QDialog& dialog) override;
    void openUrl(const QString& url) override;
};

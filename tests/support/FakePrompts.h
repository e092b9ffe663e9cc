#pragma once

#include "dialogs/ColumnMapDialog.h"
#include "ui/UserPrompts.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

// Answers the windows' questions and dialogs from queues set up by a test, and
// records every message, so no test ever waits on a modal dialog.
class FakePrompts : public UserPrompts
{
public:
    enum class Kind { Question, Information, Error };
    struct Message
    {
        Kind kind;
        QString text;
    };

    QQueue<Answer> yesNoCancelAnswers; // empty queue answers Cancel
    QQueue<bool> yesNoAnswers;         // empty queue answers No
    QQueue<int> choiceAnswers;         // an index into the answers; empty queue: -1 (Esc)
    QList<QStringList> choiceOffers;   // the answers of each choice asked
    QQueue<int> numberAnswers;         // empty queue: cancelled
    QList<QList<int>> numberOffers;    // value, min and max of each number asked
    QQueue<QString> openFiles;         // empty string or empty queue: cancelled
    QQueue<QString> saveFiles;
    QQueue<QString> selectedFilters; // the filter entry picked with an import or export file
    std::function<int(QDialog&)> dialogHandler; // unset: the dialog is rejected
    QQueue<QByteArray> passphrases;             // empty queue: cancelled
    struct PassphraseAsked
    {
        QString file;
        PassphraseSource::Purpose purpose;
        bool retry;
    };
    QList<PassphraseAsked> passphraseAsks;
    // Answers the choice of a table's columns; unset: the real dialog is shown, as the
    // window's prompts show it, through dialogHandler.
    std::function<std::optional<ImportRequest>(CsvPreview&, const StartMap&)> columnsHandler;
    QList<Message> messages;
    QStringList openedUrls;
    QStringList fileFilters;
    // Runs when a message is shown, while the operation that shows it is still under way.
    std::function<void()> onMessage;

    Answer askYesNoCancel(const QString& question) override
    {
        messages.append({Kind::Question, question});
        return yesNoCancelAnswers.isEmpty() ? Answer::Cancel : yesNoCancelAnswers.dequeue();
    }
    bool askYesNo(const QString& question) override
    {
        messages.append({Kind::Question, question});
        return !yesNoAnswers.isEmpty() && yesNoAnswers.dequeue();
    }
    int askChoice(const QString& question, const QStringList& answers) override
    {
        messages.append({Kind::Question, question});
        choiceOffers.append(answers);
        return choiceAnswers.isEmpty() ? -1 : choiceAnswers.dequeue();
    }
    std::optional<int> askNumber(const QString& question, int value, int min, int max) override
    {
        messages.append({Kind::Question, question});
        numberOffers.append({value, min, max});
        if (numberAnswers.isEmpty())
            return std::nullopt;
        return numberAnswers.dequeue();
    }
    void showInformation(const QString& text) override
    {
        messages.append({Kind::Information, text});
        if (onMessage)
            onMessage();
    }
    void showError(const QString& text) override
    {
        messages.append({Kind::Error, text});
        if (onMessage)
            onMessage();
    }
    QString chooseOpenFile(const QString& filter) override
    {
        fileFilters.append(filter);
        return openFiles.isEmpty() ? QString() : openFiles.dequeue();
    }
    QString chooseSaveFile(const QString& filter) override
    {
        fileFilters.append(filter);
        return saveFiles.isEmpty() ? QString() : saveFiles.dequeue();
    }
    QString chooseImportFile(const QString& filter, QString& selectedFilter) override
    {
        selectedFilter = selectedFilters.isEmpty() ? QString() : selectedFilters.dequeue();
        return chooseOpenFile(filter);
    }
    QString chooseExportFile(const QString& filter, QString& selectedFilter) override
    {
        selectedFilter = selectedFilters.isEmpty() ? QString() : selectedFilters.dequeue();
        return chooseSaveFile(filter);
    }
    std::optional<ImportRequest> chooseColumns(CsvPreview& preview,
                                               const StartMap& startMap) override
    {
        if (columnsHandler)
            return columnsHandler(preview, startMap);
        ColumnMapDialog dialog(preview, startMap);
        dialog.rememberSizeIn(settingsPath());
        if (execDialog(dialog) != QDialog::Accepted)
            return std::nullopt;
        return dialog.request();
    }
    SecretText askPassphrase(const QString& file, PassphraseSource::Purpose purpose,
                             bool retry) override
    {
        passphraseAsks.append({file, purpose, retry});
        return passphrases.isEmpty() ? SecretText() : SecretText(passphrases.dequeue());
    }
    int execDialog(QDialog& dialog) override
    {
        return dialogHandler ? dialogHandler(dialog) : int(QDialog::Rejected);
    }
    void openUrl(const QString& url) override { openedUrls.append(url); }

    QStringList texts(Kind kind) const
    {
        QStringList out;
        for (const Message& m : messages)
            if (m.kind == kind)
                out.append(m.text);
        return out;
    }
};

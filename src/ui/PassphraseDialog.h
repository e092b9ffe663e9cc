#pragma once

#include "format/LockedFile.h"
#include "ui/PassphraseEdit.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the passphrase of a locked list: to open it, or a new one (typed twice) to lock
// it with. The text is hidden unless "Show" is ticked; Enter gives it, Esc cancels. What
// was typed leaves the boxes when it is taken (take()), so that the dialog holds no copy.
class PassphraseDialog : public QDialog
{
    Q_OBJECT
public:
    PassphraseDialog(const QString& file, PassphraseSource::Purpose purpose, bool retry,
                     QWidget* parent = nullptr);
    ~PassphraseDialog() override;

    QLineEdit* passphraseEdit() const { return passphrase_; }
    // Only when locking; null otherwise.
    QLineEdit* repeatEdit() const { return repeat_; }
    PassphraseShowBox* showBox() const { return show_; }
    QDialogButtonBox* buttons() const { return buttons_; }
    QLabel* messageLabel() const { return message_; }

    // The passphrase typed (UTF-8, as GnuPG takes it), and the boxes emptied.
    SecretText take();

private:
    void check();
    void clear();

    QLabel* message_;
    PassphraseEdit* passphrase_;
    PassphraseEdit* repeat_ = nullptr;
    QLabel* mismatch_ = nullptr;
    PassphraseShowBox* show_;
    QDialogButtonBox* buttons_;
};

#pragma once

#include "format/SecretText.h"

#include <QFrame>

class Announcer;
class PassphraseEdit;
class PassphraseShowBox;
class QLabel;
class QPushButton;

// What the window shows of a locked list it has let go of: the list's name, one box for
// its passphrase with "Show" (none for a list locked to keys, whose agent asks) and Unlock.
// Enter in the box or on the button asks to unlock (unlockRequested), Esc in the box empties
// it; a refusal is shown and said, and the box is ready for another try. Each new lock hides
// the text again. Nothing of the list is in it.
class LockView : public QFrame
{
    Q_OBJECT
public:
    explicit LockView(QWidget* parent = nullptr);

    // Shows `file` as locked; the passphrase box only when a passphrase opens it.
    void showLocked(const QString& file, bool askPassphrase);
    // Puts the focus in the box, or on Unlock when there is none.
    void enter();
    // The passphrase typed, and the box emptied.
    SecretText takePassphrase();
    // The unlock did not succeed: `why` is shown and said, and the user tries again.
    void showRefusal(const QString& why);

    PassphraseEdit* passphraseEdit() const { return passphrase_; }
    PassphraseShowBox* showBox() const { return show_; }
    QPushButton* unlockButton() const { return unlock_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* messageLabel() const { return message_; }

signals:
    void unlockRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMessage(const QString& text);

    QLabel* name_;
    QLabel* message_;
    QLabel* passphraseLabel_;
    PassphraseEdit* passphrase_;
    PassphraseShowBox* show_;
    QPushButton* unlock_;
    Announcer* announcer_;
};

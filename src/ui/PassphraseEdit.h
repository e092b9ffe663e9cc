#pragma once

#include "format/SecretText.h"

#include <QCheckBox>
#include <QLineEdit>

#include <initializer_list>
#include <vector>

// A box for a passphrase: the text hidden, no input method or suggestions that could
// keep it, and what was typed taken out whole (take()), after which the box is empty.
// It empties itself when it goes. While its text is hidden, screen readers are told only
// its password characters of what is typed or removed, never the text itself (the same
// for every hidden box of the program, once one of these is made).
class PassphraseEdit : public QLineEdit
{
    Q_OBJECT
public:
    PassphraseEdit(const QString& objectName, const QString& accessibleName,
                   QWidget* parent = nullptr);
    ~PassphraseEdit() override;

    // The passphrase typed (UTF-8, as GnuPG takes it); the box is emptied.
    SecretText take();
};

// "Show" beside passphrase boxes: ticked, their text shows, else it is hidden. Named for
// screen readers, which say its state as it changes; reset() hides the text again. Each
// change makes every box a new object to screen readers, which they meet with the role
// (password or plain text) it has now, as they keep what they learnt of one they know.
class PassphraseShowBox : public QCheckBox
{
    Q_OBJECT
public:
    PassphraseShowBox(const QString& objectName, std::initializer_list<PassphraseEdit*> boxes,
                      QWidget* parent = nullptr);
    void reset() { setChecked(false); }

private:
    std::vector<PassphraseEdit*> boxes_;
};

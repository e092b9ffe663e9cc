#pragma once

#include "format/SecretText.h"

#include <QLineEdit>

// A box for a passphrase: the text hidden, no input method or suggestions that could
// keep it, and what was typed taken out whole (take()), after which the box is empty.
// It empties itself when it goes.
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

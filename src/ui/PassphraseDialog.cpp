/*
 * Asks for a passphrase, typed twice when locking and once when unlocking. Each change of text
 * runs check(), which decides whether the OK button can be pressed. After the dialog is accepted,
 * take() hands over the text and empties the boxes. repeat_ and mismatch_ are made only when
 * locking, so code that uses them tests repeat_ first.
 */
#include "ui/PassphraseDialog.h"

#include "ui/PassphraseEdit.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PassphraseDialog::PassphraseDialog(const QString& file, PassphraseSource::Purpose purpose,
                                   bool retry, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PassphraseDialog"));
    // The purpose decides texts and boxes alike; retry changes only the message for unlocking.
    const bool locking = purpose == PassphraseSource::Purpose::Lock;
    const QString name = QFileInfo(file).fileName();
    setWindowTitle(locking ? tr("Lock with a passphrase") : tr("Unlock %1").arg(name));
    QString text;
    if (locking)
        text = tr("Choose a passphrase to lock %1 with. Whoever knows it can read every serial "
                  "of the list; without it nobody can, Numira neither.")
                   .arg(name);
    else if (retry)
        text = tr("The passphrase was wrong. Enter the passphrase of %1 again.").arg(name);
    else
        text = tr("%1 is locked. Enter its passphrase to open it.").arg(name);
    message_ = new QLabel(text, this);
    message_->setObjectName(QStringLiteral("passphraseMessage"));
    message_->setWordWrap(true);
    // Read out when the dialog opens, before the first box.
    setAccessibleDescription(text);

    passphrase_ = new PassphraseEdit(QStringLiteral("passphraseEdit"), tr("Passphrase"), this);
    auto* form = new QFormLayout;
    auto* label = new QLabel(tr("&Passphrase:"), this);
    label->setBuddy(passphrase_);
    form->addRow(label, passphrase_);
    if (locking) {
        repeat_ = new PassphraseEdit(QStringLiteral("repeatEdit"), tr("Passphrase again"), this);
        auto* again = new QLabel(tr("&Again:"), this);
        again->setBuddy(repeat_);
        form->addRow(again, repeat_);
        mismatch_ = new QLabel(this);
        mismatch_->setObjectName(QStringLiteral("mismatchLabel"));
        form->addRow(mismatch_);
    }
    // When unlocking there is no repeat box, and the second entry is null.
    show_ = new PassphraseShowBox(QStringLiteral("showPassphrase"), {passphrase_, repeat_}, this);
    form->addRow(show_);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(locking ? tr("&Lock") : tr("&Unlock"));
    // Enter in a box presses this button, but only while check() has it enabled.
    buttons_->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(passphrase_, &QLineEdit::textChanged, this, &PassphraseDialog::check);
    if (repeat_)
        connect(repeat_, &QLineEdit::textChanged, this, &PassphraseDialog::check);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addLayout(form);
    layout->addWidget(buttons_);
    // The order is passphrase, repeat box if there is one, show box, buttons. The cast gives both
    // branches of the choice a common pointer type.
    setTabOrder(passphrase_, repeat_ ? repeat_ : static_cast<QWidget*>(show_));
    if (repeat_)
        setTabOrder(repeat_, show_);
    setTabOrder(show_, buttons_);
    passphrase_->setFocus();
    // No textChanged has come yet, so this first call disables the button for the empty box.
    check();
}

PassphraseDialog::~PassphraseDialog()
{
    // The boxes are children that QWidget's destructor deletes later, so they still exist here.
    // This also drops text left by a cancelled dialog.
    clear();
}

void PassphraseDialog::check()
{
    bool ok = !passphrase_->text().isEmpty();
    if (repeat_) {
        const bool same = passphrase_->text() == repeat_->text();
        // An empty repeat box is not called a mismatch while the user is still typing. "abc" and
        // "" shows no message but keeps the button disabled; "abc" and "abd" shows it and disables
        // too; "abc" twice enables the button.
        mismatch_->setText(same || repeat_->text().isEmpty() ? QString()
                                                             : tr("The two passphrases differ."));
        ok = ok && same;
    }
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(ok);
}

SecretText PassphraseDialog::take()
{
    // The text must be taken before clear(), which would leave nothing to return. clear() is still
    // needed for the repeat box, which holds the same passphrase.
    SecretText secret = passphrase_->take();
    clear();
    return secret;
}

void PassphraseDialog::clear()
{
    // QString's buffers cannot be wiped from here; emptying the boxes drops them.
    passphrase_->clear();
    if (repeat_)
        repeat_->clear();
}

/*
 * Builds the panel that stands in for a locked list and turns a click or the Enter key into
 * unlockRequested(). It does not unlock anything itself: whoever handles the signal can fetch the
 * typed text with takePassphrase() and report a failure through showRefusal(). showLocked()
 * prepares the panel for each lock and decides whether the passphrase row or the button alone is
 * seen.
 */
#include "ui/LockView.h"

#include "ui/Announcer.h"
#include "ui/PassphraseEdit.h"
#include "ui/ThemeIcon.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LockView::LockView(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LockView"));
    setAccessibleName(tr("Locked list"));
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("LockedNameLabel"));
    QFont bold = name_->font();
    bold.setBold(true);
    // A 10 point font becomes 12.5 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    name_->setFont(bold);
    name_->setAlignment(Qt::AlignHCenter);
    name_->setWordWrap(true);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("LockMessageLabel"));
    message_->setAlignment(Qt::AlignHCenter);
    message_->setWordWrap(true);

    passphrase_ =
        new PassphraseEdit(QStringLiteral("UnlockPassphraseEdit"), tr("Passphrase"), this);
    passphrase_->installEventFilter(this);
    passphraseLabel_ = new QLabel(tr("&Passphrase:"), this);
    passphraseLabel_->setBuddy(passphrase_);
    show_ = new PassphraseShowBox(QStringLiteral("UnlockShowBox"), {passphrase_}, this);
    unlock_ =
        new QPushButton(ThemeIcon::icon(QStringLiteral("changes-allow")), tr("&Unlock"), this);
    unlock_->setObjectName(QStringLiteral("UnlockButton"));
    unlock_->installEventFilter(this);
    connect(unlock_, &QPushButton::clicked, this, &LockView::unlockRequested);
    announcer_ = new Announcer(this);

    auto* row = new QHBoxLayout;
    // The stretches are 1, 2 and 1, so the box gets about half of the spare width. With the box
    // hidden, the equal ends keep the button centred.
    row->addStretch(1);
    row->addWidget(passphraseLabel_);
    row->addWidget(passphrase_, 2);
    row->addWidget(show_);
    row->addWidget(unlock_);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    // One part of the spare height goes above and two below: of 300 spare pixels, 100 and 200.
    column->addStretch(1);
    column->addWidget(name_);
    column->addWidget(message_);
    column->addLayout(row);
    column->addStretch(2);
    setTabOrder(passphrase_, show_);
    setTabOrder(show_, unlock_);
}

void LockView::showLocked(const QString& file, bool askPassphrase)
{
    const QString name = QFileInfo(file).fileName();
    name_->setText(tr("%1 is locked").arg(name));
    // Text left from an earlier lock must not show up under another list's name.
    passphrase_->clear();
    show_->reset();
    passphrase_->setVisible(askPassphrase);
    passphraseLabel_->setVisible(askPassphrase);
    show_->setVisible(askPassphrase);
    // This also replaces a refusal left from an earlier try.
    setMessage(askPassphrase
                   ? tr("Its entries are closed. Enter the passphrase to unlock the list.")
                   : tr("Its entries are closed. Unlock opens the list with your key."));
    setAccessibleName(tr("Locked list %1").arg(name));
}

// isVisible() is false while the view itself is hidden, so call this after the view is shown;
// otherwise the focus goes to the button even when a passphrase is asked for.
void LockView::enter()
{
    (passphrase_->isVisible() ? static_cast<QWidget*>(passphrase_) : unlock_)
        ->setFocus(Qt::OtherFocusReason);
}

SecretText LockView::takePassphrase()
{
    return passphrase_->take();
}

void LockView::showRefusal(const QString& why)
{
    // The descriptions are set before enter() moves the focus, so a screen reader meets the new
    // text there. The announcer covers the case where the focus is already in place and does not
    // move.
    setMessage(why);
    passphrase_->clear();
    announcer_->announce(why);
    enter();
}

void LockView::setMessage(const QString& text)
{
    message_->setText(text);
    // Read with the box or the button when either takes the focus.
    passphrase_->setAccessibleDescription(text);
    unlock_->setAccessibleDescription(text);
}

bool LockView::eventFilter(QObject* watched, QEvent* event)
{
    // Enter unlocks, from the box and from the button alike.
    if ((watched == passphrase_ || watched == unlock_) && event->type() == QEvent::KeyPress) {
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true ends the
        // event here, so the widget does not act on the key as well. Esc on the button is not
        // caught and takes its normal way.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit unlockRequested();
            return true;
        }
        if (key == Qt::Key_Escape && watched == passphrase_) {
            passphrase_->clear();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

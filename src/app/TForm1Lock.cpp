// The window's part in letting go of an open locked list and opening it again: Lock now,
// the lock when left alone or when the screen locks, and the lock view's Unlock.
#include "app/TForm1.h"

#include "app/AboutPanel.h"
#include "app/EntryEdits.h"
#include "app/EntryListView.h"
#include "app/EntryPanel.h"
#include "app/FindPanel.h"
#include "app/IdleLock.h"
#include "app/ListHistory.h"
#include "app/ListLock.h"
#include "app/MainMenu.h"
#include "app/MainToolBar.h"
#include "app/ScreenLockSignals.h"
#include "app/SerialClipboard.h"
#include "settings/SettingsFile.h"
#include "ui/LockView.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// How often a lock that waits for a dialog or long work to end looks again.
constexpr int LockRetryMs = 1000;
} // namespace

void TForm1::buildLock()
{
    listLock_ = new ListLock(*controller_, prompts_, this);
    idleLock_ = new IdleLock(this);
    connect(idleLock_, &IdleLock::lockDue, this, &TForm1::lockWhenLeft);
    lockRetry_ = new QTimer(this);
    lockRetry_->setObjectName(QStringLiteral("LockRetryTimer"));
    lockRetry_->setSingleShot(true);
    lockRetry_->setInterval(LockRetryMs);
    connect(lockRetry_, &QTimer::timeout, this, &TForm1::lockWhenLeft);

    lockView_ = new LockView(centralWidget());
    lockView_->hide();
    auto* column = static_cast<QVBoxLayout*>(centralWidget()->layout());
    column->insertWidget(column->indexOf(Splitter1) + 1, lockView_, 1);
    connect(lockView_, &LockView::unlockRequested, this, &TForm1::unlockClick);
    connect(&document(), &ListDocument::stateChanged, this, &TForm1::updateLockWatch);
}

bool TForm1::lockedAway() const
{
    return listLock_->isLocked();
}

void TForm1::listenToScreenLock(ScreenLockSignals* source)
{
    delete std::exchange(screenLock_, source);
    source->setParent(this);
    connect(source, &ScreenLockSignals::screenLocked, this, &TForm1::lockWhenLeft);
}

void TForm1::updateLockWatch()
{
    const bool lockable = document().FileOpen() && document().locking().isLocked();
    idleLock_->setWatching(lockable && !lockedAway());
    // The buses are asked only once there is something to lock.
    if (lockable && !screenLock_)
        listenToScreenLock(new ScreenLockSignals(this));
}

void TForm1::lockNow()
{
    lockList(true);
}

void TForm1::lockWhenLeft()
{
    lockList(false);
}

bool TForm1::lockList(bool byUser)
{
    if (lockedAway())
        return true;
    if (!document().FileOpen() || !document().locking().isLocked()) {
        if (byUser)
            setStatus(tr("Only a locked list can be locked now: lock this one with a passphrase "
                         "or to your key first."));
        return false;
    }
    if (isBusy() || QApplication::activeModalWidget()) {
        // What runs or asks now holds the list: the lock follows once it is over.
        if (!byUser)
            lockRetry_->start();
        return false;
    }
    // Typing not applied yet: asked about, or, with nobody there to ask, stored (it is
    // unsaved like any change and comes back with the list).
    if (byUser ? !AskToApplyChanges() : !edits_->applyUnasked()) {
        if (!byUser)
            setStatus(tr("%1 was not locked: the entry panel holds typing that a list cannot "
                         "store.")
                          .arg(document().CurrentPath()));
        return false;
    }
    // What reads the list goes before the list does.
    if (aboutShown_)
        HideAbout();
    if (SearchMode())
        leaveSearchMode();
    const QString refusal = listLock_->lock();
    if (!refusal.isEmpty()) {
        setStatus(refusal);
        if (byUser)
            prompts_.showInformation(refusal);
        return false;
    }
    // What the window showed of the list goes with it.
    serialClipboard_->clearIfStillOurs();
    Panel3->forget();
    PanelProgram->wipe();
    history_->restart();
    showLockView(true);
    setStatus(tr("Locked %1").arg(listLock_->lockedPath()));
    return true;
}

void TForm1::unlockClick()
{
    if (!lockedAway() || isBusy())
        return;
    QString why;
    switch (listLock_->unlock(lockView_->takePassphrase(), &why)) {
    case ListLock::Outcome::Unlocked:
        history_->restart();
        showLockView(false);
        break;
    case ListLock::Outcome::Refused:
        setStatus(why);
        lockView_->showRefusal(why);
        break;
    case ListLock::Outcome::Failed:
        // The error was shown; the status line names the file and the reason.
        lockView_->showRefusal(statusText());
        break;
    }
}

void TForm1::askLockAfter()
{
    const std::optional<int> minutes = prompts_.askNumber(
        tr("Lock an open locked list after how many minutes without your input? 0 never "
           "locks it that way; Lock now (Ctrl+L) and the screen lock still do."),
        idleLock_->minutes(), 0, StoredSettings::MaxLockAfterMinutes);
    if (!minutes)
        return;
    idleLock_->setMinutes(*minutes);
    updateLockWatch();
    const bool stored = controller_->run(
        [&] { SettingsFile(controller_->settingsPath()).setLockAfterMinutes(*minutes); },
        tr("The setting was not stored"));
    if (!stored)
        return;
    setStatus(*minutes == 0 ? tr("A locked list no longer locks when left alone")
                            : tr("A locked list locks after %n minute(s) without your input",
                                 nullptr, *minutes));
}

void TForm1::showLockView(bool shown)
{
    if (shown)
        toolBarShownBeforeLock_ = !ToolBar1->isHidden();
    Splitter1->setVisible(!shown);
    ToolBar1->setVisible(!shown && toolBarShownBeforeLock_);
    menu_->setLocked(shown);
    if (shown) {
        lockView_->showLocked(listLock_->lockedPath(), listLock_->asksPassphrase());
        lockView_->show();
        lockView_->enter();
    } else {
        lockView_->hide();
        ListView1->setFocus(Qt::OtherFocusReason);
    }
    updateTitle();
    updateLockWatch();
}

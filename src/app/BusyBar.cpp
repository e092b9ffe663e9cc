/*
 * Shows progress and offers to cancel, as two independent states that the owner switches with
 * setWorking and setCancellable. Button and Esc both end in cancelClicked, which only reports the
 * wish; stopping the work is up to the receiver.
 */
#include "app/BusyBar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

BusyBar::BusyBar(QWidget* parent) : QWidget(parent)
{
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setFixedHeight(16);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(tr("Progress"));
    // Shown only while work runs: a bar at rest would read (and look) like work going on.
    ProgressBar1->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(ProgressBar1, 1);
    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAccessibleName(tr("Cancel opening"));
    btnCancel->setToolTip(tr("Stop opening the list (Esc)"));
    btnCancel->hide();
    row->addWidget(btnCancel);
    connect(btnCancel, &QPushButton::clicked, this, &BusyBar::cancelClicked);
    // Esc anywhere in the window, while an open can be cancelled.
    cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelShortcut_->setContext(Qt::WindowShortcut);
    // Off at rest, so that the window-wide Esc does not take the key from other uses, such as a
    // panel that closes on it.
    cancelShortcut_->setEnabled(false);
    // Esc goes through the button, so both ways share one path, and click() does nothing while the
    // button is disabled.
    connect(cancelShortcut_, &QShortcut::activated, btnCancel, &QPushButton::click);
}

void BusyBar::setProgress(int percent)
{
    ProgressBar1->setValue(percent);
}

void BusyBar::setWorking(bool working)
{
    if (working)
        ProgressBar1->setValue(0);
    ProgressBar1->setVisible(working);
}

void BusyBar::setCancellable(bool cancellable)
{
    // The three switch together: a shortcut left on after the button is hidden would keep holding
    // Esc.
    btnCancel->setVisible(cancellable);
    btnCancel->setEnabled(cancellable);
    cancelShortcut_->setEnabled(cancellable);
}

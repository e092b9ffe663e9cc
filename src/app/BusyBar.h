#pragma once

#include <QWidget>

class QProgressBar;
class QPushButton;
class QShortcut;

// The bar under the lists: the progress of a long operation and, while an open copies
// its list, a Cancel button that Esc presses too. A copy of a huge list can take long.
class BusyBar : public QWidget
{
    Q_OBJECT
public:
    explicit BusyBar(QWidget* parent = nullptr);

    void setProgress(int percent);
    // The progress bar shows, from 0, while work runs and hides when it ends (keeping
    // the value it reached).
    void setWorking(bool working);
    // Shows the Cancel button and gives Esc to it, or hides it again.
    void setCancellable(bool cancellable);

signals:
    void cancelClicked();

private:
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QShortcut* cancelShortcut_ = nullptr;
};

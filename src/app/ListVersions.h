#pragma once

#include <QHash>
#include <QObject>

class QAction;
class ListController;
class UserPrompts;
class QWidget;

// The ways back to another version of the open list: at start, the working copy a
// program that did not close properly left with unsaved changes (Restore, Discard,
// Later); "Restore a backup…", a version a save kept, opened unsaved; and "Save a
// copy…", the list as it stands written elsewhere while the same file stays open.
// Failures are reported through the controller's one error signal.
class ListVersions : public QObject
{
    Q_OBJECT
public:
    ListVersions(ListController& controller, UserPrompts& prompts, QWidget* window);

    QAction* restoreBackupAction() const { return restoreBackup_; }
    QAction* saveCopyAction() const { return saveCopy_; }

    // Asks about each working copy left with unsaved changes that no live program holds;
    // returns true when one was restored as the open list.
    bool offerRecovery();
    void restoreBackup();
    void saveCopy();

signals:
    // Another version is now the open list, unsaved.
    void listReplaced();

private:
    ListController& controller_;
    UserPrompts& prompts_;
    QWidget* window_;
    QAction* restoreBackup_ = nullptr;
    QAction* saveCopy_ = nullptr;
    // The entries of locked versions opened in this session: a version's count costs its
    // decryption, so only those the user unlocked are counted.
    QHash<QString, qint64> lockedCounts_;
};

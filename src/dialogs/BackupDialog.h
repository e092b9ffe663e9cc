#pragma once

#include "storage/ListBackups.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

// "Restore a backup…": the versions a list's saves kept, newest first, each with its
// date, size and entry count (a locked one's said to be locked, and counted when known). OK takes
// the selected one; with none there is nothing to take and OK is off.
class BackupDialog : public QDialog
{
    Q_OBJECT
public:
    BackupDialog(const QString& listPath, std::vector<ListBackups::Backup> backups,
                 QWidget* parent = nullptr);

    QTreeWidget* table() const { return table_; }
    // The file of the selected version; empty when none is selected.
    QString chosenPath() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<ListBackups::Backup> backups_;
    QTreeWidget* table_ = nullptr;
};

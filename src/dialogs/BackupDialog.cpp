#include "dialogs/BackupDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

BackupDialog::BackupDialog(const QString& listPath, std::vector<ListBackups::Backup> backups,
                           QWidget* parent)
    : QDialog(parent), backups_(std::move(backups))
{
    setObjectName(QStringLiteral("BackupDialog"));
    setWindowTitle(tr("Restore a backup"));
    auto* layout = new QVBoxLayout(this);
    auto* lead = new QLabel(
        tr("Versions of %1 kept by earlier saves. The one chosen opens unsaved; Save makes "
           "it the list again.")
            .arg(listPath),
        this);
    lead->setWordWrap(true);
    layout->addWidget(lead);

    table_ = new QTreeWidget(this);
    table_->setObjectName(QStringLiteral("backupTable"));
    table_->setAccessibleName(tr("Backups"));
    table_->setRootIsDecorated(false);
    table_->setHeaderLabels({tr("Date"), tr("Size"), tr("Entries")});
    const QLocale locale;
    for (const ListBackups::Backup& backup : backups_) {
        auto* item = new QTreeWidgetItem(table_);
        item->setText(0, locale.toString(backup.date, QLocale::ShortFormat));
        item->setText(1, locale.formattedDataSize(backup.size));
        // Labelled, so that a screen reader reading the row says what the number counts.
        // A locked list's versions are copies of its locked file: what they hold is read only
        // when the user unlocked one.
        if (backup.entries >= 0 && backup.locked)
            item->setText(2, tr("%n entries, locked", nullptr, int(backup.entries)));
        else if (backup.entries >= 0)
            item->setText(2, tr("%n entries", nullptr, int(backup.entries)));
        else
            item->setText(2, backup.locked ? tr("locked") : tr("unreadable"));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    table_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lead->setBuddy(table_);
    layout->addWidget(table_);
    // Read as the dialog opens: what it is for and how many versions there are.
    const QString count =
        backups_.empty() ? tr("No version kept.")
                         : tr("%n version(s), the newest first.", nullptr, int(backups_.size()));
    setAccessibleDescription(lead->text() + QLatin1Char(' ') + count);
    // The first version too: a screen reader entering the list names the list, not its row.
    QString first;
    if (const QTreeWidgetItem* item = table_->topLevelItem(0))
        first = QLatin1Char(' ') +
                tr("The first: %1, %2, %3.").arg(item->text(0), item->text(1), item->text(2));
    table_->setAccessibleDescription(count + first);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("&Restore"));
    ok->setEnabled(false);
    connect(table_, &QTreeWidget::itemSelectionChanged, this,
            [this, ok] { ok->setEnabled(!chosenPath().isEmpty()); });
    connect(table_, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (!backups_.empty())
        table_->setCurrentItem(table_->topLevelItem(0));
}

void BackupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The first version is chosen before the dialog shows, so the list that takes the
    // focus would be read without it: chosen again once it has the focus, it is told.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QTreeWidgetItem* first = table_->topLevelItem(0);
            if (!first || table_->currentItem() != first)
                return;
            table_->setFocus(Qt::OtherFocusReason);
            table_->setCurrentItem(nullptr);
            table_->setCurrentItem(first);
        },
        Qt::QueuedConnection);
}

QString BackupDialog::chosenPath() const
{
    const int row = table_->indexOfTopLevelItem(table_->currentItem());
    // The current item can outlast its selection, for instance after a Ctrl+click deselects it, so
    // both are checked. Without a current item the row is -1.
    if (row < 0 || std::size_t(row) >= backups_.size() || table_->selectedItems().isEmpty())
        return {};
    return backups_[std::size_t(row)].path;
}

#pragma once

#include "entries/EntryTable.h"

#include <QAbstractTableModel>

#include <vector>

// One column "Program" over rows that refer to entries of an EntryTable. The rows
// themselves are reordered by sorting, so their order is the order saving writes.
class EntryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit EntryListModel(EntryTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setEditable(bool editable) { editable_ = editable; }

    const std::vector<EntryId>& rows() const { return rows_; }
    EntryId entryAt(int row) const { return rows_[std::size_t(row)]; }

    void clear();
    void append(EntryId id);
    void append(const std::vector<EntryId>& ids);
    // Replaces all rows (one reset).
    void setRows(std::vector<EntryId> ids);
    // One row that stands for no entry, e.g. "No matching items found".
    void showPlaceholder(const QString& text);
    // Removes the given rows (any order, duplicates allowed).
    void removeRowsAt(std::vector<int> rows);
    // Stable sort by the name order; descending reverses the comparison.
    void sortByName(bool ascending);

signals:
    // A typed name was refused because the list format cannot hold `character`.
    void nameRefused(const QString& character);
    void entryRenamed(EntryId id);

private:
    EntryTable& table_;
    std::vector<EntryId> rows_;
    QString placeholder_;
    bool editable_ = false;
};

#pragma once

#include "entries/EntryTable.h"

#include <QAbstractTableModel>

#include <functional>
#include <utility>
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
    // Who renames an entry typed in a row's editor; by default the table itself. The
    // name given holds no separator byte.
    using Renamer = std::function<void(EntryId id, const QByteArray& name)>;
    void setRenamer(Renamer renamer) { renamer_ = std::move(renamer); }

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
    // Puts rows back: each pair is a row's position once all are in, and its entry, in
    // ascending order of position. Positions past the end go to the end.
    void insertRowsAt(const std::vector<std::pair<int, EntryId>>& rows);
    // The rows of the given entries, ascending.
    std::vector<int> rowsOf(const std::vector<EntryId>& ids) const;
    // The entry's name changed: its rows are drawn again.
    void entryChanged(EntryId id);
    // Stable sort by the name order; descending reverses the comparison.
    void sortByName(bool ascending);

signals:
    // A typed name was refused because the list format cannot hold `character`.
    void nameRefused(const QString& character);
    void entryRenamed(EntryId id);
    // The rows were sorted by name by sortByName.
    void rowsSorted(bool ascending);

private:
    EntryTable& table_;
    std::vector<EntryId> rows_;
    QString placeholder_;
    bool editable_ = false;
    Renamer renamer_;
};

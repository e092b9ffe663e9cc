#pragma once

#include "entries/EntryColumns.h"
#include "entries/EntryTable.h"

#include <QAbstractTableModel>

#include <functional>
#include <utility>
#include <vector>

// Rows that refer to entries of an EntryTable, in the columns Program, Company, OS,
// Version and Serial (sections 0 to 4, see columnAt). The rows themselves are reordered
// by sorting, so their order is the order saving writes. Only Program can be edited;
// the other columns are read for the rows asked for only, from the field source.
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

    // Where the field columns read from: the applied records, and the working copy's
    // bytes at the time of asking (it may throw FileError). Without one they are empty.
    using ListBytes = std::function<QByteArrayView()>;
    void setFieldSource(const EditOverlay* overlay, ListBytes list);

    // The column shown in a section: Program first, Serial last.
    static EntryColumn columnAt(int section);
    static int sectionOf(EntryColumn column);
    // The column's heading, translated.
    static QString heading(EntryColumn column);
    // Bytes of a field read for a cell; a longer field is shown cut.
    static constexpr qsizetype CellLimit = 1024;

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
    // Sorts by a column as EntryColumns::sort does (by name for Program), fields read from
    // overlay and list (the working copy's bytes).
    void sortByColumn(EntryColumn column, bool ascending, const EditOverlay& overlay,
                      QByteArrayView list, const ReadUpTo& read = {});

    // The row at or after `from`, wrapping, whose name begins with prefix as TypeAhead
    // compares (from = current + 1: the next one; from = current: keep it while it
    // matches); -1 when none does. The last sort is used while it holds: in name order by
    // binary search, after a column sort through its index of names. Once rows were
    // added, replaced or renamed since, the rows are walked.
    int findByPrefix(QByteArrayView prefix, int from) const;

signals:
    // A typed name was refused because the list format cannot hold `character`.
    void nameRefused(const QString& character);
    void entryRenamed(EntryId id);
    // The rows were sorted by name by sortByName.
    void rowsSorted(bool ascending);

private:
    enum class Order { Unknown, NameAscending, NameDescending, Indexed };
    // Puts the rows in the order given by their old positions; persistent indexes follow.
    void reorder(const LargeBlocks::Vector<std::uint32_t>& order);
    // Turns the rows round, each run of rows with one key (ties_) kept in its order: the
    // sort the other way round of rows sorted by that key, from ties_ alone. Persistent
    // indexes and byName_ follow.
    void turnRound();
    void forgetOrder();

    EntryTable& table_;
    std::vector<EntryId> rows_;
    Order order_ = Order::Unknown;
    std::uint64_t orderRenames_ = 0;            // the table's renames when sorted
    LargeBlocks::Vector<std::uint32_t> byName_; // Indexed: row positions in name order
    // Whether each row has the key of the last sort (its name, or its text of
    // sortedColumn_) the same as the row before it. Dropped whenever rows come, go or are
    // sorted otherwise; a rename shows in orderRenames_, an applied field in orderEdits_.
    std::vector<bool> ties_;
    EntryColumn sortedColumn_ = EntryColumn::Program; // Indexed: the column sorted by
    bool sortedAscending_ = true;                     // Indexed: its direction
    std::uint64_t orderEdits_ = 0; // Indexed: the overlay's changes when sorted
    QString placeholder_;
    bool editable_ = false;
    Renamer renamer_;
    const EditOverlay* overlay_ = nullptr;
    ListBytes list_;
};

/*
 * Keeps the rows of a table view as entry ids and reads a cell's text when the view asks for it:
 * names from the entry table, fields through the overlay and list bytes given to setFieldSource.
 * Sorting moves the ids themselves and records the order: which sort it was, which neighbouring
 * rows tie and, after a column sort, an index of names. Later sorts use that record to turn the
 * rows round, and findByPrefix uses it to find names, as long as the change counters noted at the
 * sort still match. Appending or replacing rows drops the record.
 */
#include "entries/EntryListModel.h"

#include "entries/NameSorter.h"
#include "entries/TypeAhead.h"
#include "format/Cp1252.h"

#include <QCoreApplication>

#include <algorithm>

EntryListModel::EntryListModel(EntryTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table)
{
}

int EntryListModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and a cell has no child rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

int EntryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : EntryColumns::Count;
}

namespace {
// Sections follow this table, not the enum's values: Serial is 1 in the enum but stands in section
// 4. Program must stay first, as flags, setData and entryChanged take column 0 for the name.
constexpr EntryColumn SectionColumns[EntryColumns::Count] = {
    EntryColumn::Program, EntryColumn::Company, EntryColumn::OS, EntryColumn::Version,
    EntryColumn::Serial};
} // namespace

EntryColumn EntryListModel::columnAt(int section)
{
    return section >= 0 && section < EntryColumns::Count ? SectionColumns[section]
                                                         : EntryColumn::Program;
}

int EntryListModel::sectionOf(EntryColumn column)
{
    const auto* found = std::find(std::begin(SectionColumns), std::end(SectionColumns), column);
    return int(found - std::begin(SectionColumns));
}

// The overlay is kept as a pointer, so it must outlive its use here. No signal is sent: cells
// already drawn stay as they are until the view asks again.
void EntryListModel::setFieldSource(const EditOverlay* overlay, ListBytes list)
{
    overlay_ = overlay;
    list_ = std::move(list);
}

QVariant EntryListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole)
        return {};
    const EntryId id = rows_[std::size_t(index.row())];
    const EntryColumn column = columnAt(index.column());
    // The placeholder row has no entry to look up, so it is answered before the table is touched:
    // its text under Program, empty cells elsewhere.
    if (id == NoEntry)
        return column == EntryColumn::Program ? QVariant(placeholder_) : QVariant(QString());
    if (column == EntryColumn::Program) {
        const QString name = Cp1252::decode(table_.name(id));
        // The edit role gets the name with its line breaks, so opening an editor does not flatten
        // them. For display, CR LF is replaced before the single characters; otherwise "a\r\nb"
        // would show two spaces instead of one.
        if (role != Qt::DisplayRole)
            return name;
        // A cell holds one line; the name itself keeps its line breaks.
        return QString(name)
            .replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    if (!overlay_ || !list_)
        return QString();
    bool cut = false;
    // The list bytes are asked for anew at each cell, so no view of them is held between calls. A
    // field of 3000 bytes is read up to CellLimit, 1024 bytes, and gets an ellipsis below.
    QString text = EntryColumns::cellText(table_, *overlay_, list_(), id, column, CellLimit, &cut);
    if (cut)
        text += QChar(0x2026);
    return text;
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= EntryColumns::Count)
        return {};
    return heading(columnAt(section));
}

QString EntryListModel::heading(EntryColumn column)
{
    // Each text is a literal inside its own translate call because lupdate collects strings from
    // the source.
    switch (column) {
    case EntryColumn::Program:
        return QCoreApplication::translate("EntryListModel", "Program");
    case EntryColumn::Company:
        return QCoreApplication::translate("EntryListModel", "Company");
    case EntryColumn::OS:
        return QCoreApplication::translate("EntryListModel", "OS");
    case EntryColumn::Version:
        return QCoreApplication::translate("EntryListModel", "Version");
    case EntryColumn::Serial:
        return QCoreApplication::translate("EntryListModel", "Serial");
    }
    return {};
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The placeholder's text stands in column 0 too, hence the check for NoEntry.
    if (editable_ && index.column() == 0 && rows_[std::size_t(index.row())] != NoEntry)
        f |= Qt::ItemIsEditable;
    return f;
}

bool EntryListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) ||
        index.column() != 0)
        return false;
    const EntryId id = rows_[std::size_t(index.row())];
    if (id == NoEntry)
        return false;
    QString refused;
    // The name is encoded before anything changes: if a character cannot be held, the entry keeps
    // its old name and nameRefused carries that character.
    const auto bytes = Cp1252::encodeListText(value.toString(), &refused);
    if (!bytes) {
        emit nameRefused(refused);
        return false;
    }
    // A renamer that is set takes over the rename completely; the table is then not renamed here.
    if (renamer_)
        renamer_(id, *bytes);
    else
        table_.rename(id, *bytes);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit entryRenamed(id);
    return true;
}

void EntryListModel::clear()
{
    beginResetModel();
    rows_.clear();
    // clear() alone does not give back a vector's memory, which is large for a long list.
    rows_.shrink_to_fit();
    forgetOrder();
    endResetModel();
}

void EntryListModel::append(EntryId id)
{
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    rows_.push_back(id);
    // Done before endInsertRows, whose signal may lead a listener to call findByPrefix; it must
    // not meet an order that lacks the new row.
    forgetOrder();
    endInsertRows();
}

void EntryListModel::append(const std::vector<EntryId>& ids)
{
    if (ids.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows({}, first, first + int(ids.size()) - 1);
    rows_.insert(rows_.end(), ids.begin(), ids.end());
    forgetOrder();
    endInsertRows();
}

void EntryListModel::setRows(std::vector<EntryId> ids)
{
    beginResetModel();
    rows_ = std::move(ids);
    forgetOrder();
    endResetModel();
}

void EntryListModel::showPlaceholder(const QString& text)
{
    beginResetModel();
    placeholder_ = text;
    // Only this row shows placeholder_, so the text may stay behind once real rows replace it.
    rows_.assign(1, NoEntry);
    forgetOrder();
    endResetModel();
}

void EntryListModel::removeRowsAt(std::vector<int> rows)
{
    // Sorted, without duplicates and within range: the runs, the renumbering and the sizes
    // reserved below all rely on this.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int r) { return r < 0 || r >= int(rows_.size()); }),
               rows.end());
    if (rows.empty())
        return;
    // Contiguous runs, removed from the back so earlier row numbers stay valid.
    std::vector<std::pair<int, int>> runs;
    // Rows 2, 3 and 7 give the runs (2, 3) and (7, 7); both ends are inclusive.
    for (int r : rows) {
        if (!runs.empty() && runs.back().second + 1 == r)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    // Removing rows keeps the rest in their order; an index of names loses the removed
    // rows and counts the others' positions anew.
    const Order order = order_;
    LargeBlocks::Vector<std::uint32_t> byName;
    if (order == Order::Indexed) {
        std::vector<std::uint32_t> newPos(rows_.size());
        std::uint32_t removed = 0;
        std::size_t next = 0;
        // With rows 1 and 3 of five removed, newPos becomes 0, MAX, 1, MAX, 2. UINT32_MAX marks a
        // removed row, which is then left out of byName.
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const bool drop = next < rows.size() && std::size_t(rows[next]) == i;
            if (drop) {
                ++next;
                ++removed;
                newPos[i] = UINT32_MAX;
            } else {
                newPos[i] = std::uint32_t(i) - removed;
            }
        }
        byName.reserve(byName_.size() - rows.size());
        for (const std::uint32_t p : byName_)
            if (newPos[p] != UINT32_MAX)
                byName.push_back(newPos[p]);
    }
    // Run after the rows are gone, as setRows forgets the order. The ties are dropped, since a
    // row's neighbour may have been removed; the next sort the other way round is therefore a full
    // one.
    const auto keepOrder = [&] {
        order_ = order;
        byName_ = std::move(byName);
        ties_ = {};
    };
    constexpr std::size_t MaxSignalledRuns = 256;
    if (runs.size() > MaxSignalledRuns) {
        // Scattered selections: one pass instead of a signal per run.
        std::vector<char> drop(rows_.size(), 0);
        for (int r : rows)
            drop[std::size_t(r)] = 1;
        std::vector<EntryId> kept;
        kept.reserve(rows_.size() - rows.size());
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (!drop[i])
                kept.push_back(rows_[i]);
        // A model reset invalidates persistent indexes, so a selection does not survive this path,
        // while the signalled removals below let it follow.
        setRows(std::move(kept));
        keepOrder();
        return;
    }
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        beginRemoveRows({}, it->first, it->second);
        rows_.erase(rows_.begin() + it->first, rows_.begin() + it->second + 1);
        endRemoveRows();
    }
    keepOrder();
}

void EntryListModel::forgetOrder()
{
    order_ = Order::Unknown;
    byName_ = {};
    ties_ = {};
}

// Needs ties_ to have one flag per row. Rows with the keys A A B C C have the flags 0 1 0 0 1 and
// become C C B A A, the two As still in their old order.
void EntryListModel::turnRound()
{
    const std::size_t n = rows_.size();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // A row's run of one key, [begin, end), lands at n - end, in its own order.
    const auto newRow = [&](std::size_t row) {
        std::size_t begin = row;
        while (begin > 0 && ties_[begin])
            --begin;
        std::size_t end = row + 1;
        while (end < n && ties_[end])
            ++end;
        return n - end + (row - begin);
    };
    // Taken after the signal above, because selection models save their state as persistent
    // indexes when they hear it.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& idx : from)
        to.append(index(int(newRow(std::size_t(idx.row()))), idx.column()));
    if (!byName_.empty()) {
        // The index of names holds positions: each moves with its run.
        LargeBlocks::Vector<std::uint32_t> moved(n);
        // Every row is needed here, so one walk over the runs replaces a search for the run of
        // each row.
        for (std::size_t begin = 0; begin < n;) {
            std::size_t end = begin + 1;
            while (end < n && ties_[end])
                ++end;
            for (std::size_t row = begin; row < end; ++row)
                moved[row] = std::uint32_t(n - end + (row - begin));
            begin = end;
        }
        for (std::uint32_t& position : byName_)
            position = moved[position];
    }
    // In place, as the rows of a large list are many megabytes: all of them turned round,
    // then each run of one key turned back. New row i was row n - 1 - i, so it has the
    // key of new row i - 1 when old row n - i had the key of the row before it.
    std::reverse(rows_.begin(), rows_.end());
    // The flags are rebuilt for the new order, so that the next click can turn the rows round
    // again.
    std::vector<bool> ties(n);
    for (std::size_t begin = 0; begin < n;) {
        std::size_t end = begin + 1;
        while (end < n && ties_[n - end]) {
            ties[end] = true;
            ++end;
        }
        std::reverse(rows_.begin() + std::ptrdiff_t(begin), rows_.begin() + std::ptrdiff_t(end));
        begin = end;
    }
    ties_ = std::move(ties);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EntryListModel::sortByName(bool ascending)
{
    // Rows in the other name order only turn round: a click on the header of a list of
    // millions reads no name.
    const Order other = ascending ? Order::NameDescending : Order::NameAscending;
    // A rename since the sort may have broken the order, and ties_ is empty once rows were removed
    // or put back; either way the names are sorted again.
    const bool turn =
        order_ == other && table_.renames() == orderRenames_ && ties_.size() == rows_.size();
    if (rows_.size() >= 2) {
        if (turn) {
            turnRound();
        } else {
            std::vector<bool> ties;
            reorder(NameSorter(table_, rows_).positions(ascending, &ties));
            ties_ = std::move(ties);
        }
    }
    order_ = ascending ? Order::NameAscending : Order::NameDescending;
    orderRenames_ = table_.renames();
    byName_ = {};
    // Sent for fewer than two rows as well, where nothing had to move.
    emit rowsSorted(ascending);
}

void EntryListModel::sortByColumn(EntryColumn column, bool ascending, const EditOverlay& overlay,
                                  QByteArrayView list, const ReadUpTo& read)
{
    if (column == EntryColumn::Program) {
        sortByName(ascending);
        return;
    }
    // The same column the other way round: the rows only turn round, rows of one text
    // kept in their order (by name), as a sort would leave them.
    if (order_ == Order::Indexed && sortedColumn_ == column && sortedAscending_ != ascending &&
        table_.renames() == orderRenames_ && overlay.changes() == orderEdits_ &&
        ties_.size() == rows_.size() && rows_.size() >= 2) {
        // This also brings byName_ and ties_ to the new positions. The column and both counters
        // still hold, so only the direction changes.
        turnRound();
        sortedAscending_ = ascending;
        return;
    }
    std::vector<bool> ties;
    // Sorting comes before any change to the model: an exception leaving it would find the rows
    // and their recorded order as they were.
    EntryColumns::Order order =
        EntryColumns::sort(table_, overlay, list, rows_, column, ascending, read, &ties);
    if (rows_.size() >= 2)
        reorder(order.positions);
    order_ = Order::Indexed;
    orderRenames_ = table_.renames();
    byName_ = std::move(order.byName);
    ties_ = std::move(ties);
    sortedColumn_ = column;
    sortedAscending_ = ascending;
    orderEdits_ = overlay.changes();
}

int EntryListModel::findByPrefix(QByteArrayView prefix, int from) const
{
    // A rename makes both the name order and the index stale, so the rows are walked instead.
    // Applied fields are not checked, as they do not alter names.
    const Order order = table_.renames() == orderRenames_ ? order_ : Order::Unknown;
    switch (order) {
    case Order::NameAscending:
    case Order::NameDescending:
        return int(
            TypeAhead::inNameOrder(table_, rows_, order == Order::NameAscending, prefix, from));
    case Order::Indexed:
        return int(TypeAhead::byIndex(table_, rows_, byName_, prefix, from));
    case Order::Unknown:
        break;
    }
    return int(TypeAhead::byWalking(table_, rows_, prefix, from));
}

// order must hold every old position once. For rows a b c and order 2 0 1, the rows become c a b
// and newPos is 1 2 0.
void EntryListModel::reorder(const LargeBlocks::Vector<std::uint32_t>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Sort positions, so persistent indexes (selection, current row) can follow.
    std::vector<EntryId> sorted(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows_[order[i]];
    // The old rows are done with; their room takes each row's new position.
    std::vector<std::uint32_t> newPos = std::move(rows_);
    for (std::uint32_t i = 0; i < order.size(); ++i)
        newPos[order[i]] = i;
    // rows_ must be filled again before index() is called below: it checks the row against
    // rowCount() and would return invalid indexes for an empty model.
    rows_ = std::move(sorted);

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& idx : from)
        to.append(index(int(newPos[std::size_t(idx.row())]), idx.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EntryListModel::insertRowsAt(const std::vector<std::pair<int, EntryId>>& rows)
{
    if (rows.empty())
        return;
    ties_ = {}; // the rows put back may share a name with their neighbours
    constexpr std::size_t MaxSignalledRows = 256;
    if (rows.size() > MaxSignalledRows) {
        // Many rows: one pass and one reset instead of a signal per row.
        std::vector<EntryId> merged;
        merged.reserve(rows_.size() + rows.size());
        std::size_t old = 0;
        // Positions count the finished list: putting x at 1 and y at 3 into a b c gives a x b y c.
        // Once the old rows run out, the remaining ids simply follow one another.
        for (const auto& [position, id] : rows) {
            while (int(merged.size()) < position && old < rows_.size())
                merged.push_back(rows_[old++]);
            merged.push_back(id);
        }
        merged.insert(merged.end(), rows_.begin() + qsizetype(old), rows_.end());
        setRows(std::move(merged));
        return;
    }
    for (const auto& [position, id] : rows) {
        // Ascending order matters here: every row that belongs before this one is already in, so
        // its final position is also the place to insert it.
        const int at = std::clamp(position, 0, int(rows_.size()));
        beginInsertRows({}, at, at);
        rows_.insert(rows_.begin() + at, id);
        endInsertRows();
    }
}

std::vector<int> EntryListModel::rowsOf(const std::vector<EntryId>& ids) const
{
    std::vector<int> found;
    if (ids.empty())
        return found;
    // A sorted copy allows one pass over the rows with a binary search in each, however many ids
    // are asked for. Duplicate ids do no harm, and an entry shown in several rows is found in
    // each.
    std::vector<EntryId> wanted = ids;
    std::sort(wanted.begin(), wanted.end());
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (std::binary_search(wanted.begin(), wanted.end(), rows_[r]))
            found.push_back(int(r));
    return found;
}

void EntryListModel::entryChanged(EntryId id)
{
    // Only the name cell is announced; the field columns are not redrawn by this.
    for (const int row : rowsOf({id}))
        emit dataChanged(index(row, 0), index(row, 0), {Qt::DisplayRole, Qt::EditRole});
}

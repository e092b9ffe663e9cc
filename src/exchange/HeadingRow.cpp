/*
 * Finds the heading row by two signs: a cell that ColumnMap::guess knows, and more filled cells
 * than any row above.
 */
#include "exchange/HeadingRow.h"

#include "exchange/ColumnMap.h"

#include <algorithm>

namespace {
qsizetype filled(const QStringList& row)
{
    return std::count_if(row.cbegin(), row.cend(),
                         [](const QString& cell) { return !cell.trimmed().isEmpty(); });
}
} // namespace

namespace HeadingRow {

qint64 find(const QList<QStringList>& rows, const QList<qint64>& numbers)
{
    // Bounded by both lists, so numbers[r] is in range.
    const qsizetype scan = std::min<qsizetype>({rows.size(), numbers.size(), ScanRows});
    qsizetype widestAbove = 0;
    for (qsizetype r = 0; r < scan; ++r) {
        const qsizetype cells = filled(rows[r]);
        const bool known = std::any_of(rows[r].cbegin(), rows[r].cend(), [](const QString& c) {
            return ColumnMap::guess(c) != ColumnMap::Field::Skip;
        });
        // The first row with a known heading decides, and later ones are not tried. Five cells
        // below a one-cell title win; five below five give 0.
        if (known)
            return cells > widestAbove ? numbers[r] : 0;
        widestAbove = std::max(widestAbove, cells);
    }
    return 0;
}

} // namespace HeadingRow

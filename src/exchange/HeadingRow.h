#pragma once

#include <QList>
#include <QStringList>

// Which row of a table names its columns, told from its first rows (those that are not
// blank, with their line or row numbers): the first that holds a heading the column
// guesses know, when every row above it has fewer cells filled, as a title ("Licences
// 2025" alone in A1) or a date above the headings has. Without such a row, nothing is
// told (0), and the caller keeps what it had.
namespace HeadingRow {
// How far down the headings are looked for.
constexpr int ScanRows = 10;
qint64 find(const QList<QStringList>& rows, const QList<qint64>& numbers);
} // namespace HeadingRow

#pragma once

class EntryListView;

// How assistive tools read an EntryListView: a table whose first child is the header,
// a control of its own that sorts, followed by one cell per row and column. Cells are
// made only when a tool asks for them, so a million rows cost nothing until read.
namespace EntryListAccessible {
// Registers the interfaces with Qt's accessibility; every list view calls it, the
// first call does it.
void install();
// The number of the child that stands for the cell at row and model section of `view`
// (the first shown column when that section is hidden).
int childIndex(const EntryListView& view, int row, int section);
} // namespace EntryListAccessible

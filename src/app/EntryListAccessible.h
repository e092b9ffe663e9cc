#pragma once

class EntryListView;

// How assistive tools read an EntryListView: a table whose first children are the
// header's sections, one a column as shown (the header control, which sorts, stands for
// the section it would sort by), followed by one cell per row and column. Each section
// says its heading and its sort state. Cells are made only when a tool asks for them, so
// a million rows cost nothing until read.
namespace EntryListAccessible {
// Registers the interfaces with Qt's accessibility; every list view calls it, the
// first call does it.
void install();
// The number of the child that stands for the cell at row and model section of `view`
// (the first shown column when that section is hidden).
int childIndex(const EntryListView& view, int row, int section);
// Tells assistive tools that the header cell of the header's focused section has the focus.
void reportFocusedSection(const EntryListView& view);
} // namespace EntryListAccessible

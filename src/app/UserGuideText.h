#pragma once

#include <QString>

// The read-me's plain text as formatted text for the user guide window. The read-me is
// written to read well as it stands, and its layout carries the structure:
//   - a line underlined with "=" is the title, one underlined with "-" a heading;
//   - lines whose text stands in two columns parted by two or more blanks form a table
//     (a line of dashes under the first row makes it the table's heading row; a line
//     indented deeper than the table continues the cell on the right of the row above,
//     and a line of the table's indent with one column is a row of its own);
//   - lines that begin with "- " are the items of a list, continued by indented lines;
//   - a line followed by lines indented by four blanks or more is a term and its
//     description, which is read by these same rules;
//   - all else forms paragraphs, parted by blank lines.
// Every text is escaped, so nothing in the read-me is taken for markup.
namespace UserGuideText {
QString toHtml(const QString& plain);

// The read-me's text for a box that wraps lines itself: the lines of a paragraph, a list
// item or a description joined into one, so that they wrap at the box's width instead of
// the read-me's; headings, tables and blank lines stay as they are.
QString reflowed(const QString& plain);
} // namespace UserGuideText

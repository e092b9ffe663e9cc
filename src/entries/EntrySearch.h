#pragma once

#include "entries/EntryTable.h"

#include <QByteArrayView>

#include <vector>

// The search of the find panel: names that contain a text, letter case ignored by
// the list's code page.
namespace EntrySearch {
// The entries of `rows` whose names contain `text`, in the order of `rows` (an entry
// listed twice is found twice). Both sides are upper-cased by the code page. An
// empty text finds nothing.
std::vector<EntryId> find(const EntryTable& table, const std::vector<EntryId>& rows,
                          QByteArrayView text);

// Whether `text` contains `upperNeedle` (already upper-cased by the code page), `text`
// upper-cased the same way; the test the search makes of each name.
bool contains(QByteArrayView text, QByteArrayView upperNeedle);
} // namespace EntrySearch

#pragma once

#include "entries/EntryTable.h"
#include "entries/ReadUpTo.h"

#include <QByteArrayView>

#include <vector>

class EditOverlay;

// The search of the find panel: names, or names and fields, that contain a text,
// letter case ignored by the list's code page.
namespace EntrySearch {
// The entries of `rows` whose names contain `text`, in the order of `rows` (an entry
// listed twice is found twice). Both sides are upper-cased by the code page. An
// empty text finds nothing.
std::vector<EntryId> find(const EntryTable& table, const std::vector<EntryId>& rows,
                          QByteArrayView text);

// As find, but an entry is also found when one of its fields contains `text`. The
// fields are the entry's record in `overlay` when it has one, else the bytes of `list`
// (the whole working copy) from the entry's tag up to the next name separator or end
// byte, every field there included. A match never spans two fields, so a text that
// holds a separator byte is looked for in the names only. When many rows are searched,
// list is read forward and `read` hears how far (see ReadUpTo).
std::vector<EntryId> findInAllFields(const EntryTable& table, const std::vector<EntryId>& rows,
                                     const EditOverlay& overlay, QByteArrayView list,
                                     QByteArrayView text, const ReadUpTo& read = {});

// Whether `text` contains `upperNeedle` (already upper-cased by the code page), `text`
// upper-cased the same way; the test the search makes of each name.
bool contains(QByteArrayView text, QByteArrayView upperNeedle);
} // namespace EntrySearch

target_sources(numira_entries PRIVATE
  entries/NameOrder.h entries/NameOrder.cpp
  entries/ByteBuckets.h
  entries/NameSorter.h entries/NameSorter.cpp
  entries/EntryTable.h entries/EntryTable.cpp
  entries/EntryColumns.h entries/EntryColumns.cpp
  entries/TypeAhead.h entries/TypeAhead.cpp
  entries/EntryListModel.h entries/EntryListModel.cpp
  entries/EditOverlay.h
  entries/EntrySearch.h entries/EntrySearch.cpp
  entries/EntryHandOver.h
  entries/ReadUpTo.h
)

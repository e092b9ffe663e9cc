target_sources(numira_core PRIVATE
  storage/WorkingCopy.h storage/WorkingCopy.cpp
  storage/ListDocument.h storage/ListDocument.cpp
  storage/EntryAppender.h storage/EntryAppender.cpp
  storage/ListImporter.h storage/ListImporter.cpp
  storage/ListSaver.h storage/ListSaver.cpp
)

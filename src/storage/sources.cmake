target_sources(numira_core PRIVATE
  storage/FilePaths.h storage/FilePaths.cpp
  storage/ListFormat.h
  storage/ListIoError.h storage/ListIoError.cpp
  storage/WorkingCopy.h storage/WorkingCopy.cpp
  storage/ListDocument.h storage/ListDocument.cpp
  storage/EntryAppender.h storage/EntryAppender.cpp
  storage/ListImporter.h storage/ListImporter.cpp
  storage/ListSaver.h storage/ListSaver.cpp
)

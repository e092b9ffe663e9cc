target_sources(numira_storage PRIVATE
  storage/FileStamp.h storage/FileStamp.cpp
  storage/WorkingCopy.h storage/WorkingCopy.cpp
  storage/WorkingCopyLock.h storage/WorkingCopyLock.cpp
  storage/ChangeRecord.h storage/ChangeRecord.cpp
  storage/ChangeLog.h storage/ChangeLog.cpp
  storage/ChangeApplier.h storage/ChangeApplier.cpp
  storage/WorkingCopySlot.h storage/WorkingCopySlot.cpp
  storage/ListDocument.h storage/ListDocument.cpp storage/ListDocumentVersions.cpp
  storage/ListFields.h storage/ListFields.cpp
  storage/ListRecovery.h storage/ListRecovery.cpp
  storage/SealedJournal.h storage/SealedJournal.cpp
  storage/EntryAppender.h storage/EntryAppender.cpp
  storage/ListImporter.h storage/ListImporter.cpp
  storage/RowBatch.h
  storage/RowEntryReader.h storage/RowEntryReader.cpp
  storage/ListSaver.h storage/ListSaver.cpp
  storage/WorkingCopySweep.h storage/WorkingCopySweep.cpp
  storage/ListChange.h
  storage/ChangeJournal.h storage/ChangeJournal.cpp storage/ChangeJournalReading.cpp
  storage/JournalBytes.h
  storage/ListBackups.h storage/ListBackups.cpp
)
target_link_libraries(numira_storage PRIVATE ZLIB::ZLIB)

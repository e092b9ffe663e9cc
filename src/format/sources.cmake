target_sources(numira_format PRIVATE
  format/RegularFile.h format/RegularFile.cpp
  format/ListFormat.h format/ListFormat.cpp
  format/Cp1252.h format/Cp1252.cpp
  format/EntryRecord.h format/EntryRecord.cpp
  format/FileError.h format/FileError.cpp
  format/FilePaths.h format/FilePaths.cpp
  format/FileLocations.h format/FileLocations.cpp
  format/WholeFile.h format/WholeFile.cpp
  format/WriteAll.h format/WriteAll.cpp
  format/Progress.h format/Progress.cpp
  format/LargeBlocks.h format/LargeBlocks.cpp
  format/SafeFile.h format/SafeFile.cpp
  format/ListPieces.h
  format/TypedEntry.h format/TypedEntry.cpp
  format/SecretText.h format/SecretText.cpp
  format/MemoryFile.h format/MemoryFile.cpp
  format/LockedFile.h format/LockedFile.cpp format/LockError.cpp
  format/LockedFileWriter.cpp
  format/LockEncryption.h format/LockEncryption.cpp
  format/GpgmeSession.h format/GpgmeSession.cpp
  format/OpenPgpStart.h format/OpenPgpStart.cpp
  format/SealingKey.h format/SealingKey.cpp
)
# An installed program is told by its documentation folder, at this path from its own.
target_compile_definitions(numira_format PRIVATE
  NUMIRA_DOCDIR_FROM_PROGRAM="${NUMIRA_DOCDIR_FROM_PROGRAM}")

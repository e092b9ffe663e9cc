# CSV, JSON, XLSX, ODS and KeePass 2 XML: the open formats entries go out in and come in from. Qt Core, libcsv
# for reading CSV, nlohmann-json's event parser for reading JSON as a stream,
# minizip for writing XLSX and ODS and libzip (with Qt's XML stream reader) for reading them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
# minizip's own include folder would hide libzip's zip.h: its headers are named as
# <minizip/zip.h> from the system folder instead.
find_library(MINIZIP_LIBRARY minizip REQUIRED)
find_path(MINIZIP_INCLUDE_DIR minizip/zip.h REQUIRED)
target_link_libraries(numira_exchange PRIVATE PkgConfig::LIBZIP ${MINIZIP_LIBRARY})
find_path(LIBCSV_INCLUDE_DIR csv.h REQUIRED)
find_library(LIBCSV_LIBRARY csv REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
target_include_directories(numira_exchange SYSTEM PRIVATE ${LIBCSV_INCLUDE_DIR})
target_link_libraries(numira_exchange PRIVATE ${LIBCSV_LIBRARY} nlohmann_json::nlohmann_json)
target_sources(numira_exchange PRIVATE
  exchange/ExchangeEntry.h
  exchange/GarbledText.h exchange/GarbledText.cpp
  exchange/RowSource.h
  exchange/TableEntries.h exchange/TableEntries.cpp
  exchange/RowFaults.h exchange/RowFaults.cpp exchange/ImportNotes.h
  exchange/HeadingRow.h exchange/HeadingRow.cpp
  exchange/ImportRequest.h exchange/TableReader.cpp
  exchange/XlsxRowSource.h exchange/XlsxRowSource.cpp
  exchange/ZipArchive.h exchange/ZipArchive.cpp
  exchange/OdsRowSource.h exchange/OdsRowSource.cpp
  exchange/SheetSource.h exchange/SheetSource.cpp
  exchange/ZipWriter.h exchange/ZipWriter.cpp
  exchange/SheetWriter.h exchange/SheetWriter.cpp
  exchange/KeePassXml.h exchange/KeePassXmlReader.cpp exchange/KeePassXmlWriter.cpp
  exchange/OdsWriter.h exchange/OdsWriter.cpp exchange/XmlControls.h
  exchange/XmlText.h exchange/XmlText.cpp
  exchange/NumberFormat.h exchange/NumberFormat.cpp
  exchange/XlsxWriter.h exchange/XlsxWriter.cpp exchange/WorkbookParts.h
  exchange/ExchangeEntry.cpp
  exchange/ExchangeError.h exchange/ExchangeError.cpp
  exchange/Utf8Text.h exchange/Utf8Text.cpp
  exchange/EntryWriter.h exchange/EntryWriter.cpp
  exchange/EntryReader.h exchange/JsonReader.cpp
  exchange/CsvDialect.h exchange/CsvDialect.cpp
  exchange/CsvRows.h exchange/CsvRows.cpp
  exchange/CsvRowSource.h exchange/CsvRowSource.cpp
  exchange/ColumnMap.h exchange/ColumnMap.cpp
  exchange/CsvPreview.h exchange/CsvPreview.cpp
  exchange/ExchangeFormat.h exchange/ExchangeFormat.cpp
  exchange/DocumentExchange.h exchange/DocumentExchange.cpp
  exchange/LockedExport.h exchange/LockedExport.cpp
  exchange/BatchQueue.h exchange/ReadAhead.h exchange/ReadAhead.cpp
  exchange/ListFile.h exchange/ListFile.cpp
)

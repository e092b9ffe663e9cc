# SimpleIni reads and writes the settings file; it is a single header.
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)
target_include_directories(numira_settings SYSTEM PRIVATE ${SIMPLEINI_INCLUDE_DIR})
target_sources(numira_settings PRIVATE
  settings/ReadMeFile.h settings/ReadMeFile.cpp
  settings/StoredSettings.h
  settings/SettingsFile.h settings/SettingsFile.cpp
  settings/Registry.h settings/Registry.cpp
  settings/DesktopApp.h settings/DesktopApp.cpp
  settings/FreedesktopRegistry.h settings/FreedesktopRegistry.cpp
  settings/FileTypeRegistration.h settings/FileTypeRegistration.cpp
)
# The read-me of an installed program lies in the documentation folder.
target_compile_definitions(numira_settings PRIVATE
  NUMIRA_DOCDIR_FROM_PROGRAM="${NUMIRA_DOCDIR_FROM_PROGRAM}")

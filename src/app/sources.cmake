target_sources(numira_app PRIVATE
  app/AppEnvironment.h app/AppEnvironment.cpp
  app/ProgramOptions.h app/ProgramOptions.cpp
  app/AppIcon.h app/AppIcon.cpp
  app/AppTranslation.h app/AppTranslation.cpp
  app/EntryListView.h app/EntryListView.cpp app/EntryListSections.cpp
  app/EntryCellDelegate.h app/EntryCellDelegate.cpp
  app/EntryListAccessible.h app/EntryListAccessible.cpp
  app/SerialClipboard.h app/SerialClipboard.cpp
  app/EntryEdits.h app/EntryEdits.cpp
  app/EntryLists.h app/EntryLists.cpp
  app/ListColumns.h app/ListColumns.cpp
  app/EntryPanel.h app/EntryPanel.cpp
  app/FindPanel.h app/FindPanel.cpp
  app/AboutPanel.h app/AboutPanel.cpp
  app/UserGuideText.h app/UserGuideText.cpp
  app/UserGuideWindow.h app/UserGuideWindow.cpp
  app/BusyBar.h app/BusyBar.cpp
  app/BusyGuard.h app/BusyGuard.cpp
  app/StatusLine.h app/StatusLine.cpp
  app/MainToolBar.h app/MainToolBar.cpp
  app/MainMenu.h app/MainMenu.cpp
  app/ListController.h app/ListController.cpp
  app/ListImport.cpp app/ListLocks.cpp app/FileFilters.h app/FileFilters.cpp
  app/ListSearch.h app/ListSearch.cpp
  app/ListHistory.h app/ListHistory.cpp
  app/ListVersions.h app/ListVersions.cpp
  app/IdleLock.h app/IdleLock.cpp
  app/ScreenLockSignals.h app/ScreenLockSignals.cpp
  app/ListLock.h app/ListLock.cpp
  app/LeftoverSave.h app/LeftoverSave.cpp
  app/TForm1.h app/TForm1.cpp app/TForm1Wiring.cpp app/TForm1Versions.cpp app/TForm1Lock.cpp
  app/icons/icons.qrc
)

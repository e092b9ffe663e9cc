target_sources(numira_dialogs PRIVATE
  dialogs/TForm3.h dialogs/TForm3.cpp
  dialogs/ColumnMapDialog.h dialogs/ColumnMapDialog.cpp
  dialogs/BackupDialog.h dialogs/BackupDialog.cpp
  dialogs/WindowPrompts.h dialogs/WindowPrompts.cpp
)

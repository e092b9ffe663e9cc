target_sources(numira_ui PRIVATE
  ui/UserPrompts.h
  ui/QtUserPrompts.h ui/QtUserPrompts.cpp
  ui/StoreRefusal.h ui/StoreRefusal.cpp
  ui/NamedComboBox.h ui/NamedComboBox.cpp
  ui/Announcer.h ui/Announcer.cpp
  ui/ThemeIcon.h ui/ThemeIcon.cpp
  ui/icons/actions.qrc
  ui/PassphraseEdit.h ui/PassphraseEdit.cpp
  ui/PassphraseDialog.h ui/PassphraseDialog.cpp
  ui/LockView.h ui/LockView.cpp
  ui/WindowPassphrases.h
)

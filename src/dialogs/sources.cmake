target_sources(numira_gui PRIVATE
  dialogs/TForm3.h dialogs/TForm3.cpp
)

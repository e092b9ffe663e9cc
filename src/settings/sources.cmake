target_sources(numira_core PRIVATE
  settings/ReadMeFile.h settings/ReadMeFile.cpp
)

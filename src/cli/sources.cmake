# numira-cli: the command line on the core alone, no display needed. NumiraCli.cpp holds
# the table of commands and the dispatch; each command is a file of commands/.
target_sources(numira_cli PRIVATE
  cli/NumiraCli.h cli/NumiraCli.cpp
  cli/Command.h cli/Command.cpp
  cli/Output.h cli/Output.cpp
  cli/FdPassphrase.h cli/FdPassphrase.cpp
  cli/commands/Commands.h
  cli/commands/Add.cpp
  cli/commands/Backups.cpp
  cli/commands/Check.cpp
  cli/commands/Export.cpp
  cli/commands/Find.cpp
  cli/commands/Import.cpp
  cli/commands/List.cpp
  cli/commands/Lock.cpp
  cli/commands/Restore.cpp
  cli/commands/Show.cpp
  cli/commands/Unlock.cpp)
add_executable(numira-cli cli/main.cpp)
target_link_libraries(numira-cli PRIVATE numira_cli)
set_target_properties(numira-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/cli)

# The About panel shows ReadMe.txt from the program's own folder, so the file goes
# beside the program: in the build tree at configure time (a change to it
# reconfigures), and beside the installed program.
include(GNUInstallDirs)
set(NUMIRA_README ${CMAKE_CURRENT_LIST_DIR}/ReadMe.txt)
if(NOT DEFINED NUMIRA_PROGRAM_INSTALL_DIR)
  set(NUMIRA_PROGRAM_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
endif()
configure_file(${NUMIRA_README} ${CMAKE_CURRENT_BINARY_DIR}/app/ReadMe.txt COPYONLY)
install(FILES ${NUMIRA_README} DESTINATION ${NUMIRA_PROGRAM_INSTALL_DIR})

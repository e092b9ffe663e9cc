# The About panel shows ReadMe.txt from the program's own folder or, for an installed
# program, from the documentation folder: so the file goes beside the program in the
# build tree at configure time (a change to it reconfigures), and into the
# documentation folder on install; beside the program too in a portable layout.
set(NUMIRA_README ${CMAKE_CURRENT_LIST_DIR}/ReadMe.txt)
configure_file(${NUMIRA_README} ${CMAKE_CURRENT_BINARY_DIR}/app/ReadMe.txt COPYONLY)
install(FILES ${NUMIRA_README} DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(NOT NUMIRA_PROGRAM_INSTALL_DIR STREQUAL CMAKE_INSTALL_BINDIR)
  install(FILES ${NUMIRA_README} DESTINATION ${NUMIRA_PROGRAM_INSTALL_DIR})
endif()

# Where `cmake --install` and the Debian package put things: the GNU layout, with the
# documentation under the package's own name (share/doc/numira), where Debian looks
# for it.
# (GNUInstallDirs caches an empty value and means share/doc/Numira by it.)
if(NOT CMAKE_INSTALL_DOCDIR)
  set(CMAKE_INSTALL_DOCDIR "share/doc/numira" CACHE PATH "Documentation (share/doc/numira)" FORCE)
endif()
include(GNUInstallDirs)
# The program's folder; a portable layout may set it to "." to keep everything together.
if(NOT DEFINED NUMIRA_PROGRAM_INSTALL_DIR)
  set(NUMIRA_PROGRAM_INSTALL_DIR ${CMAKE_INSTALL_BINDIR})
endif()

# The installed program finds its read-me by this path from its own folder, so the
# install works under any prefix.
cmake_path(ABSOLUTE_PATH NUMIRA_PROGRAM_INSTALL_DIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
           NORMALIZE OUTPUT_VARIABLE numira_program_dir)
cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_DOCDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}
           NORMALIZE OUTPUT_VARIABLE numira_doc_dir)
file(RELATIVE_PATH NUMIRA_DOCDIR_FROM_PROGRAM ${numira_program_dir} ${numira_doc_dir})

# Fails when a translation lacks a text of the sources: lupdate reads the sources into
# a copy of the translation, which must then hold no unfinished or empty message.
#   cmake -DLUPDATE=... -DSOURCE_DIR=... -DTS_FILE=... -DWORK_DIR=... -P CheckTranslation.cmake
get_filename_component(name ${TS_FILE} NAME)
set(copy ${WORK_DIR}/${name})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY_FILE ${TS_FILE} ${copy})
execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete ${SOURCE_DIR}/src -ts ${copy}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${result})")
endif()
file(READ ${copy} text)
string(REGEX MATCHALL "<source>[^<]*</source>[ \n\r\t]*<translation type=\"unfinished\">" untranslated "${text}")
string(REGEX MATCHALL "<translation></translation>" empty "${text}")
list(LENGTH untranslated count)
list(LENGTH empty emptyCount)
if(count GREATER 0 OR emptyCount GREATER 0)
  string(REPLACE ";" "\n" list "${untranslated}")
  message(FATAL_ERROR "${name}: ${count} text(s) of the sources not translated, ${emptyCount} empty:\n${list}\n"
    "Refresh it with `cmake --build build --target update_translations`, then translate "
    "the new messages (see the README).")
endif()
message(STATUS "${name}: every text translated")

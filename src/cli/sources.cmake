# numira-cli: the command line on the core alone, no display needed.
target_sources(numira_cli PRIVATE cli/NumiraCli.h cli/NumiraCli.cpp)
add_executable(numira-cli cli/main.cpp)
target_link_libraries(numira-cli PRIVATE numira_cli)
set_target_properties(numira-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/cli)

# numira-cli: the command line on the core alone, no display needed.
add_library(numira_cli_lib STATIC cli/NumiraCli.h cli/NumiraCli.cpp)
target_link_libraries(numira_cli_lib PUBLIC numira_core)
target_include_directories(numira_cli_lib PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_executable(numira-cli cli/main.cpp)
target_link_libraries(numira-cli PRIVATE numira_cli_lib)
set_target_properties(numira-cli PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/cli)

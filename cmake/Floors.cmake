# The floors check: bungeo-floors reads docs/floors.txt and fails on any include of engine/, game/,
# service/ or app/ that reaches a higher floor, a sibling folder or a layer it may not use. ./test
# runs it over the source tree as the test "floors".

add_library(bungeo_floors STATIC ${PROJECT_SOURCE_DIR}/tools/floors/Floors.cpp)
target_include_directories(bungeo_floors PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(bungeo_floors PRIVATE ${BUNGEO_WARNINGS})

add_executable(bungeo-floors ${PROJECT_SOURCE_DIR}/tools/floors/main.cpp)
target_link_libraries(bungeo-floors PRIVATE bungeo_floors)
target_compile_options(bungeo-floors PRIVATE ${BUNGEO_WARNINGS})
set_target_properties(bungeo-floors PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

if(BUNGEO_TESTS)
  add_test(NAME floors COMMAND bungeo-floors ${PROJECT_SOURCE_DIR})
  if(TARGET test_tools_floors)
    target_link_libraries(test_tools_floors PRIVATE bungeo_floors)
  endif()
endif()

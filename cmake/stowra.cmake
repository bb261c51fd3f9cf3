# Helpers shared by the module CMakeLists files.

# stowra_module(NAME SOURCES ... [DEPS target ...]) defines the static library
# stowra_NAME with src/ as its include root.
function(stowra_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(stowra_${name} STATIC ${ARG_SOURCES})
  target_include_directories(stowra_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(stowra_${name} PUBLIC ${ARG_DEPS})
endfunction()

# stowra_test(NAME SOURCES ... [LIBS target ...] [LABELS label ...]) builds a
# GoogleTest executable from tests/native and registers its cases with CTest.
function(stowra_test name)
  if(NOT STOWRA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/native)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT ARG_LABELS)
    set(ARG_LABELS native)
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# Helpers shared by the module CMakeLists files.

# stowra_module(NAME [FOLDER dir] SOURCES ... [PUBLIC_HEADERS h ...] [DEPS target ...])
# defines the static library stowra_NAME from the module folder src/<dir>
# (dir defaults to NAME). Headers are included as "<dir>/x.h". The library's
# own sources see every header of its folder; a library that links it sees
# only PUBLIC_HEADERS (or, without that list, every header: common). So a
# module that includes another's private header fails to build.
function(stowra_module name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;PUBLIC_HEADERS;DEPS" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${name})
  endif()
  set(folder ${CMAKE_SOURCE_DIR}/src/${ARG_FOLDER})
  set(private_root ${CMAKE_BINARY_DIR}/include/private/${name})
  set(public_root ${CMAKE_BINARY_DIR}/include/public/${name})
  file(MAKE_DIRECTORY ${private_root})
  if(NOT EXISTS ${private_root}/${ARG_FOLDER})
    file(CREATE_LINK ${folder} ${private_root}/${ARG_FOLDER} SYMBOLIC)
  endif()
  add_library(stowra_${name} STATIC ${ARG_SOURCES})
  if(ARG_PUBLIC_HEADERS)
    file(REMOVE_RECURSE ${public_root})
    foreach(header IN LISTS ARG_PUBLIC_HEADERS)
      get_filename_component(sub ${ARG_FOLDER}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${public_root}/${sub})
      file(CREATE_LINK ${folder}/${header} ${public_root}/${ARG_FOLDER}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(stowra_${name} PUBLIC ${public_root} PRIVATE ${private_root})
  else()
    target_include_directories(stowra_${name} PUBLIC ${private_root})
  endif()
  target_link_libraries(stowra_${name} PUBLIC ${ARG_DEPS})
  # Project headers stay out of the shared header, so a module that includes
  # another's private header still fails to build.
  stowra_precompiled_headers(stowra_${name} PCH stowra_pch
    LIBS nlohmann_json::nlohmann_json
    HEADERS <nlohmann/json.hpp>
      <algorithm> <array> <atomic> <chrono> <filesystem> <functional> <map> <memory> <mutex> <optional> <span>
      <string> <string_view> <vector>)
endfunction()

# With STOWRA_PRECOMPILED_HEADERS (the test command's build), sources compile
# against a precompiled header of what nearly all of them parse: parsing it
# took most of a source's compile time. Off by default: at -O2, GCC 12 reports
# its false array-bounds warning inside std::string once the header comes from
# a precompiled file, which would stop a build that treats warnings as errors.
# GCC only: clang refuses a header precompiled without a source's own
# definitions.
#
# stowra_precompiled_headers(TARGET PCH name [LIBS ...] [OPTIONS ...] HEADERS ...)
# has TARGET reuse the header of the object library PCH, made on first use
# from HEADERS with LIBS and OPTIONS, and with no target's own definitions.
function(stowra_precompiled_headers target)
  if(NOT STOWRA_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  cmake_parse_arguments(SHARED "" "PCH" "LIBS;OPTIONS;HEADERS" ${ARGN})
  if(NOT TARGET ${SHARED_PCH})
    set(source ${CMAKE_BINARY_DIR}/generated/${SHARED_PCH}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "")
    add_library(${SHARED_PCH} OBJECT ${source})
    target_link_libraries(${SHARED_PCH} PRIVATE ${SHARED_LIBS})
    target_compile_options(${SHARED_PCH} PRIVATE -pthread ${SHARED_OPTIONS})
    target_precompile_headers(${SHARED_PCH} PRIVATE ${SHARED_HEADERS})
  endif()
  # GTK's compile flags carry -pthread, which defines _REENTRANT; a header
  # precompiled without it is refused by the sources that include GTK.
  target_compile_options(${target} PRIVATE -pthread)
  target_precompile_headers(${target} REUSE_FROM ${SHARED_PCH})
endfunction()

# stowra_test(NAME SOURCES ... [LIBS target ...] [LABELS label ...]) builds a
# GoogleTest executable from tests/native and registers its cases with CTest.
function(stowra_test name)
  if(NOT STOWRA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # The test programs' own sources are unoptimised: their cases compile in a
  # third less time, and the modules they test keep the build's optimisation.
  target_compile_options(${name} PRIVATE -O0)
  stowra_precompiled_headers(${name} PCH stowra_test_pch
    LIBS GTest::gtest nlohmann_json::nlohmann_json Threads::Threads
    OPTIONS -O0
    HEADERS <gtest/gtest.h> <nlohmann/json.hpp>
      <algorithm> <atomic> <chrono> <filesystem> <fstream> <functional> <future> <map> <mutex> <optional>
      <regex> <set> <sstream> <string> <string_view> <thread> <vector>)
  # Tests may look inside the modules they test: the whole src/ tree.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/native)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT ARG_LABELS)
    set(ARG_LABELS native)
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

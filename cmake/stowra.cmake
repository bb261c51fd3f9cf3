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
endfunction()

# stowra_test(NAME SOURCES ... [LIBS target ...] [LABELS label ...]) builds a
# GoogleTest executable from tests/native and registers its cases with CTest.
function(stowra_test name)
  if(NOT STOWRA_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Tests may look inside the modules they test: the whole src/ tree.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests/native)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT ARG_LABELS)
    set(ARG_LABELS native)
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

include(GoogleTest)

set(TESSALY_FUZZERS "" CACHE INTERNAL "libFuzzer targets")

if(TESSALY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSALY_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# tessaly_test(<name> SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>])
# A GoogleTest executable whose cases CTest discovers one by one. GUI tests run
# on Qt's offscreen platform; every test process gets a private TESSALY_HOME.
function(tessaly_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  if(TESSALY_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # CTest cannot carry a list-valued ENVIRONMENT through discovered tests, so the
  # environment rides in front of the command, for discovery and for every case;
  # test-env.sh gives each process a private TESSALY_HOME and XDG_RUNTIME_DIR.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/bin/sh;${CMAKE_SOURCE_DIR}/cmake/test-env.sh;/usr/bin/env;QT_QPA_PLATFORM=offscreen;TESSALY_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSALY_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${ARG_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()

# tessaly_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# Built only in the fuzzing build (TESSALY_FUZZ=ON); scripts/fuzz runs each briefly.
function(tessaly_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TESSALY_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(TESSALY_FUZZERS ${TESSALY_FUZZERS} ${name} CACHE INTERNAL "libFuzzer targets")
endfunction()

# tessaly_benchmark(<name> SOURCES <files...> LIBS <targets...>)
function(tessaly_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TESSALY_BENCH OR TESSALY_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

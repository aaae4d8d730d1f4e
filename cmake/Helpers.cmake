include(GoogleTest)

set(TESSALY_FUZZERS "" CACHE INTERNAL "libFuzzer targets")

# TESSALY_SANITIZE instruments the whole tree: "address" for AddressSanitizer
# with LeakSanitizer and UndefinedBehaviorSanitizer, "thread" for
# ThreadSanitizer. Every sanitizer build stops at its first report, so a test or
# a fuzz run with undefined behaviour fails instead of printing and going on.
set(TESSALY_SANITIZE "" CACHE STRING "Sanitizers for the whole build: empty, address or thread")
set_property(CACHE TESSALY_SANITIZE PROPERTY STRINGS "" address thread)
set(TESSALY_SANITIZER_DIR ${CMAKE_SOURCE_DIR}/scripts/sanitizers)
# Runtime options of the sanitizer builds, for the tests and for scripts/fuzz:
# halt and exit nonzero at the first report, with stacks that name the code.
set(TESSALY_ASAN_OPTIONS "halt_on_error=1:abort_on_error=0:detect_leaks=1:print_summary=1:suppressions=${TESSALY_SANITIZER_DIR}/asan.supp")
set(TESSALY_LSAN_OPTIONS "exitcode=23:suppressions=${TESSALY_SANITIZER_DIR}/lsan.supp:print_suppressions=0")
set(TESSALY_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1:suppressions=${TESSALY_SANITIZER_DIR}/ubsan.supp")
set(TESSALY_TSAN_OPTIONS "halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=${TESSALY_SANITIZER_DIR}/tsan.supp")
set(TESSALY_SANITIZER_ENV "")
# Instrumented tests run several times slower; their time-out grows with them.
set(TESSALY_TEST_TIMEOUT 120)

# TESSALY_TEST_WHOLE_PROGRAMS: CTest runs each test program once, all its cases
# in one process, instead of one process per case. On by default in the ASan
# build: there each process costs about a second of CPU before and after its
# cases (the instrumented libraries' start-up, LeakSanitizer's scan of the heap
# at exit), which was two thirds of the suite's time.
if(TESSALY_SANITIZE STREQUAL "address")
  set(_tessaly_whole_default ON)
else()
  set(_tessaly_whole_default OFF)
endif()
option(TESSALY_TEST_WHOLE_PROGRAMS "One CTest test per test program instead of per case" ${_tessaly_whole_default})

# TESSALY_LLD: link with lld, a fraction of the default linker's time for the
# many instrumented test programs (for the sanitizer builds).
option(TESSALY_LLD "Link with lld (clang)" OFF)
if(TESSALY_LLD)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSALY_LLD needs clang (CC=clang CXX=clang++)")
  endif()
  add_link_options(-fuse-ld=lld)
endif()

# The libFuzzer targets: in the fuzzing build, and in clang's ASan build.
set(TESSALY_BUILD_FUZZERS ${TESSALY_FUZZ})

if(TESSALY_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TESSALY_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  if(TESSALY_SANITIZE)
    message(FATAL_ERROR "TESSALY_FUZZ brings its own sanitizers; leave TESSALY_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(TESSALY_SANITIZE STREQUAL "address")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # With clang the same objects also serve the fuzz targets (coverage
    # without libFuzzer's runtime is inert in the tests), so CI compiles the
    # sources once for the suite and the fuzzers.
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(TESSALY_BUILD_FUZZERS ON)
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  set(TESSALY_SANITIZER_ENV "ASAN_OPTIONS=${TESSALY_ASAN_OPTIONS}" "LSAN_OPTIONS=${TESSALY_LSAN_OPTIONS}"
    "UBSAN_OPTIONS=${TESSALY_UBSAN_OPTIONS}")
  set(TESSALY_TEST_TIMEOUT 600)
elseif(TESSALY_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Every executable links two small objects built without instrumentation
  # (why: their comments): tsan_vfork.c lets QProcess start children, and
  # tsan_qt.c shows the sanitizer the order Qt keeps when it hands events and
  # queued calls between threads. Executables only: each must hold one copy.
  add_library(tessaly_tsan_runtime OBJECT ${TESSALY_SANITIZER_DIR}/tsan_vfork.c ${TESSALY_SANITIZER_DIR}/tsan_qt.c)
  target_compile_options(tessaly_tsan_runtime PRIVATE -fno-sanitize=thread)
  target_link_libraries(tessaly_tsan_runtime INTERFACE ${CMAKE_DL_LIBS})
  set_target_properties(tessaly_tsan_runtime PROPERTIES UNITY_BUILD OFF TESSALY_NO_PCH ON
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  link_libraries("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:tessaly_tsan_runtime>")
  # The code runs five to fifteen times slower: the tests' waits for other
  # threads and processes are that much longer (platform/testsupport/TestTimeScale.h).
  set(TESSALY_SANITIZER_ENV "TSAN_OPTIONS=${TESSALY_TSAN_OPTIONS}" "TESSALY_TEST_TIME_SCALE=5")
  set(TESSALY_TEST_TIMEOUT 600)
elseif(TESSALY_SANITIZE)
  message(FATAL_ERROR "TESSALY_SANITIZE is empty, address or thread, not ${TESSALY_SANITIZE}")
endif()

# tessaly_test(<name> [UNINSTRUMENTED] SOURCES <files...> LIBS <targets...> [ENV <VAR=value...>]
#              [ASAN_OPTIONS <options>] [TIMEOUT <seconds>])
# A GoogleTest executable whose cases CTest discovers one by one (or runs as
# one test, with TESSALY_TEST_WHOLE_PROGRAMS). GUI tests run
# on Qt's offscreen platform; every test process gets a private TESSALY_HOME.
# UNINSTRUMENTED: a program that cannot run under the sanitizers (it hosts a
# prebuilt runtime that is not instrumented, such as Qt WebEngine's Chromium).
# Sanitizer builds leave it out, and its cases carry the label
# "uninstrumented:<name>" (one label: discovered tests lose a list) so that CI
# runs them from the optimised build instead; every build lists their names in
# <build>/uninstrumented-tests.txt, so CI knows whether it needs that build.
# ASAN_OPTIONS: more AddressSanitizer options for this program in the ASan
# build, only to quiet a check whose reports come from inside a system library.
# TIMEOUT: each case's limit in the optimised build, for a program whose cases
# run heavy outside programs (the sanitizer builds keep their longer one).
# SHARDS: where a program is one test (TESSALY_TEST_WHOLE_PROGRAMS), split it
# into that many tests by GoogleTest's sharding, so that a long program (the
# journeys) runs beside itself instead of holding up the whole suite.
function(tessaly_test name)
  cmake_parse_arguments(ARG "UNINSTRUMENTED" "ASAN_OPTIONS;SHARDS;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(ARG_UNINSTRUMENTED)
    set_property(GLOBAL APPEND PROPERTY TESSALY_UNINSTRUMENTED_TESTS ${name})
  endif()
  if(TESSALY_FUZZ OR (ARG_UNINSTRUMENTED AND TESSALY_SANITIZE))
    return()
  endif()
  set(case_timeout ${TESSALY_TEST_TIMEOUT})
  if(ARG_TIMEOUT AND ARG_TIMEOUT GREATER case_timeout)
    set(case_timeout ${ARG_TIMEOUT})
  endif()
  set(label ${name})
  if(ARG_UNINSTRUMENTED)
    set(label uninstrumented:${name})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # CTest cannot carry a list-valued ENVIRONMENT through discovered tests, so the
  # environment rides in front of the command, for discovery and for every case;
  # test-env.sh gives each process a private TESSALY_HOME and XDG_RUNTIME_DIR.
  set(sanitizer_env ${TESSALY_SANITIZER_ENV})
  if(ARG_ASAN_OPTIONS AND TESSALY_SANITIZE STREQUAL "address")
    list(TRANSFORM sanitizer_env REPLACE "^ASAN_OPTIONS=" "ASAN_OPTIONS=${ARG_ASAN_OPTIONS}:")
  endif()
  set(emulator /bin/sh ${CMAKE_SOURCE_DIR}/cmake/test-env.sh /usr/bin/env QT_QPA_PLATFORM=offscreen
    TESSALY_SOURCE_DIR=${CMAKE_SOURCE_DIR} TESSALY_BIN_DIR=${CMAKE_BINARY_DIR}/bin ${sanitizer_env} ${ARG_ENV})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  if(TESSALY_TEST_WHOLE_PROGRAMS)
    # A case that fails is named in the program's output (GoogleTest's summary).
    math(EXPR program_timeout "${case_timeout} * 3")
    if(NOT ARG_SHARDS)
      add_test(NAME ${name} COMMAND ${name} --gtest_also_run_disabled_tests)
      set_tests_properties(${name} PROPERTIES TIMEOUT ${program_timeout} LABELS ${label})
      return()
    endif()
    math(EXPR last_shard "${ARG_SHARDS} - 1")
    # A high cost starts the shards first, since they are the longest tests.
    foreach(shard RANGE ${last_shard})
      add_test(NAME ${name}/${shard} COMMAND ${name} --gtest_also_run_disabled_tests)
      set_tests_properties(${name}/${shard} PROPERTIES TIMEOUT ${program_timeout} LABELS ${label}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}" COST 1000)
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${case_timeout} LABELS ${label})
endfunction()

# tessaly_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# Built in the fuzzing build (TESSALY_FUZZ=ON) and in clang's ASan build;
# scripts/fuzz runs each briefly.
function(tessaly_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TESSALY_BUILD_FUZZERS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(TESSALY_FUZZERS ${TESSALY_FUZZERS} ${name} CACHE INTERNAL "libFuzzer targets")
endfunction()

# tessaly_benchmark(<name> [APPLICATION] SOURCES <files...> LIBS <targets...>)
# APPLICATION: main() makes the program's QApplication and ends it, after what
# the benchmarks kept, before main returns (bench/table/BenchApplication.h).
function(tessaly_benchmark name)
  cmake_parse_arguments(ARG "APPLICATION" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TESSALY_BENCH OR TESSALY_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_APPLICATION)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} bench_application benchmark::benchmark)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# tessaly_uninstrumented_programs(): the target "uninstrumented_programs", for
# CI's uninstrumented build: the test programs labelled
# "uninstrumented:<name>" and everything they may start or load at run time,
# which is everything that lands in the build's bin folder (the program,
# meetingd, the test host and messenger, the shared libraries loaded by name,
# the skin and language files), but not the other test programs, the fuzz
# targets or the benchmarks. Called once, after every folder is added.
function(tessaly_uninstrumented_programs)
  get_property(tests GLOBAL PROPERTY TESSALY_UNINSTRUMENTED_TESTS)
  set(wanted "")
  foreach(test IN LISTS tests)
    if(TARGET ${test})
      list(APPEND wanted ${test})
    endif()
  endforeach()
  if(NOT wanted)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(sub DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(own DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${sub})
    foreach(target IN LISTS own)
      get_target_property(type ${target} TYPE)
      get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
      get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
      if(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY)$"
         OR (type STREQUAL "EXECUTABLE" AND output STREQUAL CMAKE_RUNTIME_OUTPUT_DIRECTORY)
         OR (type STREQUAL "UTILITY" AND NOT excluded AND NOT target MATCHES "_autogen(_timestamp_deps)?$"))
        list(APPEND wanted ${target})
      endif()
    endforeach()
  endwhile()
  add_custom_target(uninstrumented_programs DEPENDS ${wanted})
endfunction()

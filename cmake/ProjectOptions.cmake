# Compiler settings shared by every target of the project.

add_library(tiefmark_options INTERFACE)
target_compile_options(tiefmark_options INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${TIEFMARK_WERROR}>:-Werror>)
# GCC 12 at -O3 reports an overlapping copy inside std::string where a short
# literal is put in front of a string ("\n" + text; GCC bug 105329, mended in
# GCC 13). It stays a warning in the log, not an error that stops a build of
# correct code; write '\n' + text or append where it shows.
if(TIEFMARK_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tiefmark_options INTERFACE -Wno-error=restrict)
endif()

if(TIEFMARK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzzing build instruments every library for libFuzzer's coverage; only
# the harnesses in fuzz/ link the fuzzer's driver.
if(TIEFMARK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TIEFMARK_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The programs that open whole drawings take their memory from mimalloc when
# the build finds it (Debian's libmimalloc-dev): building a drawing is
# millions of small objects, which it serves faster than the C library's
# malloc, on huge pages. Linked into the executable it replaces malloc for the
# whole process (see host/base/src/process_allocator.cpp). The sanitizer and
# fuzzing trees keep the sanitizers' allocator.
if(NOT TIEFMARK_SANITIZE AND NOT TIEFMARK_FUZZ)
  find_package(mimalloc 2 QUIET)
endif()
if(TARGET mimalloc)
  message(STATUS "Programs that open drawings allocate through mimalloc")
endif()
function(tiefmark_use_fast_allocator target)
  if(TARGET mimalloc)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/host/base/src/process_allocator.cpp)
    target_link_libraries(${target} PRIVATE mimalloc)
  endif()
endfunction()

# tiefmark_add_test(NAME SOURCES... LIBS ... [LABELS ...])
# One GoogleTest executable registered with CTest. Labels: "unit" (the
# default), "program" (starts the project's own programs or runs the plug-in
# in a session), "integration" (needs Wine, Python, an X server or a package
# build). Tests labelled "unit" or "program" also run in the sanitizer build.
function(tiefmark_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tiefmark_options GTest::gtest GTest::gtest_main)
  # Shared test helpers: #include "support/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TIEFMARK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TIEFMARK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}"
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/leak_suppressions.txt"
    DISCOVERY_TIMEOUT 60)
endfunction()

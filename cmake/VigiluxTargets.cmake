# Helpers that give every library, test, fuzz target and benchmark the same shape.

# vigilux_library(<name> [DEPS <targets>...] [SOURCES <files>...])
# A static, position-independent library made of every .cpp/.c in the calling folder
# (plus SOURCES), with the repository root on its include path.
function(vigilux_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  add_library(${name} STATIC ${sources} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VIGILUX_WARNING_FLAGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VIGILUX_LIBRARIES ${name})
endfunction()

# vigilux_test(<name> DEPS <targets>... [LABELS <labels>...])
# One GoogleTest executable made of every *_test.cpp in the calling folder.
function(vigilux_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;SOURCES" ${ARGN})
  if(NOT VIGILUX_BUILD_TESTS)
    return()
  endif()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name} ${sources} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VIGILUX_WARNING_FLAGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    VIGILUX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VIGILUX_TEST_TMP_DIR="${CMAKE_BINARY_DIR}/test-tmp")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# vigilux_fuzz_target(<name> SOURCES <files>... DEPS <targets>...)
# The same source is a libFuzzer binary under VIGILUX_FUZZ and, in the normal test
# build, a replay of its checked-in seed corpus (tests/fuzz/corpus/<name>/) under CTest.
function(vigilux_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name})
  if(VIGILUX_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  elseif(VIGILUX_BUILD_TESTS)
    add_executable(fuzz_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${name} COMMAND fuzz_${name} ${corpus})
    set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
  else()
    return()
  endif()
  target_compile_options(fuzz_${name} PRIVATE ${VIGILUX_WARNING_FLAGS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
endfunction()

# vigilux_bench(<name> SOURCES <files>... DEPS <targets>...)
function(vigilux_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  find_package(benchmark REQUIRED)
  # Every benchmark binary runs the core start-up around its benchmarks.
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/support/core_startup.cpp)
  target_compile_options(${name} PRIVATE ${VIGILUX_WARNING_FLAGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

find_package(Threads REQUIRED)

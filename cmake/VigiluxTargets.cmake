# Helpers that give every library, test, fuzz target and benchmark the same shape.

# vigilux_library(<name> [DEPS <targets>...] [SOURCES <files>...] [EXCLUDE <files>...])
# A static, position-independent library made of every .cpp/.c in the calling folder
# (plus SOURCES, less EXCLUDE: a program's own entry beside its library), with the
# repository root on its include path.
function(vigilux_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VIGILUX_WARNING_FLAGS})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VIGILUX_LIBRARIES ${name})
endfunction()

# The ThreadSanitizer build (VIGILUX_TSAN) builds only the suites labelled tsan, which
# this target gathers: `cmake --build build-tsan --target vigilux_tsan_suites`.
if(VIGILUX_TSAN)
  add_custom_target(vigilux_tsan_suites)
endif()

# The compile settings every test suite shares. They must be the same for all suites,
# since the suites reuse one precompiled header.
# In optimised builds the test sources themselves are compiled with -Og: the code under
# test keeps the program's own flags, and the tests build in about half the time.
function(vigilux_test_compile_settings target)
  target_compile_options(${target} PRIVATE ${VIGILUX_WARNING_FLAGS})
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -Og)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE GTest::gtest)
  target_compile_definitions(${target} PRIVATE
    VIGILUX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VIGILUX_TEST_TMP_DIR="${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# A suite's sources are compiled eight at a time, each batch as one translation unit:
# most of a test file's compile time goes to instantiating the same GoogleTest and
# standard templates, which a batch does once. In a batch the files share one anonymous
# namespace, so a file whose file-local names clash with a neighbour's is compiled on its
# own (vigilux_test's SEPARATE), and a file-local helper must not take the name of a
# support header's function that a neighbour calls: inside the anonymous namespace the
# neighbour's call would bind to the helper. GCC's warning about a type of an anonymous
# namespace used by another file's type is meant for headers; in a batch every test file
# is an included one, so it is off for the suites.
function(vigilux_test_unity_build target separate_sources)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  foreach(file ${separate_sources})
    set_source_files_properties(${file} TARGET_DIRECTORY ${target}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# GoogleTest and common standard headers, precompiled once for every suite.
function(vigilux_test_precompiled_header)
  if(TARGET vigilux_test_precompiled_header)
    return()
  endif()
  # An executable like the suites, so that it is compiled with exactly their flags
  # (position-independent executable code, not library code); it holds no tests.
  add_executable(vigilux_test_precompiled_header
    ${PROJECT_SOURCE_DIR}/tests/support/precompiled_test_header.cpp)
  vigilux_test_compile_settings(vigilux_test_precompiled_header)
  target_link_libraries(vigilux_test_precompiled_header PRIVATE GTest::gtest_main)
  target_precompile_headers(vigilux_test_precompiled_header PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/support/precompiled_test_header.h)
endfunction()

# vigilux_test(<name> DEPS <targets>... [LABELS <labels>...] [SERIAL <gtest filter>]
#              [RESOURCE_LOCK <name>] [TIMEOUT <seconds>] [GUI] [SOURCES <files>...]
#              [SEPARATE <files>...])
# One GoogleTest executable made of every *_test.cpp in the calling folder (and
# SOURCES), compiled in batches; SEPARATE names the files compiled on their own. The label
# tsan also runs the suite under ThreadSanitizer (make tsan). The tests that SERIAL's
# filter selects (timing tests) run alone, with no other test beside them (RUN_SERIAL).
# RESOURCE_LOCK keeps its tests from running beside other tests that hold the same lock
# (fixed ports, say). TIMEOUT replaces CTest's default time limit of each test. GUI
# makes a suite of windows: it runs under the shared GUI test main
# (support/gui_test_main.cpp), which needs an X display (`make test` provides a virtual
# one), carries the label gui and a time-out, so that a test stuck in an event loop fails
# instead of hanging the run, and under LeakSanitizer it leaves the toolkit's own
# allocations at exit alone (support/lsan_gui.supp).
function(vigilux_test name)
  cmake_parse_arguments(ARG "GUI" "SERIAL;RESOURCE_LOCK;TIMEOUT" "DEPS;LABELS;SOURCES;SEPARATE" ${ARGN})
  if(NOT VIGILUX_BUILD_TESTS)
    return()
  endif()
  if(VIGILUX_TSAN)
    if(NOT "tsan" IN_LIST ARG_LABELS)
      return()
    endif()
  endif()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  add_executable(${name} ${sources} ${ARG_SOURCES})
  vigilux_test_compile_settings(${name})
  vigilux_test_unity_build(${name} "${ARG_SEPARATE}")
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} vigilux_test_gui_main Threads::Threads)
    list(APPEND ARG_LABELS gui)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main Threads::Threads)
  endif()
  vigilux_test_precompiled_header()
  target_precompile_headers(${name} REUSE_FROM vigilux_test_precompiled_header)
  set(test_properties LABELS "${ARG_LABELS}")
  if(ARG_GUI)
    list(APPEND test_properties TIMEOUT 60
         ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan_gui.supp")
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND test_properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_TIMEOUT)
    list(APPEND test_properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  if(ARG_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-${ARG_SERIAL}"
                         PROPERTIES ${test_properties})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${ARG_SERIAL}"
                         PROPERTIES ${test_properties} RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${test_properties})
  endif()
  if(VIGILUX_TSAN)
    add_dependencies(vigilux_tsan_suites ${name})
  endif()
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
  elseif(VIGILUX_BUILD_TESTS AND NOT VIGILUX_TSAN)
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

# vigilux_camera_module(<name> SOURCES <files>... [DEPS <targets>...]
#                       [DEFINITIONS <definitions>...] [EXPORTS <symbols>...]
#                       [OUTPUT_DIRECTORY <folder>])
# A camera module (devices/CameraModule.h): the shared library <name>.so that the camera
# manager loads from bin/Vidmod/ beside the program, or from OUTPUT_DIRECTORY (test
# modules live apart from the program's). It exports only EXPORTS (default: Initialize
# and Uninitialize); see vigilux_device_module below.
function(vigilux_camera_module name)
  vigilux_device_module(${name} VIGILUX_CAMERA_MODULE Vidmod "Initialize;Uninitialize" ${ARGN})
endfunction()

# vigilux_iris_camera_module(<name> ...): the same for an iris camera module
# (devices/IrisCameraModule.h), loaded from bin/IVidmod/.
function(vigilux_iris_camera_module name)
  vigilux_device_module(${name} VIGILUX_IRIS_CAMERA_MODULE IVidmod "Initialize;Uninitialize" ${ARGN})
endfunction()

# vigilux_scanner_module(<name> ...): the same for a fingerprint scanner module
# (devices/ScannerModule.h), loaded from bin/Scanmod/; its exports default to the eight
# entry points.
function(vigilux_scanner_module name)
  vigilux_device_module(${name} VIGILUX_SCANNER_MODULE Scanmod
    "_Init;_Terminate;_CheckID;_CreateScannerImpl;_GetDeviceCount;_EnumDeviceIDs;_SetDeviceStatusHWnd;_GetErrDescr"
    ${ARGN})
endfunction()

# vigilux_device_module(<name> <contract definition> <folder> <default exports>
#                       SOURCES <files>... [DEPS ...] [DEFINITIONS ...] [EXPORTS ...]
#                       [OUTPUT_DIRECTORY <folder>])
# A module carries its own copies of the static libraries it links; hidden visibility,
# --exclude-libs,ALL and a version script keep all of them private, so that nothing of
# the module binds to the host's copies or the host's to its, and it exports only
# EXPORTS. -z defs makes a missing symbol a link error instead of a load failure. With
# tests on, the CTest check module_exports_<name> compares its defined dynamic symbols
# with EXPORTS.
function(vigilux_device_module name contract_definition folder default_exports)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY" "SOURCES;DEPS;DEFINITIONS;EXPORTS" ${ARGN})
  if(NOT ARG_EXPORTS)
    set(ARG_EXPORTS ${default_exports})
  endif()
  if(NOT ARG_OUTPUT_DIRECTORY)
    set(ARG_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/${folder})
  endif()
  list(JOIN ARG_EXPORTS "; " global_symbols)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  file(CONFIGURE OUTPUT ${version_script} CONTENT "{\n  global: ${global_symbols};\n  local: *;\n};\n")

  add_library(${name} MODULE ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${version_script})
  target_compile_definitions(${name} PRIVATE ${contract_definition} ${ARG_DEFINITIONS})
  target_compile_options(${name} PRIVATE ${VIGILUX_WARNING_FLAGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # -z defs: a module must resolve everything against its own copies and the system's
  # shared libraries. clang leaves the sanitizer runtimes to the executable, so in
  # clang's sanitizer builds a module's sanitizer symbols are resolved at load time.
  set(no_undefined -Wl,-z,defs)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (VIGILUX_SANITIZE OR VIGILUX_FUZZ OR VIGILUX_TSAN))
    set(no_undefined)
  endif()
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL ${no_undefined} -Wl,--version-script=${version_script})
  # The device managers refuse a module that a user other than its owner could write.
  add_custom_command(TARGET ${name} POST_BUILD
                     COMMAND chmod go-w $<TARGET_FILE:${name}> $<TARGET_FILE_DIR:${name}>)

  if(VIGILUX_BUILD_TESTS AND NOT VIGILUX_TSAN)
    list(JOIN ARG_EXPORTS "," expected_exports)
    add_test(NAME module_exports_${name}
             COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${name}>
                     -DEXPORTS=${expected_exports} -P ${PROJECT_SOURCE_DIR}/cmake/CheckModuleExports.cmake)
    set_tests_properties(module_exports_${name} PROPERTIES LABELS modules)
  endif()
endfunction()

find_package(Threads REQUIRED)

# The synthetic fingerprints (synthetic_prints.h) as a library of their own, for test
# suites, benchmarks and fuzz seeds alike; included by tests/support and bench. They are
# test data, not code under test: the library is optimised and left uninstrumented in
# every build, so that a print takes a fraction of a second even in the sanitizer build.
# Its arithmetic has no contraction, so the bytes are the same whatever the flags.
if(NOT TARGET vigilux_test_synthetic_prints)
  add_library(vigilux_test_synthetic_prints STATIC
              ${CMAKE_CURRENT_LIST_DIR}/synthetic_print_ridges.cpp
              ${CMAKE_CURRENT_LIST_DIR}/synthetic_print_truth.cpp
              ${CMAKE_CURRENT_LIST_DIR}/synthetic_impression.cpp
              ${CMAKE_CURRENT_LIST_DIR}/synthetic_impression_flaws.cpp)
  target_include_directories(vigilux_test_synthetic_prints PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(vigilux_test_synthetic_prints PRIVATE ${VIGILUX_WARNING_FLAGS} -O3 -fno-sanitize=all)
endif()

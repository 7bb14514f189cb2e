# The synthetic eyes (synthetic_eyes.h) as a library of their own, for test suites,
# benchmarks and fuzz seeds alike. Test data, not code under test: optimised and
# uninstrumented in every build.
if(NOT TARGET vigilux_test_synthetic_eyes)
  add_library(vigilux_test_synthetic_eyes STATIC ${CMAKE_CURRENT_LIST_DIR}/synthetic_eyes.cpp)
  target_include_directories(vigilux_test_synthetic_eyes PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(vigilux_test_synthetic_eyes PRIVATE ${VIGILUX_WARNING_FLAGS} -O3 -fno-sanitize=all)
endif()

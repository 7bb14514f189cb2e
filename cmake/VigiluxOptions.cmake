# Build switches shared by every target of the tree.

option(VIGILUX_BUILD_TESTS "Build the GoogleTest suites" ON)
option(VIGILUX_BUILD_BENCH "Build the Google Benchmark binaries" OFF)
option(VIGILUX_BUILD_TOOLS "Build the trained-data generators under tools/ (needs OpenCV)" OFF)
option(VIGILUX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VIGILUX_FUZZ "Build the fuzz targets with clang's libFuzzer" OFF)
option(VIGILUX_TSAN "Build with ThreadSanitizer; only the test suites labelled tsan" OFF)
option(VIGILUX_WERROR "Treat warnings in our own code as errors" ON)

# Flags for our own code only; third-party headers come in as system includes.
set(VIGILUX_WARNING_FLAGS -Wall -Wextra)
if(VIGILUX_WERROR)
  list(APPEND VIGILUX_WARNING_FLAGS -Werror)
endif()

if(VIGILUX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(VIGILUX_TSAN)
  if(VIGILUX_SANITIZE OR VIGILUX_FUZZ)
    message(FATAL_ERROR "VIGILUX_TSAN cannot be combined with VIGILUX_SANITIZE or VIGILUX_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VIGILUX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VIGILUX_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Every library is instrumented for coverage; only the fuzz executables link the driver.
  # Undefined behaviour aborts, so that libFuzzer reports it as a crash with its input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Score arithmetic must give the same values on every build: no fused multiply-add.
add_compile_options(-ffp-contract=off)

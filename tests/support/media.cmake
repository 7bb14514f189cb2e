# The media loader (face_media.h) as a library of its own, for test suites and
# benchmarks alike; included by tests/support and bench.
if(NOT TARGET vigilux_test_media)
  add_library(vigilux_test_media STATIC ${CMAKE_CURRENT_LIST_DIR}/face_media.cpp ${CMAKE_CURRENT_LIST_DIR}/face_frame.cpp)
  target_include_directories(vigilux_test_media PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(vigilux_test_media PRIVATE ${VIGILUX_WARNING_FLAGS})
  target_compile_definitions(vigilux_test_media PRIVATE VIGILUX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(vigilux_test_media PUBLIC vigilux_images vigilux_face_extractor vigilux_templates)
endif()

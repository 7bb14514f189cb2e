# The labelled faces of the fetched media (FaceSamples.h) and their augmented
# renderings, as a library of their own for the cluster-table trainer and the
# recognition-quality benchmark; included by both.
if(NOT TARGET vigilux_face_samples)
  include(${PROJECT_SOURCE_DIR}/tests/support/media.cmake)
  include(${PROJECT_SOURCE_DIR}/tools/support/tool_support.cmake)
  add_library(vigilux_face_samples STATIC
    ${CMAKE_CURRENT_LIST_DIR}/FaceSamples.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Augmentation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FineGridVectors.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/ffmpeg_decode.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/video_frames.cpp)
  target_include_directories(vigilux_face_samples PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(vigilux_face_samples PRIVATE ${VIGILUX_WARNING_FLAGS})
  target_compile_definitions(vigilux_face_samples PRIVATE VIGILUX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(vigilux_face_samples PUBLIC vigilux_face_extractor vigilux_tool_support vigilux_test_media vigilux_media_ffmpeg
                        vigilux_images vigilux_core)
endif()

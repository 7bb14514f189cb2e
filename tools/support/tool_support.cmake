# LibraryCalls.h as a library of its own, for the command-line tools and the benchmarks
# built on them.
if(NOT TARGET vigilux_tool_support)
  add_library(vigilux_tool_support STATIC ${CMAKE_CURRENT_LIST_DIR}/LibraryCalls.cpp)
  target_include_directories(vigilux_tool_support PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(vigilux_tool_support PRIVATE ${VIGILUX_WARNING_FLAGS})
  target_link_libraries(vigilux_tool_support PUBLIC vigilux_templates vigilux_core)
endif()

# Folders join the build once they have a CMakeLists.txt, so rooms can grow independently.
function(tessoma_add_subdir dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Environment every test runs with: the project's virtual camera on GStreamer's plugin path,
# a private registry cache, and Qt's offscreen platform unless a display is given.
set(TESSOMA_VCAM_DIR ${CMAKE_BINARY_DIR}/gst-plugins CACHE INTERNAL "")
set(TESSOMA_TEST_ENV
  "GST_PLUGIN_PATH=${CMAKE_BINARY_DIR}/gst-plugins"
  "GST_REGISTRY_1_0=${CMAKE_BINARY_DIR}/gst-registry.bin"
  "TESSOMA_TEST_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures"
  CACHE INTERNAL "")

# tessoma_add_gtest(name SOURCES a.cpp b.cpp LIBS x y [LABELS l] [ENV K=V ...])
function(tessoma_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${TESSOMA_TEST_ENV};${T_ENV}" LABELS "${T_LABELS}")
endfunction()

# Environment every test runs with: the project's virtual camera on GStreamer's plugin path,
# a private registry cache, and modal windows that never wait for a user who is not there.
set(TESSOMA_VCAM_DIR ${CMAKE_BINARY_DIR}/gst-plugins CACHE INTERNAL "")
set(TESSOMA_TEST_ENV
  "GST_PLUGIN_PATH=${CMAKE_BINARY_DIR}/gst-plugins"
  "GST_REGISTRY_1_0=${CMAKE_BINARY_DIR}/gst-registry.bin"
  "TESSOMA_TEST_FIXTURES=${CMAKE_SOURCE_DIR}/tests/fixtures"
  "TESSOMA_UI_NONINTERACTIVE=1"
  CACHE INTERNAL "")

# tessoma_add_gtest(name SOURCES a.cpp b.cpp LIBS x y [LABELS l] [ENV K=V ...] [PREFIX p.])
function(tessoma_add_gtest name)
  cmake_parse_arguments(T "" "PREFIX" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  include(GoogleTest)
  # Every test process starts through the launcher, which gives it a display, a temporary
  # folder and a camera control folder of its own. Discovered tests pass their properties
  # through a generated script that splits lists at every semicolon, so only the first
  # variable of an ENVIRONMENT list would arrive; the test runs under env(1) instead, which
  # takes each variable as its own argument.
  find_program(TESSOMA_ENV_PROGRAM env REQUIRED)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_SOURCE_DIR}/scripts/test-process.sh;${TESSOMA_ENV_PROGRAM};${TESSOMA_TEST_ENV};${T_ENV}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${T_PREFIX}"
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${T_LABELS}")
endfunction()

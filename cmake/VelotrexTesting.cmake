# vx_add_test(NAME SOURCES src... LIBS lib... [LABELS label...] [GL] [RUN_DIR])
#   GL: the test opens a window and needs an X display (the test script runs ctest
#       under Xvfb when there is none).
#   RUN_DIR: the test runs in the generated run directory.
# Labels used by scripts/test.sh: "asan" tests also run in the address/undefined
# sanitizer build, "tsan" tests in the thread sanitizer build.
function(vx_add_test name)
  cmake_parse_arguments(T "GL;RUN_DIR" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    VX_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VX_RUN_DIR="${VELOTREX_RUN_DIR}")
  set(workdir ${CMAKE_CURRENT_BINARY_DIR})
  if(T_RUN_DIR)
    set(workdir ${VELOTREX_RUN_DIR})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${workdir})
  set(labels ${T_LABELS})
  if(T_GL)
    list(APPEND labels gl)
  endif()
  if(labels)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

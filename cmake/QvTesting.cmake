include(GoogleTest)

# qv_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI])
# Builds one GoogleTest executable and registers its cases with CTest.
# GUI tests run headless on Qt's offscreen platform and are left out of
# builds without the GUI.
function(qv_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_GUI AND NOT QV_WITH_GUI)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(QV_SANITIZE STREQUAL "thread")
    list(APPEND env "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE POST_BUILD
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

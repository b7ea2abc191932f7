# SPDX-License-Identifier: GPL-3.0-or-later
include(GoogleTest)

# qv_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [WRAPPER <command...>])
# Builds one GoogleTest executable and registers its cases with CTest;
# WRAPPER runs each case (and the discovery) under that command.
# GUI tests run headless on Qt's offscreen platform and are left out of
# builds without the GUI.
function(qv_add_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;WRAPPER" ${ARGN})
  if(ARG_GUI AND NOT QV_WITH_GUI)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(QV_SANITIZE STREQUAL "thread")
    list(APPEND env "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
  elseif(QV_SANITIZE MATCHES "address")
    list(APPEND env "ASAN_OPTIONS=halt_on_error=1:detect_stack_use_after_return=1"
         "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  endif()
  # The variables reach each test through `env` in front of its command: the
  # discovery script would split a list-valued ENVIRONMENT property.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${ARG_WRAPPER};env;${env}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE POST_BUILD
    PROPERTIES TIMEOUT 300)
endfunction()

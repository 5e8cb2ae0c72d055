# The kinds of test, one CTest label each: `ctest -L faults` runs the fault tests.
set(ZIRVO_TEST_KINDS unit integration i18n discovery faults vboard package)

# zirvo_add_test(NAME SOURCES ... LABELS kind [VARIANT net|com|pcie] [BOARDLIB target] [LIBRARIES ...])
#
# A Qt Test executable under CTest, offscreen, with a configuration directory of
# its own so that tests never share a settings file. LABELS gives its kind (one of
# ZIRVO_TEST_KINDS). VARIANT links that program's main window, panel and resources;
# BOARDLIB the board library to run against (zirvo_fake for unit tests, a real
# library for integration tests).
# Test programs live in tests/bin, away from the programs and their catalogues.
function(zirvo_add_test name)
  cmake_parse_arguments(T "" "VARIANT;BOARDLIB;TIMEOUT" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  if(NOT T_LABELS)
    message(FATAL_ERROR "zirvo_add_test(${name}): LABELS names the kind of test: ${ZIRVO_TEST_KINDS}")
  endif()
  foreach(label IN LISTS T_LABELS)
    if(NOT label IN_LIST ZIRVO_TEST_KINDS)
      message(FATAL_ERROR "zirvo_add_test(${name}): '${label}' is not a kind of test: ${ZIRVO_TEST_KINDS}")
    endif()
  endforeach()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  if(T_VARIANT)
    target_link_libraries(${name} PRIVATE zirvo_gui_${T_VARIANT})
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES} ${T_BOARDLIB} Qt5::Test Qt5::Widgets)
  set_target_properties(${name} PROPERTIES ZIRVO_BOARD_LIBRARY "${T_BOARDLIB}")
  # Every run starts with an empty configuration directory.
  add_test(NAME ${name}
    COMMAND sh -c "rm -rf \"$ZIRVO_TEST_HOME/config\" && exec \"$0\" \"$@\"" $<TARGET_FILE:${name}>)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(home ${CMAKE_BINARY_DIR}/tests/home/${name})
  file(MAKE_DIRECTORY ${home}/run)
  file(CHMOD ${home}/run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${home}/config;XDG_RUNTIME_DIR=${home}/run;ZIRVO_TEST_HOME=${home}"
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}")
endfunction()

# zirvo_uses_vboard(TARGET): the target starts zirvo-vboard (tests/common/vboardprocess.h)
# on a port of tests/common/loopbackport.h.
function(zirvo_uses_vboard target)
  target_link_libraries(${target} PRIVATE zirvo_vboard_process)
  add_dependencies(${target} zirvo-vboard)
endfunction()

# One static library per subsystem folder under src/. Sources are picked up from the folder so a
# new file needs no CMake edit; DEPENDS names the lower subsystems it may use.
function(qo_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    # A subsystem whose folder holds headers only so far.
    add_library(qo_${name} INTERFACE)
    target_include_directories(qo_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(qo_${name} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(qo_${name} STATIC ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(qo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qo_${name} PUBLIC ${ARG_DEPENDS})
  qo_warnings(qo_${name})
endfunction()

# One GoogleTest executable per subsystem, registered with CTest.
function(qo_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Test data is found from the source tree, wherever ctest or the test program runs.
  target_compile_definitions(test_${name} PRIVATE QO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  qo_warnings(test_${name})
  gtest_discover_tests(test_${name} TEST_PREFIX "${name}." DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

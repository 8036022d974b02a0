# tamberly_library(NAME DEPS...): the static library of one top directory, built from
# every .cpp file in it. Includes are written from the repository root
# ("support/routines_Strings.h") or, for the platform, from platform/ ("rtl/format.h").
function(tamberly_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# tamberly_tests(LABEL DEPS...): one GoogleTest program from every .cpp file of the
# current tests/ directory; every test is registered with CTest under LABEL.
function(tamberly_tests label)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(target test_${label})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE testcommon ${ARGN} GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT TAMBERLY_HEADLESS=1)
endfunction()

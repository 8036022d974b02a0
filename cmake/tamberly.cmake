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

# tamberly_resources(TARGET NAME=FILE ...): compiles the files into TARGET as named
# resources (type BITMAP for .bmp files, RCDATA otherwise) and generates
# RegisterProgramResources() (vcl/resources.h), which the program's main calls first.
# tamberly_library_resources(TARGET FUNCTION NAME=FILE ...) does the same for a library
# whose module registers its own resources by calling FUNCTION.
set(TAMBERLY_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_resources.cmake)
function(tamberly_library_resources target function)
  tamberly_embed(${target} ${function} ${ARGN})
endfunction()
function(tamberly_resources target)
  tamberly_embed(${target} RegisterProgramResources ${ARGN})
endfunction()
function(tamberly_embed target function)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  set(specs "")
  set(files "")
  foreach(pair IN LISTS ARGN)
    string(FIND "${pair}" "=" eq)
    string(SUBSTRING "${pair}" 0 ${eq} name)
    math(EXPR start "${eq} + 1")
    string(SUBSTRING "${pair}" ${start} -1 file)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${file})
    list(APPEND specs "${name}=${file}")
  endforeach()
  string(REPLACE ";" "|" specs "${specs}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DRESOURCES=${specs} -DFUNCTION=${function}
            -P ${TAMBERLY_EMBED_SCRIPT}
    DEPENDS ${files} ${TAMBERLY_EMBED_SCRIPT} VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

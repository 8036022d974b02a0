# tamberly_library(NAME [SYSTEM] DEPS...): the static library of one top directory,
# built from every .cpp file in it. Includes are written from the repository root
# ("support/routines_Strings.h") or, for the platform, from platform/ ("rtl/format.h").
# Each library has a size copy (tamberly_size_copy), built when a size copy of a
# program needs it. A SYSTEM library (the run-time library and the stand-in for
# Windows) has for its size copy the machine's system library (see below).
function(tamberly_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SYSTEM" "" "")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
  if(arg_SYSTEM)
    tamberly_size_copy(${name} ${TAMBERLY_SYSTEM_LIBRARY})
  else()
    tamberly_size_copy(${name})
  endif()
endfunction()

# tamberly_size_copy(TARGET [COPY]): a copy of the library or program built for size
# without debug information, whatever the build type, named COPY (TARGET_size when
# not given): the same sources compiled with TAMBERLY_SIZE_COMPILE_OPTIONS over the
# size copies of the libraries TARGET links, a program linked without unused sections
# and libraries and stripped, as size/TARGET in TARGET's build directory. The programs
# a distribution carries have one: the toolkit's (which `machine init` installs) and
# the installation programs. A copy is never instrumented by the sanitizers, which the
# tree's own programs are: the sample's distribution built in a sanitizer tree fits the
# same floppies. The copy is made when the current directory has been read, so that it
# takes what the directory adds to TARGET after this call (resources, libraries).
# A COPY of TAMBERLY_SYSTEM_LIBRARY adds TARGET's sources to that one shared library,
# with its symbols exported, which every size copy of a program links in place of
# static copies of the run-time library and the stand-in for Windows. It stands where
# Windows' own libraries stand for a Windows program: on the host, beside the
# programs, not in each of them, so that a distribution carries its programs without
# the platform. A program finds it at the build tree's path (its run path), so the
# programs copied into a machine run with the tree's current library.
# Link-time optimisation lets the linker drop and merge across the libraries, and
# packed relative relocations keep the position-independent program's table of
# pointers to fix up small (without them, a seventh of a copy's size). The program is
# optimised as one partition, so that no function is cloned into several, and with
# -Oz where the compiler has it; calls into the shared libraries go through the GOT,
# without a PLT.
set(TAMBERLY_SIZE_COMPILE_OPTIONS -Os -g0 -ffunction-sections -fdata-sections -fno-plt -fvisibility=hidden
    -fvisibility-inlines-hidden -fno-sanitize=all)
set(TAMBERLY_SIZE_LINK_OPTIONS -Os -Wl,-z,pack-relative-relocs -Wl,--gc-sections -Wl,--as-needed -s -fno-sanitize=all)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TAMBERLY_SIZE_COMPILE_OPTIONS -flto=auto)
  list(APPEND TAMBERLY_SIZE_LINK_OPTIONS -flto=auto -flto-partition=one)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    list(TRANSFORM TAMBERLY_SIZE_COMPILE_OPTIONS REPLACE "^-Os$" "-Oz")
  endif()
endif()
set(TAMBERLY_SYSTEM_LIBRARY tamberly_system)
function(tamberly_size_copy target)
  set(copy ${target}_size)
  if(ARGC GREATER 1)
    set(copy ${ARGV1})
  endif()
  set_property(TARGET ${target} PROPERTY TAMBERLY_SIZE_COPY ${copy})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL tamberly_make_size_copy [[${target}]])")
endfunction()
function(tamberly_make_size_copy target)
  get_target_property(copy ${target} TAMBERLY_SIZE_COPY)
  get_target_property(sources ${target} SOURCES)
  get_target_property(type ${target} TYPE)
  set(options ${TAMBERLY_SIZE_COMPILE_OPTIONS})
  set(scope PUBLIC)  # of the libraries the copy links
  if(copy STREQUAL TAMBERLY_SYSTEM_LIBRARY)
    list(REMOVE_ITEM options -fvisibility=hidden -fvisibility-inlines-hidden)
    list(APPEND options -fno-semantic-interposition)
    set(scope PRIVATE)
    if(NOT TARGET ${copy})
      add_library(${copy} SHARED EXCLUDE_FROM_ALL)
      target_link_options(${copy} PRIVATE ${TAMBERLY_SIZE_LINK_OPTIONS})
    endif()
    target_sources(${copy} PRIVATE ${sources})
  elseif(type STREQUAL "STATIC_LIBRARY")
    add_library(${copy} STATIC EXCLUDE_FROM_ALL ${sources})
  else()
    add_executable(${copy} ${sources})
    set_target_properties(${copy} PROPERTIES OUTPUT_NAME ${target}
                                             RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/size)
    target_link_options(${copy} PRIVATE ${TAMBERLY_SIZE_LINK_OPTIONS})
  endif()
  if(type STREQUAL "STATIC_LIBRARY")
    get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    target_include_directories(${copy} PUBLIC ${includes})
  endif()
  get_target_property(includes ${target} INCLUDE_DIRECTORIES)
  if(includes)
    target_include_directories(${copy} PRIVATE ${includes})
  endif()
  target_compile_options(${copy} PRIVATE ${options})
  get_target_property(libraries ${target} LINK_LIBRARIES)
  foreach(library IN LISTS libraries)
    if(TARGET ${library})
      get_target_property(size ${library} TAMBERLY_SIZE_COPY)
      if(size)
        set(library ${size})
      endif()
    endif()
    if(NOT library STREQUAL copy)  # win's rtl: the same library
      target_link_libraries(${copy} ${scope} ${library})
    endif()
  endforeach()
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

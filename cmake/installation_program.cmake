# tamberly_installation_program(NAME DEFINITION file [LICENCE file] [CODE_PAGE n]):
# the installation program NAME for a product: KelboProj's entry with the definition
# compiled in as its main form, and its size copy NAME_size (size/NAME), the one a
# distribution carries. With LICENCE, the text file (UTF-8) becomes the
# LicenseAgreement of the definition's TLicenseDlg object, converted to the code page
# (1252 unless CODE_PAGE says otherwise) and written with #nnn codes by the build.
# The build reads the definition once as the program will (definition_check), so that
# a definition the program could not load fails the build naming the file and line.
set(TAMBERLY_INSTALLATION_ENTRY ${CMAKE_CURRENT_LIST_DIR}/../wizard/program/KelboProj.cpp)
function(tamberly_installation_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DEFINITION;LICENCE;CODE_PAGE" "")
  if(NOT arg_DEFINITION OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tamberly_installation_program(${name} DEFINITION file [LICENCE file] [CODE_PAGE n])")
  endif()
  get_filename_component(definition "${arg_DEFINITION}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(makers_file ${definition})
  if(arg_LICENCE)
    if(NOT arg_CODE_PAGE)
      set(arg_CODE_PAGE 1252)
    endif()
    get_filename_component(licence "${arg_LICENCE}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(built ${CMAKE_CURRENT_BINARY_DIR}/${name}_definition.dfm)
    add_custom_command(OUTPUT ${built}
      COMMAND definition_text --code-page ${arg_CODE_PAGE} --licence ${licence} ${definition} ${built}
      DEPENDS definition_text ${licence} ${definition}
      COMMENT "Putting ${arg_LICENCE} into the definition of ${name}" VERBATIM)
    set(definition ${built})
  endif()
  set(checked ${CMAKE_CURRENT_BINARY_DIR}/${name}_definition.checked)
  add_custom_command(OUTPUT ${checked}
    COMMAND ${CMAKE_COMMAND} -E env TAMBERLY_HEADLESS=1 TAMBERLY_MACHINE=${CMAKE_CURRENT_BINARY_DIR}/${name}_check_machine
            $<TARGET_FILE:definition_check> ${definition} ${makers_file}
    COMMAND ${CMAKE_COMMAND} -E touch ${checked}
    DEPENDS definition_check ${definition}
    COMMENT "Checking the definition of ${name}" VERBATIM)
  add_executable(${name} ${TAMBERLY_INSTALLATION_ENTRY} ${checked})
  target_link_libraries(${name} PRIVATE wizard inet)
  tamberly_resources(${name} TINSTALATOR=${definition})
  tamberly_size_copy(${name})
endfunction()

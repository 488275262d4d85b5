# The setup program's constant identity and the product's facts, written once
# in common/product.json, read here before project() into these variables for
# the whole build:
#
#   product_name         SLM_PRODUCT_NAME         the program's name (window
#                                                 caption of its message boxes,
#                                                 manifest, version block)
#   package_description  SLM_PACKAGE_DESCRIPTION  the version block's description
#   version              SLM_SETUP_VERSION        the program's own version,
#                                                 three numbers (not the inner
#                                                 installer's, SLM_PRODUCT_VERSION)
#   identifier           SLM_IDENTIFIER           the manifest's identity and the
#                                                 web view's profile folder
#   company_name         SLM_COMPANY_NAME         the version block's company
#   product_folder_name  SLM_PRODUCT_FOLDER_NAME  the product's folder under
#                                                 Program Files, and the name
#                                                 of its uninstall key
#   launch_executables   SLM_LAUNCH_EXECUTABLES   the product's executables, in
#                                                 the order PLAY looks for them
#                                                 in the install folder (a list;
#                                                 the first is also taken when
#                                                 none exists)
#
# project() takes its version from here, common/CMakeLists.txt writes the C++
# header common/product.h from it, installer/CMakeLists.txt the product's facts
# (slm_product_facts_header), shell/win32/CMakeLists.txt the resources, and
# tools/sign reads the file itself for the signature's description.
#
# `cmake -DSLM_PRODUCT_FILE=FILE -P cmake/Product.cmake` checks another file
# the same way (the build's refusals are tested so).
if(NOT SLM_PRODUCT_FILE)
  set(SLM_PRODUCT_FILE ${CMAKE_SOURCE_DIR}/common/product.json)
endif()
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SLM_PRODUCT_FILE})
endif()
file(READ ${SLM_PRODUCT_FILE} _slm_product)

# Every value is a string that a C++ string literal, the resource script and
# the manifest's XML all take as it is.
foreach(_slm_entry
    "product_name;SLM_PRODUCT_NAME" "package_description;SLM_PACKAGE_DESCRIPTION"
    "version;SLM_SETUP_VERSION" "identifier;SLM_IDENTIFIER" "company_name;SLM_COMPANY_NAME")
  list(GET _slm_entry 0 _slm_key)
  list(GET _slm_entry 1 _slm_variable)
  string(JSON _slm_type ERROR_VARIABLE _slm_error TYPE "${_slm_product}" ${_slm_key})
  if(_slm_error OR NOT _slm_type STREQUAL "STRING")
    message(FATAL_ERROR "${SLM_PRODUCT_FILE}: no string \"${_slm_key}\"")
  endif()
  string(JSON ${_slm_variable} GET "${_slm_product}" ${_slm_key})
  if(NOT ${_slm_variable} MATCHES "^[^\"\\\\<>&]+$")
    message(FATAL_ERROR
      "${SLM_PRODUCT_FILE}: \"${_slm_key}\" must be a non-empty text without \" \\ < > &")
  endif()
endforeach()
if(NOT SLM_SETUP_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "${SLM_PRODUCT_FILE}: \"version\" must be three numbers, as 0.1.0")
endif()

# A file name that Windows keeps as written and that a path, a registry key
# name and a C++ string literal all take as it is: no control character, none
# of < > : " / \ | ? * (nor ; , which would split a CMake list), not ending
# in a dot or a space (so neither . nor ..), at most 255 characters.
function(_slm_check_file_name key name)
  string(LENGTH "${name}" length)
  string(ASCII 1 first_control)
  string(ASCII 31 last_control)
  if(NOT name MATCHES "^[^${first_control}-${last_control}<>:\"/\\|?*;]+$" OR name MATCHES "[. ]$"
     OR length GREATER 255)
    message(FATAL_ERROR "${SLM_PRODUCT_FILE}: \"${key}\" must be a file name: not empty, at most "
      "255 characters, none of < > : \" / \\ | ? * ; or a control character, not ending in . or a space")
  endif()
endfunction()

string(JSON _slm_type ERROR_VARIABLE _slm_error TYPE "${_slm_product}" product_folder_name)
if(_slm_error OR NOT _slm_type STREQUAL "STRING")
  message(FATAL_ERROR "${SLM_PRODUCT_FILE}: no string \"product_folder_name\"")
endif()
string(JSON SLM_PRODUCT_FOLDER_NAME GET "${_slm_product}" product_folder_name)
_slm_check_file_name(product_folder_name "${SLM_PRODUCT_FOLDER_NAME}")

string(JSON _slm_type ERROR_VARIABLE _slm_error TYPE "${_slm_product}" launch_executables)
if(_slm_error OR NOT _slm_type STREQUAL "ARRAY")
  message(FATAL_ERROR "${SLM_PRODUCT_FILE}: no list \"launch_executables\"")
endif()
string(JSON _slm_count LENGTH "${_slm_product}" launch_executables)
if(_slm_count EQUAL 0)
  message(FATAL_ERROR "${SLM_PRODUCT_FILE}: \"launch_executables\" must name at least one file")
endif()
set(SLM_LAUNCH_EXECUTABLES "")
math(EXPR _slm_last "${_slm_count} - 1")
foreach(_slm_index RANGE ${_slm_last})
  string(JSON _slm_type TYPE "${_slm_product}" launch_executables ${_slm_index})
  if(NOT _slm_type STREQUAL "STRING")
    message(FATAL_ERROR "${SLM_PRODUCT_FILE}: \"launch_executables\" must hold texts only")
  endif()
  string(JSON _slm_name GET "${_slm_product}" launch_executables ${_slm_index})
  _slm_check_file_name(launch_executables "${_slm_name}")
  list(APPEND SLM_LAUNCH_EXECUTABLES "${_slm_name}")
endforeach()

# slm_product_facts_header(<file> <folder name> <executable>...)
# Writes the C++ header of the product's facts (installer/product_facts.h).
function(slm_product_facts_header file folder_name)
  list(LENGTH ARGN count)
  list(TRANSFORM ARGN PREPEND "\"")
  list(TRANSFORM ARGN APPEND "\"")
  list(JOIN ARGN ", " executables)
  file(CONFIGURE OUTPUT ${file} CONTENT
"#pragma once
// Generated from common/product.json (cmake/Product.cmake); do not edit.

#include <array>
#include <string_view>

namespace slm {

// The product's folder under Program Files, and the name of its uninstall key.
inline constexpr std::string_view kProductFolderName = \"@folder_name@\";

// The product's executable, in the order `launch_and_exit` looks for it; the
// first is also taken when none exists.
inline constexpr std::array<std::string_view, @count@> kLaunchCandidates = {@executables@};

}  // namespace slm
" @ONLY)
endfunction()

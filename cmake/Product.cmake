# The setup program's constant identity, written once in common/product.json,
# read here before project() into these variables for the whole build:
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
#
# project() takes its version from here, common/CMakeLists.txt writes the C++
# header common/product.h from it, shell/win32/CMakeLists.txt the resources,
# and tools/sign reads the file itself for the signature's description.
set(SLM_PRODUCT_FILE ${CMAKE_SOURCE_DIR}/common/product.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SLM_PRODUCT_FILE})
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

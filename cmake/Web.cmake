# The web build's settings. The font converter and the table generator are
# native tools, so this configuration takes their output from the native
# build named by VORD_NATIVE_BUILD_DIR (`make web` builds that first).

set(VORD_NATIVE_BUILD_DIR "${CMAKE_SOURCE_DIR}/build" CACHE PATH
  "The native build whose generated font source and tables the web build uses")
set(VORD_FONT_SOURCE "${VORD_NATIVE_BUILD_DIR}/generated/font_8x16.cpp")
set(VORD_DATA_DIR "${VORD_NATIVE_BUILD_DIR}/ZARNO")
set(VORD_TABLE_FILES
  "${VORD_DATA_DIR}/CAPTRARY.DAT" "${VORD_DATA_DIR}/1RESARY.DAT"
  "${VORD_DATA_DIR}/5RESARY.DAT" "${VORD_DATA_DIR}/10RESARY.DAT")
foreach(made IN LISTS VORD_FONT_SOURCE VORD_TABLE_FILES)
  if(NOT EXISTS "${made}")
    message(FATAL_ERROR "${made} is missing: build the native configuration first "
      "(cmake --preset default && cmake --build --preset default), or run make web")
  endif()
endforeach()
# The targets the layers depend on in the native build; here the files exist.
add_custom_target(vord_font)
add_custom_target(vord_tables)

# libc++ 13 lacks std::bit_cast and the floating-point to_chars/from_chars;
# every source of this build sees the stand-ins first.
target_compile_options(vord_options INTERFACE
  "SHELL:-include ${CMAKE_SOURCE_DIR}/src/hosts/web/libcxx_compat.h" -fexceptions)
target_link_options(vord_options INTERFACE -fexceptions)

# Where the page's files go: build-web/web/.
set(VORD_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/web")

find_program(VORD_NODE node REQUIRED)

# The web page: the canvas host, the program (vord.js and vord.wasm), the
# tables packed for the page's virtual file system (vord.data), and the page
# itself, all in build-web/web/.

vord_layer(vord_web hosts/web
  SOURCES
    web_host.cpp
  HEADERS
    libcxx_compat.h
    web_host.h
)
target_link_libraries(vord_web PUBLIC vord_pc vord_web_keys)

set(VORD_WEB_PAGE_FILES
  "${CMAKE_CURRENT_LIST_DIR}/page/index.html"
  "${CMAKE_CURRENT_LIST_DIR}/page/vord_page.js")
# The page's icon is the desktop entry's (so no request for favicon.ico).
set(VORD_WEB_ICON "${CMAKE_SOURCE_DIR}/packaging/vord.svg")
set(VORD_WEB_ICON ${VORD_WEB_ICON} PARENT_SCOPE)
# The tests serve these pages around programs of their own.
set(VORD_WEB_PAGE_FILES ${VORD_WEB_PAGE_FILES} PARENT_SCOPE)

add_executable(vord-web ${CMAKE_CURRENT_SOURCE_DIR}/main_web.cpp)
target_link_libraries(vord-web PRIVATE vord_control vord_web)
set_target_properties(vord-web PROPERTIES
  OUTPUT_NAME vord SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${VORD_WEB_PAGE_DIR}")
target_link_options(vord-web PRIVATE
  # The program's blocking waits become waits for the browser's events.
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
  "SHELL:--preload-file ${VORD_DATA_DIR}@/ZARNO")
set_property(TARGET vord-web APPEND PROPERTY LINK_DEPENDS ${VORD_TABLE_FILES})

set(copied_page_files "")
foreach(source IN LISTS VORD_WEB_PAGE_FILES)
  get_filename_component(name "${source}" NAME)
  add_custom_command(
    OUTPUT "${VORD_WEB_PAGE_DIR}/${name}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${VORD_WEB_PAGE_DIR}/${name}"
    DEPENDS "${source}")
  list(APPEND copied_page_files "${VORD_WEB_PAGE_DIR}/${name}")
endforeach()
add_custom_command(
  OUTPUT "${VORD_WEB_PAGE_DIR}/favicon.svg"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${VORD_WEB_ICON}" "${VORD_WEB_PAGE_DIR}/favicon.svg"
  DEPENDS "${VORD_WEB_ICON}")
list(APPEND copied_page_files "${VORD_WEB_PAGE_DIR}/favicon.svg")
add_custom_target(vord_web_page ALL DEPENDS ${copied_page_files})
add_dependencies(vord-web vord_web_page)

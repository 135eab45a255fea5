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
  "${CMAKE_CURRENT_LIST_DIR}/page/vord_page.js"
  "${CMAKE_CURRENT_LIST_DIR}/page/workbench.css"
  "${CMAKE_CURRENT_LIST_DIR}/page/workbench.js"
  "${CMAKE_CURRENT_LIST_DIR}/page/workbench_worker.js")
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
add_custom_target(vord_web_page ALL DEPENDS ${copied_page_files})
add_dependencies(vord-web vord_web_page)

# The workbench beside the PC screen: its own module (vord_workbench.js and
# .wasm) with the form's rules, the design engine and vord-batch's JSON.
# nlohmann's JSON is header-only: its folder alone is put on the path.
set(json_include "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${json_include}")
file(CREATE_LINK /usr/include/nlohmann "${json_include}/nlohmann" SYMBOLIC)
vord_layer(vord_web_batch batch
  SOURCES
    batch_design.cpp
    batch_json.cpp
    batch_line.cpp
  HEADERS
    batch_design.h
    batch_json.h
    batch_line.h
    record_fields.h
)
target_include_directories(vord_web_batch SYSTEM PUBLIC "${json_include}")
target_link_libraries(vord_web_batch PUBLIC vord_entry vord_design vord_present vord_values)
vord_layer(vord_web_workbench workbench
  SOURCES
    workbench_api.cpp
  HEADERS
    workbench_api.h
)
target_link_libraries(vord_web_workbench PUBLIC vord_web_batch)

add_executable(vord-workbench ${CMAKE_CURRENT_SOURCE_DIR}/main_workbench.cpp)
target_link_libraries(vord-workbench PRIVATE vord_web_workbench)
set_target_properties(vord-workbench PROPERTIES
  OUTPUT_NAME vord_workbench SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${VORD_WEB_PAGE_DIR}")
target_link_options(vord-workbench PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=VordWorkbench -sENVIRONMENT=web,worker,node
  -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=ccall,cwrap
  "SHELL:--embed-file ${VORD_DATA_DIR}@/ZARNO")
set_property(TARGET vord-workbench APPEND PROPERTY LINK_DEPENDS ${VORD_TABLE_FILES})
add_dependencies(vord-workbench vord_web_page)

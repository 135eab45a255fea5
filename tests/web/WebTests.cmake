# The web build's tests: unit suites compiled with em++ and run under node,
# and the page end to end in headless Chromium.
#
# Debian ships GoogleTest as source (/usr/src/googletest) beside its native
# libraries, so the web build compiles it with em++: the very same test
# sources then run unchanged on both builds, and a suite that passes here
# gives exactly the native results.

set(VORD_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest's sources")
add_library(vord_web_gtest STATIC
  "${VORD_GTEST_SOURCE_DIR}/googletest/src/gtest-all.cc"
  "${VORD_GTEST_SOURCE_DIR}/googlemock/src/gmock-all.cc"
  "${VORD_GTEST_SOURCE_DIR}/googletest/src/gtest_main.cc")
target_include_directories(vord_web_gtest SYSTEM PUBLIC
  "${VORD_GTEST_SOURCE_DIR}/googletest/include" "${VORD_GTEST_SOURCE_DIR}/googlemock/include")
target_include_directories(vord_web_gtest PRIVATE
  "${VORD_GTEST_SOURCE_DIR}/googletest" "${VORD_GTEST_SOURCE_DIR}/googlemock")
target_compile_options(vord_web_gtest PRIVATE -fexceptions)
target_compile_options(vord_web_gtest PUBLIC -fexceptions)
target_link_options(vord_web_gtest PUBLIC -fexceptions)

add_library(vord_test_support INTERFACE)
target_include_directories(vord_test_support INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(vord_test_support INTERFACE
  VORD_TEST_DATA_FOLDER="${VORD_DATA_DIR}"
  VORD_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

# suite -> its test sources and the libraries they test. The number forms,
# text to number and the table reader (with the roundings and the start-up
# check that read through it); then the design engine, the form and the
# result screen, and the main loop on the scripted host, so that every
# computed value and every screen is the native build's.
set(vord_web_suites numbers tables engine screens)
set(vord_web_numbers_sources
  pc/text_to_number_test.cpp present/number_text_test.cpp)
set(vord_web_numbers_libs vord_pc vord_present)
set(vord_web_tables_sources
  values/standard_value_table_test.cpp values/table_check_test.cpp
  values/nearest_standard_value_test.cpp values/rounding_test.cpp)
set(vord_web_tables_libs vord_values)
set(vord_web_engine_sources
  design/centring_test.cpp design/choose_transistor_test.cpp design/design_case_test.cpp
  design/swamp_emitter_test.cpp design/worked_example_test.cpp)
set(vord_web_engine_libs vord_design)
set(vord_web_screens_sources
  entry/form_screen_test.cpp entry/parameter_form_test.cpp entry/prompt_table_test.cpp
  entry/single_value_test.cpp entry/validation_rules_test.cpp
  present/panel_lines_test.cpp present/results_panel_test.cpp present/schematic_test.cpp
  control/main_loop_test.cpp control/title_screen_test.cpp)
set(vord_web_screens_libs vord_control vord_scripted)

foreach(suite IN LISTS vord_web_suites)
  list(TRANSFORM vord_web_${suite}_sources PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  add_executable(vord_web_${suite}_tests ${vord_web_${suite}_sources})
  target_link_libraries(vord_web_${suite}_tests PRIVATE ${vord_web_${suite}_libs}
    vord_test_support vord_options vord_web_gtest)
  # node's own file system, so the suites read the tables and fixtures in place.
  target_link_options(vord_web_${suite}_tests PRIVATE
    -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node)
  add_test(NAME web.unit.${suite}
    COMMAND ${VORD_NODE} --no-experimental-fetch $<TARGET_FILE:vord_web_${suite}_tests>
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(web.unit.${suite} PROPERTIES LABELS "web;unit" TIMEOUT 300)
endforeach()

# The monkey's short run, in wasm under node: random key sessions through the
# whole program on the scripted host (its draws come from this build's
# standard library, so they are other sessions than the native run's).
add_executable(vord_web_monkey ${CMAKE_CURRENT_SOURCE_DIR}/monkey/monkey.cpp)
target_link_libraries(vord_web_monkey PRIVATE vord_control vord_scripted vord_test_support vord_options)
target_link_options(vord_web_monkey PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node)
add_test(NAME web.monkey.short
  COMMAND ${VORD_NODE} --no-experimental-fetch $<TARGET_FILE:vord_web_monkey> --sessions 300 --seed 1)
set_tests_properties(web.monkey.short PROPERTIES LABELS "web;monkey" TIMEOUT 600)

# The same number forms as the native build, value for value.
add_executable(vord_web_number_forms_dump ${CMAKE_CURRENT_SOURCE_DIR}/web/number_forms_dump.cpp)
target_link_libraries(vord_web_number_forms_dump PRIVATE vord_present vord_pc vord_options)
target_link_options(vord_web_number_forms_dump PRIVATE -sENVIRONMENT=node)
add_test(NAME web.unit.number_forms_as_native
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/web/number_forms_test.sh
    ${VORD_NATIVE_BUILD_DIR}/tests/vord_number_forms_dump
    $<TARGET_FILE:vord_web_number_forms_dump> ${VORD_NODE})
set_tests_properties(web.unit.number_forms_as_native PROPERTIES LABELS "web;unit" TIMEOUT 300)

# The page end to end in headless Chromium, against the scripted host's
# pictures from the native build. Debian's python3 (where python3-selenium
# lives), whatever python3 comes first on the PATH.
find_program(VORD_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_test(NAME web.e2e.page
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/page_test.py
    ${VORD_WEB_PAGE_DIR} ${VORD_NATIVE_BUILD_DIR})
set_tests_properties(web.e2e.page PROPERTIES LABELS "web;e2e" TIMEOUT 300)
add_test(NAME web.e2e.page_monkey
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/page_monkey_test.py
    ${VORD_WEB_PAGE_DIR} 3000 1)
set_tests_properties(web.e2e.page_monkey PROPERTIES LABELS "web;e2e" TIMEOUT 300)

# A program that polls for a key in a loop, on the web page.
set(poll_page "${CMAKE_CURRENT_BINARY_DIR}/poll_page")
add_executable(vord_web_poll_probe ${CMAKE_CURRENT_SOURCE_DIR}/web/poll_probe.cpp)
target_link_libraries(vord_web_poll_probe PRIVATE vord_web vord_options)
set_target_properties(vord_web_poll_probe PROPERTIES
  OUTPUT_NAME vord SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${poll_page}")
target_link_options(vord_web_poll_probe PRIVATE -sASYNCIFY -sENVIRONMENT=web)
add_custom_command(TARGET vord_web_poll_probe POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VORD_WEB_PAGE_FILES} "${poll_page}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VORD_WEB_ICON} "${poll_page}/favicon.svg")
add_test(NAME web.e2e.poll
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/poll_test.py "${poll_page}")
set_tests_properties(web.e2e.poll PROPERTIES LABELS "web;e2e" TIMEOUT 60)

# The workbench: every figure it shows, by its key, against vord-batch's JSON.
add_test(NAME web.e2e.workbench
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/workbench_test.py
    ${VORD_WEB_PAGE_DIR} ${VORD_NATIVE_BUILD_DIR})
set_tests_properties(web.e2e.workbench PROPERTIES LABELS "web;e2e" TIMEOUT 300)

# The workbench's bench files against vord-batch --export-dir's, and its
# report pages against vord-report's.
add_test(NAME web.e2e.workbench_downloads
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/workbench_downloads_test.py
    ${VORD_WEB_PAGE_DIR} ${VORD_NATIVE_BUILD_DIR})
set_tests_properties(web.e2e.workbench_downloads PROPERTIES LABELS "web;e2e" TIMEOUT 300)

# The workbench's further fields (gain=, rs=, ...) against vord-batch's JSON
# and its messages.
add_test(NAME web.e2e.workbench_fields
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/workbench_fields_test.py
    ${VORD_WEB_PAGE_DIR} ${VORD_NATIVE_BUILD_DIR})
set_tests_properties(web.e2e.workbench_fields PROPERTIES LABELS "web;e2e" TIMEOUT 300)

# A sound design of two stages: the chain drawn as vord-report's page draws
# it, with every stage's values.
add_test(NAME web.e2e.workbench_stages
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/workbench_stages_test.py
    ${VORD_WEB_PAGE_DIR} ${VORD_NATIVE_BUILD_DIR})
set_tests_properties(web.e2e.workbench_stages PROPERTIES LABELS "web;e2e" TIMEOUT 300)

# The simulation's time limit: a worker that does not answer is ended, the
# user is told, and the next edit simulates again.
add_test(NAME web.e2e.workbench_limit
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/workbench_limit_test.py
    ${VORD_WEB_PAGE_DIR} ${VORD_NATIVE_BUILD_DIR})
set_tests_properties(web.e2e.workbench_limit PROPERTIES LABELS "web;e2e" TIMEOUT 300)

# The workbench light, dark and printed (the media emulated by Chromium).
add_test(NAME web.e2e.workbench_media
  COMMAND ${VORD_SYSTEM_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/web/workbench_media_test.py
    ${VORD_WEB_PAGE_DIR})
set_tests_properties(web.e2e.workbench_media PROPERTIES LABELS "web;e2e" TIMEOUT 300)

# The end-to-end scenarios: the real kavorind against the local service, in a desktop of their
# own (Xvfb, a session bus, the accessibility bus), driven through its accessibility tree with
# real input events and judged by the screen's pixels. One CTest entry a scenario.
find_program(KAVORIND_XVFB Xvfb)
set(_e2e_python /usr/bin/python3)
if(KAVORIND_XVFB AND EXISTS ${_e2e_python} AND EXISTS /usr/libexec/at-spi-bus-launcher)
    file(GLOB _e2e_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/scenarios/*.py)
    foreach(_scenario IN LISTS _e2e_scenarios)
        get_filename_component(_name ${_scenario} NAME_WE)
        add_test(NAME e2e_${_name}
                 COMMAND ${_e2e_python} ${CMAKE_CURRENT_LIST_DIR}/run.py
                         --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/e2e ${_scenario})
        set_tests_properties(e2e_${_name} PROPERTIES
            TIMEOUT 300 LABELS e2e
            ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/lsan.supp")
    endforeach()
else()
    message(WARNING "The end-to-end tests need Xvfb, /usr/bin/python3 and at-spi2-core")
endif()

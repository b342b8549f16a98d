# One program per data folder, as a user meets it: real processes of the host program on one data
# folder, talking to the local service of the test.
kavorind_add_test(integration_single_instance_process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/single_instance_process_test.cpp
    ENV "KAVORIND_HOST_EXE=$<TARGET_FILE:kavorind>"
    LABELS integration
    TIMEOUT 300)
add_dependencies(integration_single_instance_process kavorind)

# The same under X (xvfb-run), for the window a start that cannot reach the running program shows
# (found and closed with xdotool). As in the other tests on X, leaks are not looked for: the GL
# driver's own are reported under a module that is gone by then, which no suppression can name.
add_test(NAME integration_single_instance_process_x11
    COMMAND xvfb-run -a -s "-screen 0 1920x1080x24"
            $<TARGET_FILE:integration_single_instance_process> unreachableOwnerIsToldInAWindow)
set_tests_properties(integration_single_instance_process_x11 PROPERTIES
    TIMEOUT 240
    ENVIRONMENT "${KAVORIND_TEST_ENV};KAVORIND_HOST_EXE=$<TARGET_FILE:kavorind>;KAVORIND_TEST_X11=1;ASAN_OPTIONS=detect_leaks=0"
    LABELS integration)

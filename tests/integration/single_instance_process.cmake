# One program per data folder, as a user meets it: real processes of the host program on one data
# folder, talking to the local service of the test.
kavorind_add_test(integration_single_instance_process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/single_instance_process_test.cpp
    ENV "KAVORIND_HOST_EXE=$<TARGET_FILE:kavorind>"
    LABELS integration
    TIMEOUT 300)
add_dependencies(integration_single_instance_process kavorind)

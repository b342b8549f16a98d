# The host program as a user starts it: a separate process, from any working directory.
kavorind_add_test(integration_host_process
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_process_test.cpp ${CMAKE_SOURCE_DIR}/host/host_window.cpp
    ENV "KAVORIND_HOST_EXE=$<TARGET_FILE:kavorind>"
    LABELS integration
    TIMEOUT 180)
target_include_directories(integration_host_process PRIVATE ${CMAKE_SOURCE_DIR}/host)
add_dependencies(integration_host_process kavorind)

# The secure store against a key service that is there but keeps no key: a fake Secret Service
# (its prompt cancelled or never answered, the keyring refused, its searches failing, or no
# answer at all) on a session bus of the test's own that starts nothing by itself.
add_executable(kavorind_fake_secret_service ${CMAKE_SOURCE_DIR}/tests/support/fake_secret_service.cpp)
target_link_libraries(kavorind_fake_secret_service PRIVATE Qt6::Core Qt6::DBus)
kavorind_add_test(integration_key_service
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_service_test.cpp
    COMMAND_PREFIX dbus-run-session --config-file=${CMAKE_CURRENT_LIST_DIR}/private_session_bus.conf --
    ENV "KAVORIND_FAKE_SECRET_SERVICE=$<TARGET_FILE:kavorind_fake_secret_service>"
    LABELS integration
    TIMEOUT 240)
add_dependencies(integration_key_service kavorind_fake_secret_service)

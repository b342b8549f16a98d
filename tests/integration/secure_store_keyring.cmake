# The secure store's tests once more against a real Secret Service: gnome-keyring-daemon, its
# keyring unlocked, in a D-Bus session and a home of their own that the wrapper starts (the plain
# entry integration_tst_secure_store runs them against the key-file fallback).
target_link_libraries(integration_tst_secure_store PRIVATE qt6keychain)
add_test(NAME integration_tst_secure_store_keyring
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/with_secret_service.sh
            $<TARGET_FILE:integration_tst_secure_store>)
set_tests_properties(integration_tst_secure_store_keyring PROPERTIES
    TIMEOUT 240
    ENVIRONMENT "${KAVORIND_TEST_ENV};KAVORIND_TEST_KEY_SERVICE=os"
    LABELS integration)

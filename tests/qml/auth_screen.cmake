# The sign-in screen's Qt Quick test: a runner of its own, which starts the local service with one
# account, points the application at it and keeps the application's store in a temporary home.
kavorind_add_test(qml_tst_auth_screen
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/auth/auth_screen_test_main.cpp
    LIBS Qt6::QuickTest
    ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/auth/tst_auth_screen.qml
    LABELS qml
    TIMEOUT 180)

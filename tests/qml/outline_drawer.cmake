# The outline drawer's Qt Quick test: a runner of its own, which gives the test a drawer state on
# a fixture regulation (with a recording activity log) and compares its pictures with references.
kavorind_add_test(qml_tst_outline_drawer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/outline/outline_drawer_test_main.cpp
    LIBS Qt6::QuickTest
    ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/outline/tst_outline_drawer.qml
    LABELS qml
    TIMEOUT 180)
# Its pictures of the open drawer, taken under xvfb-run (GL, as a user sees it) and compared with
# the reference pictures in tests/references.
add_test(NAME qml_tst_outline_drawer_screenshots
    COMMAND xvfb-run -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:qml_tst_outline_drawer>
            -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/outline/tst_outline_drawer.qml
            OutlineDrawer::test_screenshots)
set_tests_properties(qml_tst_outline_drawer_screenshots PROPERTIES
    TIMEOUT 180
    ENVIRONMENT "${KAVORIND_TEST_ENV};QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0;KAVORIND_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
    LABELS "qml;screenshots")

# The outline drawer's Qt Quick test: a runner of its own, which gives the test a drawer state on
# a fixture regulation (with a recording activity log) and a folder for screenshots.
kavorind_add_test(qml_tst_outline_drawer
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/outline/outline_drawer_test_main.cpp
    LIBS Qt6::QuickTest
    ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/outline/tst_outline_drawer.qml
    LABELS qml
    TIMEOUT 180)

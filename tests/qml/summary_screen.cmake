# The summary screen's Qt Quick test: a runner of its own, which starts the local service with a
# regulation and gives the test summary states on it.
kavorind_add_test(qml_tst_summary_screen
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/summary/summary_screen_test_main.cpp
    LIBS Qt6::QuickTest
    ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/summary/tst_summary_screen.qml
    LABELS qml
    TIMEOUT 180)

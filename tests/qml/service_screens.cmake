# The Qt Quick tests of the settings and legal screens: a runner of their own, whose holders and
# secure store live in a temporary home.
foreach(_screen settings legal)
    kavorind_add_test(qml_tst_${_screen}_screen
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/service_screens/service_screens_test_main.cpp
        LIBS Qt6::QuickTest
        ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/service_screens/tst_${_screen}_screen.qml
        LABELS qml
        TIMEOUT 180)
endforeach()

# The home screen's drawer and account dialogs as a Qt Quick test: a runner of its own, with the
# application's holders on the local service.
kavorind_add_test(qml_tst_home_dialogs
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/home_dialogs/home_dialogs_test_main.cpp
    LIBS Qt6::QuickTest
    ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/home_dialogs/tst_home_dialogs.qml
    LABELS qml
    TIMEOUT 180)

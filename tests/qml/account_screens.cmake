# The Qt Quick tests of the activity log, support reports and regulation request screens: a
# runner of their own, with the local service behind the application's account holder.
foreach(_screen activity_log reports request)
    kavorind_add_test(qml_tst_${_screen}_screen
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/account/account_screens_test_main.cpp
        LIBS Qt6::QuickTest
        ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/account/tst_${_screen}_screen.qml
        LABELS qml
        TIMEOUT 180)
endforeach()

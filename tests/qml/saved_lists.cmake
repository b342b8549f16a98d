# The bookmark and note lists' Qt Quick tests: a runner of their own, whose secure store (in a
# temporary home) holds a few folders, bookmarks and notes.
foreach(_screen bookmarks annotations)
    kavorind_add_test(qml_tst_${_screen}_screen
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/qml/saved/saved_lists_test_main.cpp
        LIBS Qt6::QuickTest
        ARGS -input ${CMAKE_CURRENT_SOURCE_DIR}/qml/saved/tst_${_screen}_screen.qml
        LABELS qml
        TIMEOUT 180)
endforeach()

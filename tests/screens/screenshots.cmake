# Pictures of the library screens for review, under xvfb-run (GL, so everything renders), saved in
# screenshots/ of the source tree (git-ignored). The test fails when a picture is blank.
kavorind_add_test(screens_screenshots
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/screenshots_test.cpp
    COMMAND_PREFIX xvfb-run -a -s "-screen 0 1920x1080x24"
    ENV "QT_QPA_PLATFORM=xcb" "ASAN_OPTIONS=detect_leaks=0"
        "KAVORIND_SCREENSHOT_DIR=${CMAKE_SOURCE_DIR}/screenshots"
    LABELS screenshots
    TIMEOUT 180)

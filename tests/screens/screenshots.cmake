# Pictures of the library screens, taken under xvfb-run (GL, so everything renders) and compared
# with the reference pictures in tests/references (scripts/refresh-screenshots writes them anew).
# Every picture taken, and on a mismatch its difference picture, goes to screenshots/ of the build.
kavorind_add_test(screens_screenshots
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/screenshots_test.cpp
    COMMAND_PREFIX xvfb-run -a -s "-screen 0 1920x1080x24"
    ENV "QT_QPA_PLATFORM=xcb" "ASAN_OPTIONS=detect_leaks=0"
        "KAVORIND_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
    LABELS screenshots
    TIMEOUT 180)

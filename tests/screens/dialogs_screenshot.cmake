# Pictures of the dialogs, sheets and screens that take the keyboard, light and dark, at 1280 by
# 720 and 800 by 600, taken under xvfb-run (GL, so everything renders) and compared with the
# reference pictures in tests/references. scripts/screenshot-dialogs saves them under screenshots/.
kavorind_add_test(screens_dialogs_screenshot
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_screenshot_test.cpp
    COMMAND_PREFIX xvfb-run -a -s "-screen 0 1920x1080x24"
    ENV "QT_QPA_PLATFORM=xcb" "ASAN_OPTIONS=detect_leaks=0"
        "KAVORIND_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
    LABELS screenshots
    TIMEOUT 240)

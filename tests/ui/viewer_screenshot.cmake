# Pictures of the viewer, taken under xvfb (GL, so everything renders as a user sees it) and
# compared with the reference pictures in tests/references: a regulation with a list,
# superscripts and a formula, in the light and the dark theme. scripts/screenshot-viewer saves
# them under screenshots/.
kavorind_add_test(ui_viewer_screenshot
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/viewer_screenshot_test.cpp
    COMMAND_PREFIX xvfb-run -a -s "-screen 0 1920x1080x24"
    ENV "QT_QPA_PLATFORM=xcb" "KAVORIND_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
        "ASAN_OPTIONS=detect_leaks=0"
        "KAVORIND_API_BASE_URL=http://127.0.0.1:9/api"
    LABELS ui screenshots
    TIMEOUT 180)

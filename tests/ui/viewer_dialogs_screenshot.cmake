# Pictures of the viewer's bookmark-folder and note dialogs, taken under xvfb (GL, so everything
# renders as a user sees it), light and dark, and compared with the reference pictures in
# tests/references. scripts/screenshot-viewer-dialogs saves them under screenshots/.
kavorind_add_test(ui_viewer_dialogs_screenshot
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/viewer_dialogs_screenshot_test.cpp
    COMMAND_PREFIX xvfb-run -a -s "-screen 0 1920x1080x24"
    ENV "QT_QPA_PLATFORM=xcb" "KAVORIND_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots"
        "ASAN_OPTIONS=detect_leaks=0"
        "KAVORIND_API_BASE_URL=http://127.0.0.1:9/api"
    LABELS ui screenshots
    TIMEOUT 180)

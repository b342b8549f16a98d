# The application module's engine interface, driven through its C functions alone on a real X
# display (xvfb-run, GL), as the Windows host drives it.
kavorind_add_test(integration_engine_interface
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_interface_test.cpp
    LIBS X11
    COMMAND_PREFIX xvfb-run -a -s "-screen 0 1920x1080x24"
    ENV "QT_QPA_PLATFORM=xcb" "ASAN_OPTIONS=detect_leaks=0"
    LABELS integration
    TIMEOUT 180)
target_include_directories(integration_engine_interface PRIVATE ${CMAKE_SOURCE_DIR}/host/win32/engine)
target_compile_definitions(integration_engine_interface PRIVATE
    KAVORIND_MODULE_DIR="${CMAKE_BINARY_DIR}/data")

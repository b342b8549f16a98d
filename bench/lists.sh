#!/usr/bin/env bash
# Runs the list benchmark under xvfb with GL, the scene graph's render loop on the main thread
# (a frame's time is then the whole of its work): bench/lists.sh <bench_lists>
set -euo pipefail
exe=$1
shift
QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic QT_QUICK_CONTROLS_STYLE=Material \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"

#!/usr/bin/env bash
# Runs the viewer benchmark under xvfb with GL, the scene graph's render loop on the main thread
# (each frame's time is then the whole of its work): bench/viewer.sh <bench_viewer>. The first
# frame of the 4,000-article regulation is measured in a second process, as a first viewer too,
# and the first frame without warming the viewer before in a third.
set -euo pipefail
exe=$1
shift
run() {
    QT_QPA_PLATFORM=xcb QSG_RENDER_LOOP=basic QT_QUICK_CONTROLS_STYLE=Material \
        xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"
}
run "$@"
run 4000
KAVORIND_BENCH_COLD=1 run 1000

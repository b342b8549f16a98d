#!/usr/bin/env bash
# Runs the start-up benchmark under xvfb with GL; the program it starts draws there as on a
# desktop (its own render loop): bench/startup.sh <bench_startup>
set -euo pipefail
exe=$1
shift
QT_QPA_PLATFORM=xcb QT_QUICK_CONTROLS_STYLE=Material \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$exe" "$@"

#!/usr/bin/env bash
# Runs a command on a virtual X server of its own, so that the suites of windows (CTest
# label gui) run on a machine without a display: one server for the whole command.
#
#   scripts/with-display.sh <command> [arguments...]
set -euo pipefail
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LC_ALL=C.UTF-8
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"

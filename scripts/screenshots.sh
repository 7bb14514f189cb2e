#!/usr/bin/env bash
# Takes the pictures of the program that a reviewer looks at, outside `make test`: on a
# virtual X server, a driver runs the main window on the test camera over stills of a
# fetched face, steps through the dialogs and saves, under build-test/screenshots/,
#   main-window.png      the live view with its overlay and label, and the subject tree
#   device-dialog.png    the device dialog at start-up
#   settings-dialog.png  the settings dialog
#   add-dialog.png       the add-to-watch-list dialog for the tracked subject
#   watch-list.png       the watch-list browser showing the enrolled subject
#
#   scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --screenshots
scripts/fetch-media.sh

if [[ ! -f build-test/build.ninja ]]; then
  cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIGILUX_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
fi
cmake --build build-test -j "${JOBS:-$(nproc)}" --target vigilux_screenshots VidmodScripted

out=build-test/screenshots
rm -rf "$out"
mkdir -p "$out"
# The toolkit keeps some of its allocations to the end: no leak report at exit.
ASAN_OPTIONS=detect_leaks=0 scripts/with-display.sh build-test/bin/vigilux_screenshots "$(pwd)/$out"
ls -l "$out"/*.png

#!/usr/bin/env bash
# Fetches the public media packages that the `media`-labelled tests read into a cache
# folder and checks each file's SHA-256. Nothing fetched is ever committed.
# The list is empty until a test needs real faces or video.
set -euo pipefail
cache="${VIGILUX_MEDIA_DIR:-$(dirname "$0")/../build-media}"
mkdir -p "$cache"

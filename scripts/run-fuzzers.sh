#!/usr/bin/env bash
# Runs every libFuzzer binary in a folder for the given number of seconds, starting
# from its checked-in seed corpus; new inputs go to a scratch corpus beside the build.
#   scripts/run-fuzzers.sh <bin-dir> <seconds> [target-name]
set -euo pipefail
bindir=$1; seconds=$2; only=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
for bin in "$bindir"/fuzz_*; do
  name=${bin##*/fuzz_}
  [[ -n "$only" && "$only" != "$name" ]] && continue
  seeds="$root/tests/fuzz/corpus/$name"
  work="$bindir/../fuzz-corpus/$name"
  mkdir -p "$work"
  echo "== fuzzing $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -print_final_stats=1 "$work" "$seeds"; then
    status=1
  fi
done
exit $status

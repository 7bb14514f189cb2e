#!/usr/bin/env bash
# Runs every libFuzzer binary in a folder for the given number of seconds, starting
# from its checked-in seed corpus; new inputs go to a scratch corpus beside the build,
# and a failing input to fuzz-artifacts/<name>/ there (never into the source tree).
#   scripts/run-fuzzers.sh <bin-dir> <seconds> [target-name]
set -euo pipefail
bindir=$1; seconds=$2; only=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
ran=0
for bin in "$bindir"/fuzz_*; do
  name=${bin##*/fuzz_}
  [[ -n "$only" && "$only" != "$name" ]] && continue
  seeds="$root/tests/fuzz/corpus/$name"
  work="$bindir/../fuzz-corpus/$name"
  artifacts="$bindir/../fuzz-artifacts/$name/"
  mkdir -p "$work" "$artifacts"
  ran=$((ran + 1))
  echo "== fuzzing $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts" "$work" "$seeds"; then
    echo "== $name failed; the input is in $artifacts"
    status=1
  fi
done
if [[ $ran -eq 0 ]]; then
  echo "no fuzz target${only:+ named $only} in $bindir" >&2
  exit 1
fi
exit $status

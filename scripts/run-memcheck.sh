#!/usr/bin/env bash
# Runs every test binary of an optimised, unsanitised build under valgrind memcheck:
# each GoogleTest suite whole, and each fuzz target over its seed corpus. Any error
# valgrind reports (uninitialised bytes reaching a branch or a system call, invalid
# reads or writes, definite leaks) fails the run; each binary's log is kept beside the
# build as memcheck/<binary>.log.
#
#   scripts/run-memcheck.sh <build-dir> [jobs]
set -euo pipefail
build="${1:?usage: run-memcheck.sh <build-dir> [jobs]}"
jobs="${2:-$(nproc)}"
root="$(cd "$(dirname "$0")/.." && pwd)"
logs="$build/memcheck"
mkdir -p "$logs"
rm -f "$logs"/*.log

run_one() {
  local binary="$1" root="$2" logs="$3"
  local name args=()
  name="$(basename "$binary")"
  if [[ "$name" == fuzz_* ]]; then args=("$root/tests/fuzz/corpus/${name#fuzz_}"); fi
  if valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
       --track-origins=yes --suppressions="$root/scripts/valgrind.supp" --log-file="$logs/$name.log" "$binary" "${args[@]}" > "$logs/$name.out" 2>&1; then
    echo "memcheck clean: $name"
  else
    echo "memcheck FAILED: $name (see $logs/$name.log)"
    return 1
  fi
}
export -f run_one

# libjpeg-turbo's SIMD routines load whole vectors that take in padding bytes of their
# own buffers and discard those lanes afterwards; memcheck follows definedness through
# vector shuffles only approximately and reports the decoded pixels as uninitialised.
# Its plain C routines give the same pixels, so they are the ones checked here.
export JSIMD_FORCENONE=1

start=$(date +%s)
status=0
find "$build/bin" -maxdepth 1 -type f \( -name 'test_*' -o -name 'fuzz_*' \) -perm -u+x | sort |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$root" "$logs" || status=1
echo "memcheck took $(( $(date +%s) - start )) s"
exit $status

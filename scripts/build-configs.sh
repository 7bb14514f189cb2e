#!/usr/bin/env bash
# Builds and tests every build configuration: Debug and Release, with and without
# AddressSanitizer/UBSan, with g++ and clang++. Each one compiles with -Werror (the
# default) and runs the whole suite; the build folders are build-cfg-<name>/.
#
#   scripts/build-configs.sh [jobs]
set -uo pipefail
cd "$(dirname "$0")/.."
jobs="${1:-$(nproc)}"
failed=()
for compiler in gcc clang; do
  for type in Debug Release; do
    for sanitize in OFF ON; do
      name="$compiler-${type,,}$([[ $sanitize == ON ]] && echo -san)"
      dir="build-cfg-$name"
      if [[ $compiler == gcc ]]; then cc=gcc cxx=g++; else cc=clang cxx=clang++; fi
      echo "== $name"
      mkdir -p "$dir"
      if CC=$cc CXX=$cxx cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=$type -DVIGILUX_SANITIZE=$sanitize \
           -DVIGILUX_BUILD_BENCH=$([[ $type == Release ]] && echo ON || echo OFF) > "$dir/configs.log" 2>&1 &&
         cmake --build "$dir" -j "$jobs" >> "$dir/configs.log" 2>&1 &&
         (cd "$dir" && ctest -j "$jobs" --output-on-failure) >> "$dir/configs.log" 2>&1; then
        echo "   passed"
      else
        echo "   FAILED (see $dir/configs.log)"
        failed+=("$name")
      fi
    done
  done
done
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "Failed configurations: ${failed[*]}"
  exit 1
fi
echo "Every configuration built and passed."

#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need.
# This is the one place that lists them. Quick and silent when all are present.
#
#   scripts/install-deps.sh          build, tests and benchmarks
#   scripts/install-deps.sh --fuzz   also clang with libFuzzer, for `make fuzz`
#   scripts/install-deps.sh --memcheck  also valgrind, for `make memcheck`
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config
  # tests and benchmarks; libjpeg-tools' jpeg program is the lossless JPEG tests' oracle
  libgtest-dev libgmock-dev libbenchmark-dev libjpeg-tools
  # image codecs
  zlib1g-dev libpng-dev libjpeg62-turbo-dev
  # time-zone database: local-time conversions and their tests
  tzdata
  # media fetching
  ca-certificates curl
)

case "${1:-}" in
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  --memcheck) packages+=(valgrind) ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Builds the Release configuration and runs every benchmark program (bench/bench_*.cpp).
# Extra arguments go to each program, e.g. ./bench.sh --benchmark_filter=View
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_install_packages "${QO_BUILD_PACKAGES[@]}" "${QO_BENCH_PACKAGES[@]}"
qo_configure_release -DQO_BUILD_BENCH=ON
cmake --build build-release
for b in build-release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" "$@"
done

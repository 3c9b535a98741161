#!/usr/bin/env bash
# Builds the Release configuration and runs every benchmark program (bench/bench_*.cpp).
# Extra arguments go to each program, e.g. ./bench.sh --benchmark_filter=View
# A program that fails is named and the next one runs; the script then exits non-zero.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_install_packages "${QO_BENCH_PACKAGES[@]}"
qo_configure_release -DQO_BUILD_BENCH=ON
cmake --build build-release
failed=()
for b in build-release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    status=0
    "$b" "$@" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "== $(basename "$b") FAILED (exit status $status)" >&2
        failed+=("$(basename "$b")")
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "Benchmarks that failed: ${failed[*]}" >&2
    exit 1
fi

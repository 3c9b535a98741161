#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test with CTest. Exits non-zero on any failure. The
# tests that need an X server run under xvfb-run, so no display is needed; none runs longer than
# ten minutes.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_build_tests
cd build
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --timeout 600 -j "$(nproc)"

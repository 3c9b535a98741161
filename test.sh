#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test with CTest, then builds the Debian package and
# checks it (package.sh); as root, as on CI, it also installs the package, tries it and removes
# it again. Exits non-zero on any failure. The tests that need an X server run under xvfb-run,
# so no display is needed; none runs longer than ten minutes.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_build_tests
cd build
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --timeout 600 -j "$(nproc)"
cd ..
# After the tests, not among them: the package needs its own optimised build, and installing it
# changes the system, which only CI's machine (root) is for, never a developer's own.
if [ "$(id -u)" -eq 0 ]; then
    ./package.sh --install-test
else
    ./package.sh
    echo "The package was built and checked; its install test runs as root only (CI)."
fi

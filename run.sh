#!/usr/bin/env bash
# Installs what is missing, builds, and starts QO-Tally on the bundled sample markbook.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_install_packages "${QO_BUILD_PACKAGES[@]}"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQO_SANITIZE=ON -DQO_BUILD_TESTS=ON >/dev/null
cmake --build build
if [ -x build/src/gui/qotally ]; then
    exec build/src/gui/qotally resources/sample.mk "$@"
fi
echo "QO-Tally's window is not part of this build yet: the markbook core and its tests are built."

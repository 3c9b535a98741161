#!/usr/bin/env bash
# Installs what is missing, builds, and starts QO-Tally on the bundled sample markbook.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_build_tests
if [ -x build/src/gui/qotally ]; then
    exec build/src/gui/qotally resources/sample.mk "$@"
fi
echo "QO-Tally's window is not part of this build yet: the markbook core and its tests are built."

#!/usr/bin/env bash
# Installs what is missing, builds the optimised program (no tests, no sanitizers) into
# build-release/ and starts it on the sample markbook, which the program copies into the data
# folder (~/Documents/QO-Tally) the first time it starts. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: run QO-Tally on a desktop, or without one as 'xvfb-run -a ./run.sh'." >&2
    exit 1
fi

. scripts/packages.sh
qo_install_packages "${QO_APP_PACKAGES[@]}"
qo_configure_release
cmake --build build-release --target qotally

# The data folder as the program finds it: XDG_DOCUMENTS_DIR (when absolute) or ~/Documents.
documents="${XDG_DOCUMENTS_DIR:-}"
case "$documents" in /*) ;; *) documents="$HOME/Documents" ;; esac
exec build-release/src/gui/qotally "$documents/QO-Tally/sample.mk" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, and starts QO-Tally on the sample markbook, which the
# program copies into the data folder (~/Documents/QO-Tally) the first time it starts.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_build_tests

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: run QO-Tally on a desktop, or without one as 'xvfb-run -a ./run.sh'." >&2
    exit 1
fi

# The data folder as the program finds it: XDG_DOCUMENTS_DIR (when absolute) or ~/Documents.
documents="${XDG_DOCUMENTS_DIR:-}"
case "$documents" in /*) ;; *) documents="$HOME/Documents" ;; esac
exec build/src/gui/qotally "$documents/QO-Tally/sample.mk" "$@"

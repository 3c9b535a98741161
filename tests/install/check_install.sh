#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a packager gets (check_tree.sh).
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
bash "$(dirname "$0")/check_tree.sh" "$work/prefix" "$version"

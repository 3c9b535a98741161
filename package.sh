#!/usr/bin/env bash
# Builds the Debian package qotally_VERSION_ARCH.deb from an optimised build of the installed
# programs and files (build-package/, prefix /usr), then checks it with lintian (an error fails)
# and its AppStream data with appstreamcli. Prints the package's path last.
#   ./package.sh [--install-test]   also install it, try it and remove it again (root or sudo)
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
qo_install_packages "${QO_PACKAGE_PACKAGES[@]}"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DQO_BUILD_TESTS=OFF -DQO_BUILD_BENCH=OFF >/dev/null
cmake --build build-package
rm -f build-package/qotally_*.deb
(cd build-package && cpack -G DEB >/dev/null)
deb=$(ls build-package/qotally_*.deb)

# A lintian error fails the package; its warnings are shown.
lintian --fail-on error "$deb"
# The AppStream data as installed, checked offline: it names no web address that needs fetching.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
appstreamcli validate --no-net "$work"/usr/share/metainfo/*.metainfo.xml

if [ "${1:-}" = "--install-test" ]; then
    bash tests/install/check_package.sh "$deb"
fi
echo "$deb"

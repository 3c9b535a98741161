#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a packager gets: both programs
# answer --version, the desktop entry and the MIME package pass the freedesktop tools, the icon
# comes in every size, and the installed programs find and open the installed sample markbook.
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

[ "$("$prefix/bin/qotally" --version)" = "qotally $version" ] || fail "qotally --version"
[ "$("$prefix/bin/qotally-cli" --version)" = "qotally-cli $version" ] || fail "qotally-cli --version"

share=$prefix/share
for f in qotally/sample.mk qotally/QOWORDS.DCT qotally/qorpcat.sdb qotally/qorpcom.sdb \
         qotally/qotallyhelp.shp applications/qotally.desktop mime/packages/qotally.xml \
         man/man1/qotally.1 man/man1/qotally-cli.1 icons/hicolor/scalable/apps/qotally.svg \
         bash-completion/completions/qotally-cli; do
    [ -s "$share/$f" ] || fail "share/$f is not installed"
done
# Each PNG is as wide and high as its folder says (the PNG header's IHDR width and height).
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/qotally.png
    [ -s "$png" ] || fail "no ${size}x${size} icon"
    header=$(od -An -tx1 -j12 -N12 "$png" | tr -d ' \n')
    printf -v expected '49484452%08x%08x' "$size" "$size"
    [ "$header" = "$expected" ] || fail "$png is not a ${size}x${size} PNG"
done

desktop-file-validate "$share/applications/qotally.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=qotally %f' "$share/applications/qotally.desktop" || fail "Exec line"

# The MIME package is accepted and makes *.mk, and a markbook's first line, a markbook.
xmllint --noout "$share/mime/packages/qotally.xml" || fail "the MIME package is not well-formed"
update-mime-database "$share/mime" || fail "update-mime-database"
grep -qx 'application/x-qotally-markbook' "$share/mime/types" || fail "MIME type not registered"
grep -q '^[0-9]*:application/x-qotally-markbook:\*\.mk$' "$share/mime/globs2" || fail "*.mk glob"
grep -aq 'QO-Tally File Format' "$share/mime/magic" || fail "markbook magic"

# The command line opens the installed sample without a message.
"$prefix/bin/qotally-cli" check "$share/qotally/sample.mk" 2>"$work/check.err" ||
    fail "qotally-cli check: $(cat "$work/check.err")"
[ ! -s "$work/check.err" ] || fail "qotally-cli check reported: $(cat "$work/check.err")"
# Its PDF writer is a module loaded on demand: the installed program finds the installed one.
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/qotally-cli" print "$share/qotally/sample.mk" \
    --report marks --pdf "$work/sample.pdf" 2>"$work/print.err" ||
    fail "qotally-cli print: $(cat "$work/print.err")"
[ "$(head -c 5 "$work/sample.pdf")" = "%PDF-" ] || fail "qotally-cli print wrote no PDF"

# A new user's first run of the installed program gets the installed sample in the data folder;
# a batch export of it needs no display.
home=$work/home
mkdir -p "$home"
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DOCUMENTS_DIR HOME="$home" \
    "$prefix/bin/qotally" -x "$work/sample.csv" "$home/Documents/QO-Tally/sample.mk" ||
    fail "qotally -x on the sample"
cmp -s "$share/qotally/sample.mk" "$home/Documents/QO-Tally/sample.mk" || fail "sample not copied"
[ -s "$work/sample.csv" ] || fail "the sample's export is empty"
echo "installed tree checked in $prefix"

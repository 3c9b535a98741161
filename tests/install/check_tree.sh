#!/usr/bin/env bash
# Checks an installed tree, the one a packager gets from "cmake --install" (check_install.sh) or
# the one the Debian package put under /usr (check_package.sh): both programs answer --version
# with the licence, the desktop entry, the MIME package and the AppStream data pass their tools,
# the icon comes in every size, and the installed programs find and open the installed sample.
# Run as a user: it writes only into a temporary folder of its own.
#   check_tree.sh PREFIX VERSION
set -euo pipefail
prefix=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The version first, then the copyright and licence line.
for program in qotally qotally-cli; do
    "$prefix/bin/$program" --version >"$work/version" || fail "$program --version"
    [ "$(head -n 1 "$work/version")" = "$program $version" ] || fail "$program --version"
    grep -q 'GNU General Public License, version 3 or later (GPL-3.0-or-later)' "$work/version" ||
        fail "$program --version names no licence"
done

share=$prefix/share
for f in qotally/sample.mk qotally/QOWORDS.DCT qotally/qorpcat.sdb qotally/qorpcom.sdb \
         qotally/qotallyhelp.shp applications/qotally.desktop mime/packages/qotally.xml \
         man/man1/qotally.1.gz man/man1/qotally-cli.1.gz icons/hicolor/scalable/apps/qotally.svg \
         doc/qotally/copyright doc/qotally/changelog.gz \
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

# The AppStream data: valid (offline: it names nothing to fetch), and for the desktop entry.
metainfo=$share/metainfo/io.github.qotally.QOTally.metainfo.xml
[ -s "$metainfo" ] || fail "no AppStream data"
appstreamcli validate --no-net "$metainfo" >"$work/appstream" ||
    fail "appstreamcli validate: $(cat "$work/appstream")"
grep -q '<launchable type="desktop-id">qotally.desktop</launchable>' "$metainfo" ||
    fail "the AppStream data names no desktop entry"
grep -q 'GPL-3.0-or-later' "$share/doc/qotally/copyright" || fail "copyright names no licence"

# The MIME package is accepted and makes *.mk, and a markbook's first line, a markbook.
xmllint --noout "$share/mime/packages/qotally.xml" || fail "the MIME package is not well-formed"
# A package's MIME database is the one its trigger built; a private prefix builds its own.
if [ "$prefix" != /usr ]; then
    update-mime-database "$share/mime" || fail "update-mime-database"
fi
grep -qx 'application/x-qotally-markbook' "$share/mime/types" || fail "MIME type not registered"
grep -q '^[0-9]*:application/x-qotally-markbook:\*\.mk$' "$share/mime/globs2" || fail "*.mk glob"
grep -aq 'QO-Tally File Format' "$share/mime/magic" || fail "markbook magic"

# The command line opens the installed sample without a message.
"$prefix/bin/qotally-cli" check "$share/qotally/sample.mk" 2>"$work/check.err" ||
    fail "qotally-cli check: $(cat "$work/check.err")"
# In a folder the user cannot write to (a package's) the only messages are that no lock marker
# and no backup could be made beside it.
if [ ! -w "$share/qotally" ]; then
    sed -i -e '/^ No lock marker .* could be made, so another copy of the program could open/d' \
        -e '/^ Cannot create backup markbook .*z_sample\.bak/d' "$work/check.err"
fi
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

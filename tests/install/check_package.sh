#!/usr/bin/env bash
# Installs the Debian package as a user's system gets it (dpkg -i, as root), checks the installed
# tree as check_tree.sh does, asks xdg-mime which program opens a markbook, and removes the
# package again (dpkg -r): none of its files may stay behind, and the triggers forget its MIME
# type and desktop entry. A machine that already has the package installed is left alone.
#   check_package.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "the package install test installs into the system: run it as root"
name=$(dpkg-deb -f "$deb" Package)
version=$(dpkg-deb -f "$deb" Version)
if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q ' installed$'; then
    echo "SKIP: $name is installed on this machine; the install test does not touch it" >&2
    exit 0
fi
work=$(mktemp -d)
installed=false
cleanup() {
    if $installed; then dpkg -r "$name" >/dev/null 2>&1 || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$work/dpkg.log")"
installed=true
# As a teacher would use it: as a user, to whom the installed files are read-only (root's
# opening of the sample would leave its backup beside it).
setpriv --reuid=nobody --regid=nogroup --clear-groups env -u HOME bash -s -- /usr "$version" \
    <"$(dirname "$0")/check_tree.sh" || fail "the installed tree"

# The desktop database the trigger built names the desktop entry for a markbook (asked as a
# user with no choices of their own).
mkdir -p "$work/home"
default=$(env -i PATH="$PATH" HOME="$work/home" xdg-mime query default application/x-qotally-markbook)
[ "$default" = "qotally.desktop" ] || fail "xdg-mime names '$default' for a markbook"

dpkg -r "$name" >"$work/dpkg.log" 2>&1 || fail "dpkg -r: $(cat "$work/dpkg.log")"
installed=false
[ -z "$(dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -v not-installed)" ] ||
    fail "$name is still known to dpkg: $(dpkg-query -W -f='${Status}' "$name")"
# Every file of the package is gone, and every folder of it too unless another package has it.
while read -r path; do
    path=/${path#./}
    path=${path%/}
    [ "$path" != / ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        dpkg -S "$path" >/dev/null 2>&1 || fail "$path is left behind: $(ls -A "$path")"
    elif [ -e "$path" ] || [ -L "$path" ]; then
        fail "$path is left behind"
    fi
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t)
! grep -qx 'application/x-qotally-markbook' /usr/share/mime/types ||
    fail "the MIME type is still registered"
! grep -qs 'qotally.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database still names qotally.desktop"
echo "package $name $version installed, checked and removed"

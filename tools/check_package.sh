#!/usr/bin/env bash
# Builds the Debian package in a scratch folder and checks it: lintian
# finds no error in it, its AppStream file and desktop entry are valid, and
# it holds every file an installation needs.
#
#   tools/check_package.sh     (run by ctest as the test "package")
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d /tmp/salvo-package.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

cmake -S "$source" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DSALVO_TESTS=OFF >/dev/null
cmake --build "$scratch/build" -j"$(nproc)" --target salvo salvo_compressed_docs >/dev/null
(cd "$scratch/build" && cpack -G DEB >/dev/null 2>&1)
deb=$(echo "$scratch"/build/salvo_*.deb)
[ -f "$deb" ] || { echo "check_package: cpack made no package" >&2; exit 1; }

status=0
# Root is how ./test runs here; lintian says so on every run.
lintian --info --pedantic "$deb" 2>&1 |
    grep -v "^running with root privileges" | tee "$scratch/lintian.txt" || true
if grep -q "^E:" "$scratch/lintian.txt"; then
    echo "check_package: lintian finds errors in the package" >&2
    status=1
fi

# The AppStream file and the entry as the package installs them: valid, in
# every language of po/, and the entry naming the program by its full path
# in every Exec line.
dpkg-deb -x "$deb" "$scratch/root"
metainfo="$scratch/root/usr/share/metainfo/io.github.salvo.metainfo.xml"
entry="$scratch/root/usr/share/applications/salvo.desktop"
appstreamcli validate --no-net "$metainfo" || status=1
desktop-file-validate "$entry" || status=1
if grep "^Exec=" "$entry" | grep -qv " /usr/games/salvo$"; then
    echo "check_package: the menu entry does not name /usr/games/salvo in every Exec line" >&2
    status=1
fi
for po in "$source"/po/*.po; do
    language=$(basename "$po" .po)
    for key in Name GenericName Comment; do
        grep -q "^$key\[$language\]=" "$entry" || {
            echo "check_package: the menu entry has no $key in $language" >&2
            status=1
        }
    done
    for tag in summary p; do
        grep -q "<$tag xml:lang=\"$language\">" "$metainfo" || {
            echo "check_package: the AppStream file has no $tag in $language" >&2
            status=1
        }
    done
done

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$scratch/files.txt"
for file in /usr/games/salvo /usr/share/man/man6/salvo.6.gz \
    /usr/share/applications/salvo.desktop /usr/share/metainfo/io.github.salvo.metainfo.xml \
    /usr/share/icons/hicolor/64x64/apps/salvo.png /usr/share/icons/hicolor/128x128/apps/salvo.png \
    /usr/share/doc/salvo/copyright /usr/share/doc/salvo/changelog.gz \
    /usr/share/locale/{pt,en,es,fr,de}/LC_MESSAGES/salvo.mo; do
    if ! grep -qx "$file" "$scratch/files.txt"; then
        echo "check_package: the package lacks $file" >&2
        status=1
    fi
done
dpkg-deb -f "$deb" Depends | grep -q "libsdl2" || {
    echo "check_package: the package does not depend on SDL2" >&2
    status=1
}
[ $status -eq 0 ] && echo "check_package: $(basename "$deb") is sound"
exit $status

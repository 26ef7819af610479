#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the executable is stripped, the launcher and the
# AppStream file pass their validators, the icons are there, and the installed app finds
# its own package and renders a screenshot headless.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
fail() { echo "FAIL: $*"; exit 1; }
for f in bin/lullora share/lullora/package/main share/lullora/package/art/lullora.png \
         share/applications/lullora.desktop share/metainfo/io.github.lullora.Lullora.metainfo.xml \
         share/icons/hicolor/scalable/apps/lullora.svg share/icons/hicolor/48x48/apps/lullora.png \
         share/icons/hicolor/256x256/apps/lullora.png; do
    [[ -s "$prefix/$f" ]] || fail "$f was not installed"
done
# The installed executable carries no debug information and no symbol table.
if readelf -S --wide "$prefix/bin/lullora" | grep -E ' \.(debug_[a-z_]+|symtab) '; then
    fail "the installed executable is not stripped"
fi
echo "installed executable: $(stat -c %s "$prefix/bin/lullora") bytes, stripped (the build's: $(stat -c %s "$build/lullora"))"
desktop-file-validate "$prefix/share/applications/lullora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/io.github.lullora.Lullora.metainfo.xml" \
    || fail "appstreamcli validate"
# The homepage setting of the build is the AppStream file's.
homepage=$(sed -n 's/^LULLORA_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [[ -n "$homepage" ]]; then
    grep -qF "<url type=\"homepage\">$homepage</url>" "$prefix/share/metainfo/io.github.lullora.Lullora.metainfo.xml" \
        || fail "the AppStream file does not name the homepage $homepage"
fi
[[ -s "$prefix/share/man/man1/lullora.1" ]] && grep -qF -- '\-\-windowed' "$prefix/share/man/man1/lullora.1" \
    || fail "no manual page with the flags"
echo "validators pass"
# Run from elsewhere, with no --package: the installed app finds its package itself.
cd "$prefix"
"$prefix/bin/lullora" --screenshot shot.png --frames 30 --data-dir "$prefix/data" || fail "the installed app failed"
[[ -s "$prefix/shot.png" ]] || fail "no screenshot"
size=$(stat -c %s "$prefix/shot.png")
(( size > 20000 )) || fail "the screenshot is almost empty ($size bytes)"
[[ -n "${LULLORA_KEEP_SHOT:-}" ]] && cp "$prefix/shot.png" "$LULLORA_KEEP_SHOT"
echo "installed app rendered $size bytes"

#!/usr/bin/env bash
# The contact sheet: every wrong value is refused with one line and status 2, and no PNG is
# written; a narrowed sheet has the pictures asked for.
set -euo pipefail
sheet=$1 package=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

while IFS='|' read -r args said; do
    [[ -z "$args" ]] && continue
    eval "set -- $args"
    set +e; out=$("$sheet" "$package" "$work/out.png" "$@" 2>&1); rc=$?; set -e
    (( rc == 2 )) || fail "$args: status $rc ($out)"
    [[ "$(head -1 <<<"$out")" == "contactsheet: $said"* ]] || fail "$args: $out"
    [[ ! -e "$work/out.png" ]] || fail "$args: a PNG was written"
    echo "$args: $(head -1 <<<"$out" | cut -c1-100)"
done <<'CASES'
--from bogus|--from wants a state among "locked", "unlocked"
--from 'help, locked' --from ''|--from wants a state among
--shapes 7:3|--shapes wants shapes among "9:16"
--shapes 9:16,7:3|--shapes wants shapes among
--shapes ''|--shapes wants shapes among
--rows 0|--rows wants a whole number from 1 to 16, not 0
--rows 3x|--rows wants a whole number from 1 to 16, not 3x
--rows 17|--rows wants a whole number from 1 to 16, not 17
--zoom 0|--zoom wants a number from 0.25 to 8, not 0
--zoom nan|--zoom wants a number from 0.25 to 8, not nan
--lang xx|--lang wants one of ko, en, it, zh, ar, ja, es, fr, not xx
--brightness 70|--brightness wants 100, 50, 25 or 0, not 70
--bogus 1|unknown option --bogus
--rows|--rows needs a value
CASES

# Two shapes, two states from "help 2, locked" at half size: two pictures a row, two rows.
"$sheet" "$package" "$work/out.png" --shapes 9:16,iPad --from 'help 2, locked' --rows 2 --zoom 0.5 ||
    fail "a narrowed sheet: status $?"
read -r w h < <(od -An -tu1 -j16 -N8 "$work/out.png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
# 8 + (135 + 8) + (192 + 8) wide; 18 + 2 x (256 + 18 + 8) + 8 high
(( w == 351 && h == 590 )) || fail "the narrowed sheet is ${w}x$h, not 351x590"
echo "a narrowed sheet: ${w}x$h"

#!/usr/bin/env bash
# Builds the asset loader fuzzer with clang (libFuzzer + address + undefined) and runs it:
# each input that loads is also drawn by the compositor and given a few presses and moves.
#   fuzz/asset/run.sh [SECONDS]    (default 120)
# Needs the packed starter asset for a fresh seed when build-asset/package/main exists;
# the committed corpus in fuzz/asset/corpus is used either way. New finds go to
# fuzz/asset/build/corpus (not committed), crashes to fuzz/asset/build/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
secs="${1:-120}"
out="$here/build"
mkdir -p "$out/corpus"

flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src")
srcs=("$here/loader_fuzz.cpp" "$root"/src/asset/*.cpp "$root"/src/scene/*.cpp "$root"/src/render/*.cpp)
deps=(cairo cairo-ft pixman-1 librsvg-2.0 freetype2 fontconfig)
# shellcheck disable=SC2046
clang++ "${flags[@]}" $(pkg-config --cflags "${deps[@]}") "${srcs[@]}" $(pkg-config --libs "${deps[@]}") \
  -o "$out/loader_fuzz"

for seed in "$root/build-asset/package/main" "$root/build/package/main"; do
  if [[ -f "$seed" ]]; then
    { printf '\x00'; cat "$seed"; } > "$out/corpus/starter_whole"
    { printf '\x01'; tail -c +21 "$seed"; } > "$out/corpus/starter_payload"
    break
  fi
done
cd "$out"
./loader_fuzz -max_total_time="$secs" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 \
  corpus "$here/corpus"

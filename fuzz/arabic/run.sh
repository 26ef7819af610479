#!/usr/bin/env bash
# Builds the text converter fuzzer with clang (libFuzzer + address + undefined) and runs it.
#   fuzz/arabic/run.sh [SECONDS]    (default 120)
# The committed seeds are in fuzz/arabic/corpus; new finds go to build-arabic-fuzz/corpus
# (not committed), crashes to build-arabic-fuzz/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
secs="${1:-120}"
out="$root/build-arabic-fuzz"
mkdir -p "$out/corpus"

flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src")
srcs=("$here/convert_fuzz.cpp" "$root"/src/com/zentrova/*.cpp "$root/src/platform/store.cpp")
clang++ "${flags[@]}" "${srcs[@]}" -o "$out/convert_fuzz"

cd "$out"
./convert_fuzz -max_total_time="$secs" -max_len=4096 -rss_limit_mb=2048 -print_final_stats=1 \
  corpus "$here/corpus"

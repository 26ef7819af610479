#!/usr/bin/env bash
# Builds the version file reader fuzzer with clang (libFuzzer + address + undefined) and runs it.
#   fuzz/version/run.sh [SECONDS]    (default 120)
# The committed seeds are in fuzz/version/corpus; new finds go to build-version-fuzz/corpus
# (not committed), crashes to build-version-fuzz/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
secs="${1:-120}"
out="$root/build-version-fuzz"
mkdir -p "$out/corpus"

flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src")
srcs=("$here/version_fuzz.cpp" "$root/src/platform/common/expat_xml.cpp" "$root/src/versionFile.cpp"
      "$root/src/platform/interfaces.cpp")
clang++ "${flags[@]}" "${srcs[@]}" -lexpat -o "$out/version_fuzz"

cd "$out"
./version_fuzz -max_total_time="$secs" -max_len=70000 -rss_limit_mb=2048 -print_final_stats=1 \
  -dict="$here/xml.dict" corpus "$here/corpus"

#!/usr/bin/env bash
# Real fuzzing with clang's libFuzzer: ./fuzz.sh TARGET SECONDS, where TARGET is the name of a
# fuzz/fuzz_TARGET.cpp. The corpus grows in build-fuzz/corpus/TARGET, seeded from fuzz/seeds.
set -euo pipefail
cd "$(dirname "$0")"
if [ $# -ne 2 ]; then
    echo "usage: ./fuzz.sh TARGET SECONDS   (targets: $(ls fuzz/fuzz_*.cpp | sed 's|fuzz/fuzz_||;s|\.cpp||' | tr '\n' ' '))" >&2
    exit 2
fi
target=$1 seconds=$2
[ -f "fuzz/fuzz_$target.cpp" ] || { echo "no fuzz target '$target'" >&2; exit 2; }
. scripts/packages.sh
qo_install_packages "${QO_BUILD_PACKAGES[@]}" clang-14 libclang-rt-14-dev
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DQO_FUZZ=ON -DQO_SANITIZE=ON -DQO_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz --target "fuzz_$target"
mkdir -p "build-fuzz/corpus/$target"
cp -n "fuzz/seeds/$target/"* "build-fuzz/corpus/$target/" 2>/dev/null || true
exec "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" "build-fuzz/corpus/$target"

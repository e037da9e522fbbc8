#!/usr/bin/env bash
# Builds every fuzzer with clang in build-fuzz and runs each for a bounded time on its seeds; a crash, a leak
# or a hang fails the run. FUZZ_SECONDS sets the time per fuzzer (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${FUZZ_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
fuzzers=(fuzz_rtfreader fuzz_packet fuzz_zip fuzz_visuraxml fuzz_righevisura fuzz_dxf fuzz_xlsx fuzz_formula fuzz_immaginipdf fuzz_omi fuzz_runo)

if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVALTOR_BUILD_FUZZERS=ON -DVALTOR_BUILD_BENCH=OFF
fi
cmake --build "$dir" -j "$(nproc)" --target "${fuzzers[@]}"

# Seeds of each fuzzer: its corpus folder and the fixtures of inputs that once failed.
seeds() {
    case "$1" in
    fuzz_rtfreader) echo fuzz/corpus/rtf tests/fixtures/richtext/fuzz ;;
    fuzz_packet) echo fuzz/corpus/packet tests/fixtures/packets ;;
    fuzz_zip) echo fuzz/corpus/zip ;;
    fuzz_visuraxml) echo tests/fixtures/visure/fuzz-xml tests/fixtures/visure/visura-soggetto.xml \
        tests/fixtures/visure/visura-soggetto-catasto.xml ;;
    fuzz_righevisura) echo fuzz/corpus/righevisura tests/fixtures/visure/fuzz-righe ;;
    fuzz_dxf) echo fuzz/corpus/dxf ;;
    fuzz_xlsx) echo fuzz/corpus/xlsx ;;
    fuzz_formula) echo fuzz/corpus/formula ;;
    fuzz_immaginipdf) echo fuzz/corpus/pdf ;;
    fuzz_omi) echo fuzz/corpus/omi ;;
    fuzz_runo) echo fuzz/corpus/runo ;;
    esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$PWD
for f in "${fuzzers[@]}"; do
    mkdir -p "$work/$f"
    # New inputs go to the scratch folder; seed folders are only read, seed files are copied in.
    folders=()
    for s in $(seeds "$f"); do
        if [ -d "$s" ]; then folders+=("$root/$s"); else cp "$s" "$work/$f/"; fi
    done
    (cd "$work" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
        "$root/$dir/fuzz/$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work/$f" "${folders[@]}") \
        > "$work/$f.log" 2>&1 || { tail -n 60 "$work/$f.log"; echo "$f: failed"; exit 1; }
    echo "$f: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$f.log" | grep -o '[0-9]*$') runs, no failure"
done

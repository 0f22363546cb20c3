#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a
# while on a seed corpus made from content/config.
#   tools/run_fuzzers.sh            about 20 s per target
#   FUZZ_SECONDS=300 tools/run_fuzzers.sh
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-20}"
build=build/fuzz
sanitize="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer"

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitize" -DCMAKE_CXX_FLAGS="$sanitize" \
  -DVIDHOUSE_BUILD_FUZZ=ON -DVIDHOUSE_BUILD_TESTS=OFF -DVIDHOUSE_BUILD_BENCH=OFF -DVIDHOUSE_BUILD_CONTENT=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_record_reader fuzz_table_reader fuzz_skeleton_reader

corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus/record_reader" "$corpus/table_reader" "$corpus/skeleton_reader"
cp fuzz/seeds/skeleton/*.json "$corpus/skeleton_reader/"
# The packed sample skeletons, when the content tree has them.
find content/packages -path '*/skeletons/*.json' -exec cp {} "$corpus/skeleton_reader/" \; 2>/dev/null || true
cp fuzz/seeds/*.json "$corpus/record_reader/"
# The table reader's first byte picks the table (the order of the key list).
keys=(DailyDeals Events GameSettings GeneratorSlots Leaderboards Managers Missions Stores Tutorial UpdateConfigs
      Worlds PrestigeDropRates ConfigVersion Prestiges Costs WorldPrestige BundleData SubRewards)
# Seeds are the sample tables in compact form, long sheets cut to their first rows.
for i in "${!keys[@]}"; do
  table="content/config/tables/${keys[$i]}.json"
  [ -f "$table" ] || continue
  { printf "\\x$(printf '%02x' "$i")"
    python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
sys.stdout.write(json.dumps(d[:40] if isinstance(d, list) else d, separators=(",", ":")))' "$table"
  } > "$corpus/table_reader/${keys[$i]}"
done

status=0
for target in record_reader table_reader skeleton_reader; do
  echo "fuzz: $target for ${seconds}s"
  mkdir -p "$build/artifacts/$target"
  if ! "$build/fuzz/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len=65536 \
      -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 >"$build/$target.log" 2>&1; then
    echo "fuzz: $target found a failure (see $build/$target.log and $build/artifacts/$target/)"
    tail -40 "$build/$target.log"
    status=1
  else
    grep -E '^stat::number_of_executed_units' "$build/$target.log" || true
  fi
done
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a
# while on a seed corpus made from content/config.
#   tools/run_fuzzers.sh            about 20 s per target
#   FUZZ_SECONDS=300 tools/run_fuzzers.sh      the longer run
#   FUZZ_TARGETS="client_reply" tools/run_fuzzers.sh   only some targets
#   FUZZ_JOBS=6 tools/run_fuzzers.sh   build jobs (on a shared machine)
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
client_targets=(client_reply content_manifest package_file)
server_targets=(server_request percent_unescape auth_code)
all_targets=(record_reader table_reader skeleton_reader "${server_targets[@]}" "${client_targets[@]}")
cmake --build "$build" -j "${FUZZ_JOBS:-${FUZZ_BUILD_JOBS:-$(nproc)}}" --target "${all_targets[@]/#/fuzz_}"

corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus/record_reader" "$corpus/table_reader" "$corpus/skeleton_reader"
cp fuzz/seeds/skeleton/*.json "$corpus/skeleton_reader/"
# The packed sample skeletons, when the content tree has them.
find content/packages -path '*/skeletons/*.json' -exec cp {} "$corpus/skeleton_reader/" \; 2>/dev/null || true
cp fuzz/seeds/*.json "$corpus/record_reader/"
# Real records as well: every record the game writes, from the record fixtures.
for f in fuzz/seeds/records/*.json; do
  if [ -f "$f" ]; then cp "$f" "$corpus/record_reader/"; fi
done
# The client's readers: the first byte picks the reader, the rest is a reply as the backend sends it.
mkdir -p "$corpus/client_reply" "$corpus/content_manifest" "$corpus/package_file"
for f in fuzz/seeds/replies/*; do
  if [ ! -f "$f" ]; then continue; fi
  base=$(basename "$f")
  for pick in 0 1 2 3 4 5; do { printf "\\x0$pick"; cat "$f"; } > "$corpus/client_reply/$pick-$base"; done
done
for f in fuzz/seeds/manifests/*; do
  if [ -f "$f" ]; then { printf '\x00'; cat "$f"; } > "$corpus/content_manifest/m-$(basename "$f")"; fi
done
for f in fuzz/seeds/listings/*; do
  if [ -f "$f" ]; then { printf '\x01'; cat "$f"; } > "$corpus/content_manifest/l-$(basename "$f")"; fi
done
# Packages and PNGs: the built content when there is some, else the source art.
for f in build/ci/content-out/*/*/*; do
  if [ -f "$f" ] && [ "$(stat -c %s "$f")" -lt 1048576 ]; then
    { printf '\x00'; cat "$f"; } > "$corpus/package_file/p-$(basename "$f")"
  fi
done
find content/packages -name '*.png' -size -64k | head -20 | while read -r f; do
  { printf '\x01'; cat "$f"; } > "$corpus/package_file/i-$(basename "$f")"
done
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

# Server requests: the first byte picks the request (the order of the
# target list in fuzz/server_request_fuzz.cpp), the rest is the body.
mkdir -p "$corpus/server_request" "$corpus/percent_unescape" "$corpus/auth_code"
seed() { printf '%b' "$2" > "$corpus/$1/$3"; }
seed server_request '\x00{"CustomId":"abc","CreateAccount":true}' login
seed server_request '\x03{"Data":{"Global_Data":"{\\"Version\\":2}"}}' update
seed server_request '\x04{"Keys":["Global_Data"]}' read
seed server_request '\x08{"FunctionName":"GetServerTime","FunctionParameter":{"a":[1,2,{"b":null}]}}' script
seed server_request '\x09{"FunctionName":"GetServerTime","Entity":{"Id":"x"}}' entity
seed server_request '\x0b{"Keys":["Worlds"],"ConfigVersion":1}' configs
seed server_request '\x0c{}' migrate
seed percent_unescape '%7b%22Name%22%3a%22a%20b%22%7d' body
seed percent_unescape 'plain%zz%' bad
seed auth_code 'psc1.acct-1.1800000000.0123456789abcdef0123456789abcdef.00' code
# Issued at INT64_MIN, signed correctly.
seed auth_code '\x00\x00\x00\x00\x00\x00\x00\x80acct-1' signed

export VIDHOUSE_SOURCE_DIR="$PWD"
status=0
read -r -a targets <<< "${FUZZ_TARGETS:-${all_targets[*]}}"
for target in "${targets[@]}"; do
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
